// Virtual-fabric and logical-switch enforcement: the execution-context rule against the caller's
// current context (CURRENT_VF) and the fabric id of this switch instance, then the logical-switch
// rule against the base switch and the default switch.
#include <climits>
#include <cstdlib>

#include "context/context.h"

namespace {

using context::Message;
using context::Ruling;
using trace::Reason;

Ruling allow() { return {authz::grant(false, Reason::kContextAllows)}; }
Ruling refuse(Reason reason, Message message, int number = 0) {
  return {authz::refuse(RBAC_EDENIED, reason), message, number};
}
Ruling lookup_failed(int code) { return {authz::refuse(code, Reason::kLookupFailed), Message::kVfLookupFailed, code}; }

// CURRENT_VF read as a decimal number (leading blanks and a sign, up to the first non-digit; no
// digits read as 0).  False when it is unset.  Values beyond the range of int are held at its
// ends rather than wrapped, so no overlong text can read as a fabric id or as chassis context.
bool current_vf(int *out) {
  const char *text = std::getenv(trace::env_name(trace::Env::kCurrentVf));
  schema::VfRead read = schema::read_current_vf(text);
  trace::current_vf(text, read.reading, read.number);
  if (text == nullptr) return false;
  long v = read.number;
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

namespace context {

Ruling context_rule(int code, bool in_chassis, bool chassis_outside) {
  switch (code) {
    case schema::kVfContext:
      if (in_chassis) return refuse(Reason::kContextRefused, Message::kOnlyVfContext);
      return allow();
    case schema::kCtxDisallowed:
      return refuse(Reason::kContextRefused, Message::kNotInVfEnvironment);
    case schema::kChassisContext:
      if (in_chassis || chassis_outside) return allow();
      return refuse(Reason::kContextRefused, Message::kNone);
    case schema::kPermitBothContext:
    case schema::kDeprecated:
      return allow();
    default:  // N/A and anything unknown
      return refuse(Reason::kContextRefused, Message::kContextNotKnown);
  }
}

Ruling switch_rule(int code) {
  switch (code) {
    case schema::kVfNA:
    case schema::kAllSwitches:
      return allow();
    case schema::kBaseSwitchOnly: {
      int base = platform::base_switch();
      bool is_base = base == platform::my_switch();
      trace::report<trace::SwitchStep>(trace::SwitchTest::kBaseSwitch, is_base, schema::kDefaultSwitch);
      if (is_base) return allow();
      return refuse(Reason::kSwitchRefused, Message::kOnlyBaseSwitch);
    }
    case schema::kDefaultSwitchOnly: {
      bool is_default = platform::my_switch() == schema::kDefaultSwitch;
      trace::report<trace::SwitchStep>(trace::SwitchTest::kDefaultSwitch, is_default, schema::kDefaultSwitch);
      if (is_default) return allow();
      return refuse(Reason::kSwitchRefused, Message::kOnlyDefaultSwitch);
    }
    default:
      return refuse(Reason::kContextRefused, Message::kContextNotKnown);
  }
}

Ruling switch_ruling(const char *cmd, const char *opt) {
  int code = attribute(Attribute::kVfType, cmd, opt);
  if (code < 0) return lookup_failed(code);
  Ruling v = switch_rule(code);
  trace::decision(trace::Column::kVfType, code, v.decision);
  return v;
}

Ruling vf_ruling(const char *cmd, const char *opt) {
  int code = attribute(Attribute::kContextType, cmd, opt);
  if (code < 0) return lookup_failed(code);
  int vf = 0;
  if (!current_vf(&vf) || vf < 0) return refuse(Reason::kContextUnavailable, Message::kContextUnavailable);

  bool in_chassis = vf == schema::kChassisVf;
  if (!in_chassis) {
    int fid = platform::fabric_id(platform::my_switch());
    bool live = schema::live_fabric(fid);
    trace::report<trace::FabricStep>(fid, live, schema::kFirstLiveFid, schema::kLastLiveFid, live, fid == vf, vf);
    if (!live) return refuse(Reason::kFabricDeleted, Message::kFabricDeleted, fid);
    if (fid != vf) return refuse(Reason::kFabricChanged, Message::kFabricChanged);
  }
  Ruling v = context_rule(code, in_chassis, /*chassis_outside=*/true);
  trace::decision(trace::Column::kContextType, code, v.decision);
  if (!in_chassis && code == schema::kVfContext) return switch_ruling(cmd, opt);
  return v;
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_vf_type_handler(const char *cmd, const char *opt) noexcept {
  return context::handle("rbac_vf_type_handler", context::vf_ruling, cmd, opt);
}

RBAC_EXPORT int rbac_switch_type_handler(const char *cmd, const char *opt) noexcept {
  return context::handle("rbac_switch_type_handler", context::switch_ruling, cmd, opt);
}

}  // extern "C"

// Virtual-fabric and logical-switch enforcement: the execution-context rule against the caller's
// current context (CURRENT_VF) and the fabric id of this switch instance, then the logical-switch
// rule against the base switch and the default switch.
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "context/context.h"

namespace {

constexpr int kChassisContext = 255;
constexpr int kFirstLiveFid = 1, kLastLiveFid = 128;
constexpr int kDefaultSwitch = 0;

// "<cmd> [with option <opt> ]<message>", in the three pieces the tools' output is known by.
void refusal_line(const char *cmd, const char *opt, const char *message) {
  std::printf("%s ", cmd);
  if (opt != nullptr) std::printf("with option %s ", opt);
  std::printf("%s\n", message);
}

int refuse(const char *message) {
  std::printf("%s\n", message);
  return RBAC_EDENIED;
}

// Every rule but VF_CONTEXT is judged alike in chassis context and inside the caller's fabric.
int rule_beside_vf_context(int code) {
  switch (code) {
    case schema::kCtxDisallowed:
      return refuse("Not allowed to execute in VF environment");
    case schema::kChassisContext:
    case schema::kPermitBothContext:
    case schema::kDeprecated:
      return RBAC_OK;
    default:
      return refuse("Context is not known");
  }
}

// CURRENT_VF read as a decimal number (leading blanks and a sign, up to the first non-digit; no
// digits read as 0).  False when it is unset.  Values beyond the range of int are held at its
// ends rather than wrapped, so no overlong text can read as a fabric id or as chassis context.
bool current_vf(int *out) {
  const char *text = std::getenv("CURRENT_VF");
  if (text == nullptr) return false;
  long v = std::strtol(text, nullptr, 10);
  if (v > INT_MAX) v = INT_MAX;
  if (v < INT_MIN) v = INT_MIN;
  *out = static_cast<int>(v);
  return true;
}

}  // namespace

extern "C" {

RBAC_EXPORT int rbac_vf_type_handler(const char *cmd, const char *opt) noexcept {
  int code = rbac_vf_type_get(cmd, opt);
  if (code < 0) {
    std::printf("Error finding VF type: %d\n", code);
    return code;
  }
  int vf = 0;
  if (!current_vf(&vf) || vf < 0) {
    std::printf("Context unavailable\n");
    return refuse("Environment information is not available");
  }

  if (vf == kChassisContext) {
    if (code == schema::kVfContext) {
      refusal_line(cmd, opt, "should be executed in only VF context");
      return RBAC_EDENIED;
    }
    return rule_beside_vf_context(code);
  }

  int fid = scf_get_fid(getMySwitch());
  if (fid < kFirstLiveFid || fid > kLastLiveFid) {
    std::printf("%d ", fid);
    return refuse("VF ID is deleted");
  }
  if (fid != vf) return refuse("VF ID of switch instance is changed, Please logout");

  if (code == schema::kVfContext) return rbac_switch_type_handler(cmd, opt);
  return rule_beside_vf_context(code);
}

RBAC_EXPORT int rbac_switch_type_handler(const char *cmd, const char *opt) noexcept {
  int code = rbac_switch_type_get(cmd, opt);
  if (code < 0) {
    std::printf("Error finding VF type: %d\n", code);
    return code;
  }
  switch (code) {
    case schema::kVfNA:
    case schema::kAllSwitches:
      return RBAC_OK;
    case schema::kBaseSwitchOnly: {
      int base = ls_mgr_get_bs();
      if (base == getMySwitch()) return RBAC_OK;
      refusal_line(cmd, opt, "should be executed only in base switch");
      return RBAC_EDENIED;
    }
    case schema::kDefaultSwitchOnly:
      if (getMySwitch() == kDefaultSwitch) return RBAC_OK;
      refusal_line(cmd, opt, "should be executed only in default switch");
      return RBAC_EDENIED;
    default:
      return refuse("Context is not known");
  }
}

}  // extern "C"

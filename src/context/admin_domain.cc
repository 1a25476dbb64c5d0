// Admin-domain enforcement: the command's admin-domain rule against the caller's current admin
// domain, its state, and the membership of the local switch.  The rule itself (ad_rule) is shared
// with the SNMP objects' admin-domain check.
#include "context/context.h"

namespace {

using context::Message;
using context::Ruling;
using trace::Reason;

constexpr int kActivatedHow = 3;
constexpr int kCreatedHow = 2;
constexpr int kSwitchIsMember = 4;

Ruling allow() { return {authz::grant(false, Reason::kContextAllows)}; }
Ruling refuse(Reason reason, Message message) { return {authz::refuse(RBAC_EDENIED, reason), message}; }

// The admin domain an admin-domain code stands for: one above AD255 (compared unsigned) counts as
// AD0.  The trace is given the outcome.
unsigned counted_ad(unsigned ad) {
  bool above = ad > schema::kPhysicalFabricAd;
  unsigned counted = above ? schema::kAd0 : ad;
  trace::report<trace::AdCodeStep>(ad, counted, above, schema::kPhysicalFabricAd);
  return counted;
}

}  // namespace

namespace context {

bool switch_is_member() {
  kestos_fcsw_instance_t *record = platform::switch_record(platform::my_switch());
  if (record == nullptr) return false;
  uint8_t wwn[8] = {};
  platform::node_name(record->node, wwn);
  bool member = platform::switch_access(wwn) == kSwitchIsMember;
  trace::report<trace::MembershipStep>(member, kSwitchIsMember);
  return member;
}

unsigned current_ad() { return counted_ad(static_cast<unsigned>(platform::ad_code())); }

Ruling ad_rule(int code, unsigned ad) {
  switch (code) {
    case schema::kSwitchMember:
    case schema::kSpecial:
      if (switch_is_member()) return allow();
      return refuse(Reason::kAdRefused, Message::kAdSwitchMember);
    case schema::kPortMember:
    case schema::kAdAllowed:
      return allow();
    case schema::kAdDisallowed:
      if (platform::ad_disallowed() == 0) return allow();
      return refuse(Reason::kAdRefused, Message::kAdDisallowed);
    case schema::kPhysFabricOnly:
    {
      // The code as the platform gives it: one above AD255 is not AD255.
      auto raw = static_cast<unsigned>(platform::ad_code());
      counted_ad(raw);
      if (raw == schema::kPhysicalFabricAd) return allow();
    }
      return refuse(Reason::kAdRefused, Message::kAdPhysFabricOnly);
    case schema::kAd0Disallowed:
      if (ad == schema::kPhysicalFabricAd || platform::ad_feature_active() == 0) return allow();
      return refuse(Reason::kAdRefused, Message::kAd0Disallowed);
    case schema::kAd0Only:
      if (ad == schema::kAd0 && platform::ad_feature_active() == 0) return allow();
      return refuse(Reason::kAdRefused, Message::kAd0Only);
    default:
      return refuse(Reason::kAdRefused, Message::kAdUnknown);
  }
}

Ruling ad_ruling(const char *cmd, const char *opt) {
  int code = attribute(Attribute::kAdType, cmd, opt);
  if (code < 0) return {authz::refuse(code, Reason::kLookupFailed), Message::kAdLookupFailed, code};
  unsigned ad = current_ad();

  // An inactive domain refuses everything, before any rule is looked at.
  if (platform::ad_activated(static_cast<uint8_t>(ad), kActivatedHow) == 0) {
    bool exists = platform::ad_created(static_cast<int>(ad), kCreatedHow) == 1;
    return refuse(Reason::kAdInactive, exists ? Message::kAdDeactivated : Message::kAdDeleted);
  }
  Ruling v = ad_rule(code, ad);
  trace::decision(trace::Column::kAdType, code, v.decision);
  return v;
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_ad_type_handler(const char *cmd, const char *opt) noexcept {
  return context::handle("rbac_ad_type_handler", context::ad_ruling, cmd, opt);
}

RBAC_EXPORT int rbac_oxli_type_handler(const char * /*cmd*/, const char * /*opt*/) noexcept { return 1; }

}  // extern "C"

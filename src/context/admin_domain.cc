// Admin-domain enforcement: the command's admin-domain rule against the caller's current admin
// domain, its state, and the membership of the local switch.  The rule itself (ad_rule) is shared
// with the SNMP objects' admin-domain check.
#include <cstdio>

#include "context/context.h"

namespace {

using context::Message;
using context::Verdict;
using trace::Reason;

constexpr int kActivatedHow = 3;
constexpr int kCreatedHow = 2;
constexpr int kSwitchIsMember = 4;

Verdict allow() { return {{RBAC_OK, false, Reason::kContextAllows}}; }
Verdict refuse(Reason reason, Message message) { return {{RBAC_EDENIED, false, reason}, message}; }

// The node name as the trace shows it: eight bytes in hex, colon-separated.
void trace_node_name(const uint8_t wwn[8]) {
  if (!trace::on()) return;
  char text[24];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwn[0], wwn[1], wwn[2], wwn[3],
                wwn[4], wwn[5], wwn[6], wwn[7]);
  trace::platform_text("fgetNodeName", text);
}

}  // namespace

namespace context {

bool switch_is_member() {
  int instance = platform::my_switch();
  if (instance < 0 || instance >= KESTOS_MAX_SWITCHES || kestos_fcsw_instances[instance] == nullptr) {
    trace::platform("kestos_fcsw_instances", instance, 0);  // no record of this instance
    return false;
  }
  uint8_t wwn[8] = {};
  fgetNodeName(kestos_fcsw_instances[instance]->node, wwn);
  trace_node_name(wwn);
  int access = ad_get_switch_access_ng(wwn);
  trace::platform("ad_get_switch_access_ng", access);
  return access == kSwitchIsMember;
}

unsigned current_ad() {
  auto ad = static_cast<unsigned>(platform::ad_code());
  return ad > schema::kPhysicalFabricAd ? schema::kAd0 : ad;
}

Verdict ad_rule(int code, unsigned ad) {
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
      if (static_cast<unsigned>(platform::ad_code()) == schema::kPhysicalFabricAd) return allow();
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

Verdict ad_verdict(const char *cmd, const char *opt) {
  int code = attribute(Attribute::kAdType, cmd, opt);
  if (code < 0) return {{code, false, Reason::kLookupFailed}, Message::kAdLookupFailed, code};
  unsigned ad = current_ad();

  // An inactive domain refuses everything, before any rule is looked at.
  if (platform::ad_activated(static_cast<uint8_t>(ad), kActivatedHow) == 0) {
    bool exists = platform::ad_created(static_cast<int>(ad), kCreatedHow) == 1;
    return refuse(Reason::kAdInactive, exists ? Message::kAdDeactivated : Message::kAdDeleted);
  }
  Verdict v = ad_rule(code, ad);
  trace::decision("AD_Type", code, v.decision);
  return v;
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_ad_type_handler(const char *cmd, const char *opt) noexcept {
  return context::handle("rbac_ad_type_handler", context::ad_verdict, cmd, opt);
}

RBAC_EXPORT int rbac_oxli_type_handler(const char * /*cmd*/, const char * /*opt*/) noexcept { return 1; }

}  // extern "C"

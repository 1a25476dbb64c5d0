// Admin-domain enforcement: the command's admin-domain rule against the caller's current admin
// domain, its state, and the membership of the local switch.
#include <cstdio>

#include "context/context.h"

namespace {

constexpr unsigned kLastAd = 255;
constexpr int kPhysicalFabricAd = 255;
constexpr int kAd0 = 0;
constexpr int kActivatedHow = 3;
constexpr int kCreatedHow = 2;
constexpr int kSwitchIsMember = 4;

int refuse(const char *message) {
  std::printf("%s\n", message);
  return RBAC_EDENIED;
}

}  // namespace

namespace context {

bool switch_is_member() {
  int instance = getMySwitch();
  if (instance < 0 || instance >= KESTOS_MAX_SWITCHES || kestos_fcsw_instances[instance] == nullptr)
    return false;
  uint8_t wwn[8] = {};
  fgetNodeName(kestos_fcsw_instances[instance]->node, wwn);
  return ad_get_switch_access_ng(wwn) == kSwitchIsMember;
}

unsigned current_ad() {
  auto ad = static_cast<unsigned>(geps_ad_code());
  return ad > kLastAd ? kAd0 : ad;
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_ad_type_handler(const char *cmd, const char *opt) noexcept {
  int code = rbac_ad_type_get(cmd, opt);
  if (code < 0) {
    std::printf("Error finding AD type: %d\n", code);
    return code;
  }
  int ad = static_cast<int>(context::current_ad());

  // An inactive domain refuses everything, before any rule is looked at.
  if (adIsActivated(static_cast<uint8_t>(ad), kActivatedHow) == 0) {
    if (adIsCreated(ad, kCreatedHow) == 1) return refuse("Current AD has been deactivated. Please Logout.");
    return refuse("Current AD has been deleted. Please Logout.");
  }

  switch (code) {
    case schema::kSwitchMember:
    case schema::kSpecial:
      if (context::switch_is_member()) return RBAC_OK;
      return refuse("Operation allowed only if the local switch is part of the current AD");
    case schema::kPortMember:
    case schema::kAdAllowed:
      return RBAC_OK;
    case schema::kAdDisallowed:
      if (ad_is_disallowed() == 0) return RBAC_OK;
      return refuse("Operation not allowed in AD1-AD254 context");
    case schema::kPhysFabricOnly:
      if (geps_ad_code() == kPhysicalFabricAd) return RBAC_OK;
      return refuse("Operation allowed only in AD255 context");
    case schema::kAd0Disallowed:
      if (ad == kPhysicalFabricAd || adFeatureActive() == 0) return RBAC_OK;
      return refuse("Operation allowed only in AD255 context or AD0 context (if no ADs are configured)");
    case schema::kAd0Only:
      if (ad == kAd0 && adFeatureActive() == 0) return RBAC_OK;
      return refuse("Operation allowed only in AD0 context and if no ADs are configured");
    default:
      return refuse("Unknown AD context");
  }
}

RBAC_EXPORT int rbac_oxli_type_handler(const char * /*cmd*/, const char * /*opt*/) noexcept { return 1; }

}  // extern "C"

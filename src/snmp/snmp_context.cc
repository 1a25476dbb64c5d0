// Where an SNMP object may be served: its execution-context rule against the agent's chassis flag
// and the switch's fabric, and its admin-domain rule for reading or writing against the caller's
// admin domain.  Silent: the agent reports refusals itself.
#include <cstdio>

#include "authz/authz.h"
#include "context/context.h"
#include "snmp/snmp.h"

namespace snmp {

namespace {

constexpr unsigned kAd255 = 255;

// The rule's column fills the %s; the nominator is placed as its decimal text.
constexpr char kRule[] =
    "SELECT %s FROM snmp WHERE Family=? AND Nominator IN (?, '') ORDER BY Nominator LIMIT 1;";

// One rule of one object, decoded by `cb`.  The connection record is tested before the family.
int lookup(const char *column, db::RowCallback cb, const char *family, unsigned nominator) {
  int result = 0;
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  if (family == nullptr) return RBAC_EINVAL;
  char number[16];
  std::snprintf(number, sizeof number, "%u", nominator);
  int rc = db::exec(pdb->db, cb, &result, nullptr, {kRule, column}, {family, number});
  return rc != SQLITE_OK ? RBAC_EDB : result;
}

bool live_fabric(int fid) { return fid >= 1 && fid <= 128; }

}  // namespace

int context_decision(int code, bool in_chassis, bool chassis_objects) {
  switch (code) {
    case schema::kVfContext:
      return in_chassis ? RBAC_EDENIED : 0;
    case schema::kChassisContext:
      return (in_chassis || chassis_objects) ? 0 : RBAC_EDENIED;
    case schema::kPermitBothContext:
    case schema::kDeprecated:
      return 0;
    default:  // N/A, DISALLOWED, anything unknown
      return RBAC_EDENIED;
  }
}

}  // namespace snmp

extern "C" {

RBAC_EXPORT int rbac_snmp_context_get(const char *family, unsigned nominator) noexcept {
  return snmp::lookup("CONTEXT_Type", rbac_context_type_cb, family, nominator);
}

RBAC_EXPORT int rbac_snmp_ad_type_get(const char *family, unsigned nominator, int mode) noexcept {
  return snmp::lookup(mode == 1 ? "AD_Type" : "ADWrite_Type", rbac_ad_type_cb, family, nominator);
}

RBAC_EXPORT int rbac_snmp_context_handler(const char *family, unsigned nominator, int chassis,
                                          int chassis_objects) noexcept {
  int code = rbac_snmp_context_get(family, nominator);
  if (code < 0) return code;
  if (chassis != 1 && !snmp::live_fabric(scf_get_fid(getMySwitch()))) return RBAC_EDENIED;
  return snmp::context_decision(code, chassis == 1, chassis_objects == 1);
}

RBAC_EXPORT int rbac_snmp_ad_type_handler(const char *family, unsigned nominator, int mode) noexcept {
  unsigned ad = context::current_ad();
  if (ad == snmp::kAd255) return 0;
  int code = rbac_snmp_ad_type_get(family, nominator, mode);
  if (code < 0) return code;
  switch (code) {
    case schema::kSwitchMember:
    case schema::kSpecial:
      return context::switch_is_member() ? 0 : RBAC_EDENIED;
    case schema::kPortMember:
    case schema::kAdAllowed:
      return 0;
    case schema::kAdDisallowed:
      return ad_is_disallowed() == 0 ? 0 : RBAC_EDENIED;
    case schema::kPhysFabricOnly:
      return geps_ad_code() == 255 ? 0 : RBAC_EDENIED;
    case schema::kAd0Disallowed:
      return adFeatureActive() == 0 ? 0 : RBAC_EDENIED;
    case schema::kAd0Only:
      return (ad == 0 && adFeatureActive() == 0) ? 0 : RBAC_EDENIED;
    default:  // N/A, anything unknown
      return RBAC_EDENIED;
  }
}

}  // extern "C"

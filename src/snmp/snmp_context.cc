// Where an SNMP object may be served: its execution-context rule against the agent's chassis flag
// and the switch's fabric, and its admin-domain rule for reading or writing against the caller's
// admin domain.  The rules are those of the commands (context::context_rule, context::ad_rule);
// silent: the agent reports refusals itself.
#include <cstdio>

#include "authz/authz.h"
#include "context/context.h"
#include "snmp/snmp.h"

namespace snmp {

namespace {

constexpr int kReadMode = 1;

struct TracedLookup {
  db::RowCallback decode;
  int *code;
};

// Under the trace, the rule's row (with its ROWID) and the code decoded.
int traced_lookup_cb(void *ctx, int ncol, char **val, char **names) {
  auto *t = static_cast<TracedLookup *>(ctx);
  int rc = t->decode(t->code, ncol, val, names);
  const char *name = names != nullptr && ncol >= 1 ? names[0] : "";
  trace::Column column = trace::column_of(name);
  if (val == nullptr || ncol < 1) {
    trace::no_rows(db::Database::kStatic, trace::Table::kSnmp, nullptr, 0);
    trace::rule(column, nullptr, *t->code, true);
  } else {
    const trace::Field v[] = {{column, val[0], column == trace::Column::kOther ? name : nullptr}};
    trace::row(db::Database::kStatic, trace::Table::kSnmp, ncol > 1 ? val[1] : nullptr, v, 1);
    trace::rule(column, val[0], *t->code, trace::decoded_by_name(val[0], *t->code));
  }
  return rc;
}

// The rule's column fills the %s; the nominator is placed as its decimal text.
constexpr char kRule[] =
    "SELECT %s FROM snmp WHERE Family=? AND Nominator IN (?, '') ORDER BY Nominator LIMIT 1;";

// One rule of one object, decoded by `cb`.  The connection record is tested before the family.
int lookup(const char *column, db::RowCallback cb, const char *family, unsigned nominator) {
  int result = 0;
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kStatic);
  if (pdb == nullptr) return RBAC_ENOCONN;
  if (family == nullptr) return RBAC_EINVAL;
  char number[16];
  std::snprintf(number, sizeof number, "%u", nominator);
  TracedLookup traced{cb, &result};
  bool on = trace::on();
  int rc =
      db::exec_rows(pdb->db, "ROWID", on ? traced_lookup_cb : cb, on ? static_cast<void *>(&traced) : &result,
                    nullptr, {kRule, column}, {family, number});
  return rc != SQLITE_OK ? RBAC_EDB : result;
}

int context_type(const char *family, unsigned nominator) {
  return lookup("CONTEXT_Type", context::rbac_context_type_cb, family, nominator);
}

int ad_type(const char *family, unsigned nominator, int mode) {
  return lookup(mode == kReadMode ? "AD_Type" : "ADWrite_Type", context::rbac_ad_type_cb, family, nominator);
}

}  // namespace

int context_decision(int code, bool in_chassis, bool chassis_objects) {
  return context::context_rule(code, in_chassis, chassis_objects).decision.code;
}

trace::Decision context_handler_decision(const char *family, unsigned nominator, bool in_chassis,
                                         bool chassis_objects) {
  int code = context_type(family, nominator);
  if (code < 0) return authz::refuse(code, trace::Reason::kLookupFailed);
  // Outside chassis context the switch instance must sit in a live fabric.
  if (!in_chassis) {
    int fid = platform::fabric_id(platform::my_switch());
    bool live = schema::live_fabric(fid);
    trace::report<trace::FabricStep>(fid, live, schema::kFirstLiveFid, schema::kLastLiveFid, false, false, 0);
    if (!live) return authz::refuse(RBAC_EDENIED, trace::Reason::kFabricDeleted);
  }
  trace::Decision d = context::context_rule(code, in_chassis, chassis_objects).decision;
  trace::decision(trace::Column::kContextType, code, d);
  return d;
}

}  // namespace snmp

extern "C" {

RBAC_EXPORT int rbac_snmp_context_get(const char *family, unsigned nominator) noexcept {
  return snmp::context_type(family, nominator);
}

RBAC_EXPORT int rbac_snmp_ad_type_get(const char *family, unsigned nominator, int mode) noexcept {
  return snmp::ad_type(family, nominator, mode);
}

RBAC_EXPORT int rbac_snmp_context_handler(const char *family, unsigned nominator, int chassis,
                                          int chassis_objects) noexcept {
  trace::call("rbac_snmp_context_handler", family, nullptr);
  trace::Decision d = snmp::context_handler_decision(family, nominator, chassis == snmp::kChassisFlag,
                                                     chassis_objects == snmp::kChassisFlag);
  trace::result("rbac_snmp_context_handler", d.code, d.reason);
  return d.code;
}

RBAC_EXPORT int rbac_snmp_ad_type_handler(const char *family, unsigned nominator, int mode) noexcept {
  trace::call("rbac_snmp_ad_type_handler", family, nullptr);
  unsigned ad = context::current_ad();
  if (ad == schema::kPhysicalFabricAd) {
    trace::result("rbac_snmp_ad_type_handler", RBAC_OK, trace::Reason::kContextAllows);
    return RBAC_OK;
  }
  int code = snmp::ad_type(family, nominator, mode);
  trace::Decision d =
      code < 0 ? authz::refuse(code, trace::Reason::kLookupFailed) : context::ad_rule(code, ad).decision;
  trace::result("rbac_snmp_ad_type_handler", d.code, d.reason);
  return d.code;
}

}  // extern "C"

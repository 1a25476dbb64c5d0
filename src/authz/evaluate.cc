// The command decision: caller kinds in their fixed order, the analytics-platform restriction,
// and the built-in-role join of cli with mof.
#include <cstdio>

#include "authz/authz.h"

namespace {

constexpr int kAnalyticsBoard = 157;

// The join's columns: Class, Property, Requested_Access_Mode, the role's cell, RBAC_Privileged_Mode.
constexpr int kJoinColumns = 5;
constexpr int kRequested = 2, kCell = 3, kPrivileged = 4;

// The role's column fills the %s.
constexpr char kJoinAny[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND  Class=MOF_Class AND Property=MOF_Property;";
constexpr char kJoinNoOption[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND Option='' AND Class=MOF_Class AND Property=MOF_Property;";
constexpr char kJoinOption[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND Option=? AND Class=MOF_Class AND Property=MOF_Property;";

constexpr char kAnalyticsOption[] =
    "SELECT Analytics_Mode_Available FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kAnalyticsNoOption[] =
    "SELECT Analytics_Mode_Available FROM cli WHERE Command_Name=? AND Option='';";

// The access test of one delivered row; -2 for the empty-result call.
int row_result(int ncol, char **val) {
  if (val == nullptr) return RBAC_ENOENT;
  if (ncol < kJoinColumns) return RBAC_EDENIED;  // a row without the role's cell grants nothing
  return authz::access_test(val[kRequested], val[kCell], val[kPrivileged]);
}

// On the analytics platform only commands marked for it run: 0 to go on, else the result.
int analytics_check(const char *cmd, const char *opt) {
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  db::Table table;
  db::SqlText err;
  int rc = opt != nullptr ? db::get_table(pdb->db, table, &err, {kAnalyticsOption}, {cmd, opt})
                          : db::get_table(pdb->db, table, &err, {kAnalyticsNoOption}, {cmd});
  if (rc != SQLITE_OK) {
    std::printf("sqlite3_get_table error: %d %s\n", rc, err ? err.get() : sqlite3_errstr(rc));
    return RBAC_EDB;
  }
  if (table.rows() == 0) return RBAC_ENOENT;
  return schema::starts_with(table.at(0, 0), 'A') ? RBAC_OK : RBAC_EDENIED;
}

// Built-in role: the role's own mof column decides.
int builtin_check(const char *role, const char *cmd, const char *opt, int any) {
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  // The role name goes into the statement as a column name: anything but a plain identifier
  // could rewrite the statement, so it ends here as a statement that could not run.
  if (!schema::is_plain_identifier(role)) return SQLITE_ERROR;
  int result;
  int rc;
  if (any != 0) {
    result = RBAC_EDENIED;
    rc = db::exec(pdb->db, rbac_any_opt_cb, &result, nullptr, {kJoinAny, role}, {cmd});
  } else if (opt == nullptr) {
    result = RBAC_OK;
    rc = db::exec(pdb->db, rbac_opt_cb, &result, nullptr, {kJoinNoOption, role}, {cmd});
  } else {
    result = RBAC_OK;
    rc = db::exec(pdb->db, rbac_opt_cb, &result, nullptr, {kJoinOption, role}, {cmd, opt});
  }
  if (rc != SQLITE_OK) return rc;
  return result;
}

}  // namespace

namespace authz {

int access_test(const char *requested, const char *cell, const char *privileged) {
  if (schema::is_empty(requested) || schema::starts_with(requested, 'N')) return RBAC_EDENIED;
  if (!schema::cell_grants(cell, requested)) return RBAC_EDENIED;
  if (schema::is_empty(privileged) || schema::starts_with(privileged, 'N')) return kGrantNoElevate;
  return RBAC_OK;
}

}  // namespace authz

int rbac_opt_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  auto *result = static_cast<int *>(ctx);
  if (result == nullptr) return -1;
  *result = row_result(ncol, val);
  return 0;
}

int rbac_any_opt_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  auto *result = static_cast<int *>(ctx);
  if (result == nullptr) return -1;
  if (*result == RBAC_OK) return 0;
  *result = row_result(ncol, val);
  return 0;
}

int rbac_cli_check_permission(const char *cmd, const char *opt, int any) {
  if (authz::service_execution()) {
    rbac_priv_elevate();
    return RBAC_OK;
  }
  bool remote = rbac_is_remote_domain();
  if (cmd == nullptr) return RBAC_EINVAL;
  const char *role = geps_role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  // An any-option check reads the command's row without option.
  const char *single = any != 0 ? nullptr : opt;
  if (sysconHwBoardModel() == kAnalyticsBoard) {
    int rc = analytics_check(cmd, single);
    if (rc != RBAC_OK) return rc;
  }
  int role_id = rbac_role_gid(role);
  if (role_id > RBAC_UDROLE_BASE || remote)
    return any != 0 ? rbac_udrole_any_opt_check(role_id, cmd)
                    : rbac_udrole_check_permission(role_id, cmd, opt);
  if (role_id < 0) return role_id == kRoleGidNoMemory ? RBAC_ENOCONN : RBAC_ENOROLE;
  int result = builtin_check(role, cmd, single, any);
  if (result == RBAC_OK) {
    rbac_priv_elevate();
    return RBAC_OK;
  }
  return result == authz::kGrantNoElevate ? RBAC_OK : result;
}

// User-defined roles (the dynamic database's udrole table, read under the two locks) and
// remote-domain callers (the command's own Remote_Domain_Execution), for one option or any.
#include <cstdio>

#include "authz/authz.h"

namespace {

constexpr char kRemoteOption[] =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kRemoteNoOption[] =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name=? AND Option='';";
constexpr char kRemoteAny[] =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name=?;";
constexpr char kClassOption[] =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
    "Command_Name=? AND Option=?;";
constexpr char kClassNoOption[] =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
    "Command_Name=? AND Option='';";
constexpr char kClassAny[] =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
    "Command_Name=?;";
// The role's column ("Role<role id - 700>") fills the %s.
constexpr char kUdroleLookup[] = "SELECT %s from udrole where Class=? and Property=?;";

// Columns of the remote-domain rows and of the class rows.
constexpr int kRemoteExecution = 0, kRemotePrivileged = 1;
constexpr int kClass = 0, kProperty = 1, kRequested = 2, kPrivileged = 3;

// The user-defined test for class row `r` of `rows`: the role's udrole cell for that row's class
// and property, read on the dynamic connection (the locks are the caller's).
int udrole_row(sqlite3 *dyn, int role_id, const db::Table &rows, int r) {
  // Computed wide: a role id near the bottom of the int range must not overflow.
  char column[32];
  std::snprintf(column, sizeof column, "Role%lld", static_cast<long long>(role_id) - RBAC_UDROLE_BASE);
  // A null class or property is looked up as the empty text, as every NULL placed into a statement.
  db::Statement cell(dyn, {kUdroleLookup, column}, {rows.at(r, kClass), rows.at(r, kProperty)});
  const char *requested = rows.at(r, kRequested), *privileged = rows.at(r, kPrivileged);
  int step = cell.step();
  if (step == SQLITE_DONE) return authz::udrole_test(authz::Lookup::kNoRow, nullptr, requested, privileged);
  int rc = step == SQLITE_ROW ? SQLITE_OK : step;
  const char *value = rc == SQLITE_OK ? cell.text(0, &rc) : nullptr;
  int result = authz::udrole_test(authz::Lookup::kFound, value, requested, privileged);
  // The first row decides; a statement that fails on a later row fails the lookup.
  if (rc == SQLITE_OK) rc = db::finish(cell);
  return rc == SQLITE_OK ? result
                         : authz::udrole_test(authz::Lookup::kFailed, nullptr, requested, privileged);
}

// 0 grants with elevation, kGrantNoElevate without; the result as the caller sees it.
int grant(int result) {
  if (result == RBAC_OK) {
    rbac_priv_elevate();
    return RBAC_OK;
  }
  return result == authz::kGrantNoElevate ? RBAC_OK : result;
}

}  // namespace

namespace authz {

int remote_domain_test(const char *remote_execution, const char *privileged) {
  if (!schema::starts_with(remote_execution, 'A')) return RBAC_EDENIED;
  return schema::starts_with(privileged, 'Y') ? RBAC_OK : kGrantNoElevate;
}

int udrole_test(Lookup lookup, const char *cell, const char *requested, const char *privileged) {
  if (lookup == Lookup::kFailed) return RBAC_EDB;
  // A row that requests no access is run by no role, whether or not udrole lists its class: the
  // permission for classes udrole leaves out would otherwise run it as user id 0.
  if (schema::is_empty(requested) || schema::starts_with(requested, 'N')) return RBAC_EDENIED;
  if (lookup == Lookup::kNoRow) return RBAC_OK;
  return access_test(requested, cell, privileged);
}

}  // namespace authz

extern "C" RBAC_EXPORT int rbac_udrole_check_permission(int role_id, const char *cmd,
                                                        const char *opt) noexcept {
  if (cmd == nullptr) return RBAC_EINVAL;
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  bool remote = rbac_is_remote_domain();
  db::Table rows;
  int rc;
  if (remote)
    rc = opt != nullptr ? db::get_table(pdb->db, rows, nullptr, {kRemoteOption}, {cmd, opt})
                        : db::get_table(pdb->db, rows, nullptr, {kRemoteNoOption}, {cmd});
  else
    rc = opt != nullptr ? db::get_table(pdb->db, rows, nullptr, {kClassOption}, {cmd, opt})
                        : db::get_table(pdb->db, rows, nullptr, {kClassNoOption}, {cmd});
  if (rc != SQLITE_OK) return RBAC_EDB;
  if (rows.rows() == 0) return RBAC_ENOENT;
  if (remote)
    return grant(authz::remote_domain_test(rows.at(0, kRemoteExecution), rows.at(0, kRemotePrivileged)));

  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *dyn = rbac_get_dyn_db();
  if (dyn == nullptr) return RBAC_ENOCONN;  // the lock's destructor releases both locks
  int result = udrole_row(dyn->dyn_db, role_id, rows, 0);
  lock.release();
  return grant(result);
}

int rbac_udrole_any_opt_check(int role_id, const char *cmd) {
  if (cmd == nullptr) return RBAC_EINVAL;
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  bool remote = rbac_is_remote_domain();
  db::Table rows;
  int rc = db::get_table(pdb->db, rows, nullptr, {remote ? kRemoteAny : kClassAny}, {cmd});
  if (rc != SQLITE_OK) return RBAC_EDB;
  if (rows.rows() == 0) return RBAC_ENOENT;

  int result = RBAC_EDENIED;
  if (remote) {
    // The first row that grants with privilege wins; otherwise the last row decides.
    for (int r = 0; r < rows.rows(); ++r) {
      result = authz::remote_domain_test(rows.at(r, kRemoteExecution), rows.at(r, kRemotePrivileged));
      if (result == RBAC_OK) break;
    }
    return grant(result);
  }

  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *dyn = rbac_get_dyn_db();
  if (dyn == nullptr) return RBAC_ENOCONN;
  // The first row that grants, with or without privilege, wins; otherwise the last row decides.
  for (int r = 0; r < rows.rows(); ++r) {
    result = udrole_row(dyn->dyn_db, role_id, rows, r);
    if (result == RBAC_OK || result == authz::kGrantNoElevate) break;
  }
  lock.release();
  return grant(result);
}

// User-defined roles (the dynamic database's udrole table, read under the two locks) and
// remote-domain callers (the command's own Remote_Domain_Execution), for one option or any.
#include "authz/authz.h"

namespace {

constexpr const char *kRemoteOption =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM %s WHERE Command_Name='%q' AND "
    "Option='%q';";
constexpr const char *kRemoteNoOption =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM %s WHERE Command_Name='%q' AND "
    "Option='';";
constexpr const char *kRemoteAny =
    "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM %s WHERE Command_Name='%q';";
constexpr const char *kClassOption =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM %s WHERE "
    "Command_Name='%q' AND Option='%q';";
constexpr const char *kClassNoOption =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM %s WHERE "
    "Command_Name='%q' AND Option='';";
constexpr const char *kClassAny =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM %s WHERE "
    "Command_Name='%q';";
constexpr const char *kUdroleLookup = "SELECT Role%lld from %s where Class='%q' and Property='%q';";

// Columns of the remote-domain rows and of the class rows.
constexpr int kRemoteExecution = 0, kRemotePrivileged = 1;
constexpr int kClass = 0, kProperty = 1, kRequested = 2, kPrivileged = 3;

const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

// The user-defined test for class row `r` of `rows`: the role's udrole cell for that row's class
// and property, read on the dynamic connection (the locks are the caller's).
int udrole_row(sqlite3 *dyn, int role_id, const db::Table &rows, int r) {
  db::Table cell;
  // Computed wide: a role id near the bottom of the int range must not overflow.
  long long column = static_cast<long long>(role_id) - RBAC_UDROLE_BASE;
  // A null class or property is looked up as the empty text.
  int rc = db::get_table(dyn, cell, nullptr, kUdroleLookup, column, schema::kUdrole,
                         or_empty(rows.at(r, kClass)), or_empty(rows.at(r, kProperty)));
  authz::Lookup lookup = rc != SQLITE_OK    ? authz::Lookup::kFailed
                         : cell.rows() == 0 ? authz::Lookup::kNoRow
                                            : authz::Lookup::kFound;
  const char *value = lookup == authz::Lookup::kFound ? cell.at(0, 0) : nullptr;
  return authz::udrole_test(lookup, value, rows.at(r, kRequested), rows.at(r, kPrivileged));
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
    rc = opt != nullptr ? db::get_table(pdb->db, rows, nullptr, kRemoteOption, schema::kCli, cmd, opt)
                        : db::get_table(pdb->db, rows, nullptr, kRemoteNoOption, schema::kCli, cmd);
  else
    rc = opt != nullptr ? db::get_table(pdb->db, rows, nullptr, kClassOption, schema::kCli, cmd, opt)
                        : db::get_table(pdb->db, rows, nullptr, kClassNoOption, schema::kCli, cmd);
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
  int rc = db::get_table(pdb->db, rows, nullptr, remote ? kRemoteAny : kClassAny, schema::kCli, cmd);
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

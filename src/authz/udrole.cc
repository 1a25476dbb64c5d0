// User-defined roles (the dynamic database's udrole table, read under the two locks) and
// remote-domain callers (the command's own Remote_Domain_Execution), for one option or any.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "authz/authz.h"

namespace {

using authz::Decision;
using authz::Reason;
using trace::Column;
using trace::Field;
using trace::Table;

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
using authz::kClassAny;
// The role's column ("Role<role id - 700>") fills the %s.
using authz::kUdroleLookup;

// Columns of the remote-domain rows and of the class rows; under the trace both also read the
// row's ROWID and option.
constexpr int kRemoteExecution = 0, kRemotePrivileged = 1, kRemoteRowid = 2, kRemoteOptionColumn = 3;
constexpr int kClass = 0, kProperty = 1, kRequested = 2, kPrivileged = 3, kClassRowid = 4,
              kClassOptionColumn = 5;
constexpr const char *kCliRows = "ROWID,Option";

const char *or_empty(const char *text) { return text != nullptr ? text : ""; }
const char *column_or_null(const db::Table &t, int r, int c) { return c < t.cols() ? t.at(r, c) : nullptr; }

// What the udrole cell lookup of one class row delivers to its row callback: the row's values
// in, the decision of the first row (or of no row) out.
struct CellLookup {
  const char *cls, *prop, *requested, *privileged;
  const char *column;  // the role's column name
  Decision decision;
  bool decided;
};

// The first row decides; later rows are read on (a statement failing on one fails the lookup)
// but do not change the decision.  Never cuts the statement short, so its result may be kept.
int udrole_cell_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  auto *lookup = static_cast<CellLookup *>(ctx);
  if (lookup->decided) return 0;
  lookup->decided = true;
  if (val == nullptr) {
    if (trace::on()) {
      const Field key[] = {{Column::kClass, lookup->cls}, {Column::kProperty, lookup->prop}};
      trace::no_rows(db::Database::kDynamic, Table::kUdrole, key, std::size(key));
    }
    lookup->decision =
        authz::udrole_decision(authz::Lookup::kNoRow, nullptr, lookup->requested, lookup->privileged);
    return 0;
  }
  const char *value = ncol > 0 ? val[0] : nullptr;
  Decision d = authz::udrole_decision(authz::Lookup::kFound, value, lookup->requested, lookup->privileged);
  if (trace::on()) {
    const char *rowid = ncol > 1 ? val[1] : nullptr;
    const Field v[] = {{Column::kClass, lookup->cls},
                       {Column::kProperty, lookup->prop},
                       {Column::kRole, value, lookup->column}};
    trace::row(db::Database::kDynamic, Table::kUdrole, rowid, v, std::size(v));
    char name[48];
    std::snprintf(name, sizeof name, "%s.%s", trace::table_name(Table::kUdrole), lookup->column);
    trace::cell(name, value, lookup->requested, lookup->privileged, d);
  }
  lookup->decision = d;
  return 0;
}

// The user-defined decision for class row `r` of `rows`: the role's udrole cell for that row's
// class and property, read on the dynamic connection (the locks are the caller's), through the
// statement helper and so through the memo of statement results.
Decision udrole_row(sqlite3 *dyn, int role_id, const db::Table &rows, int r) {
  const char *requested = rows.at(r, kRequested), *privileged = rows.at(r, kPrivileged);
  if (trace::on()) {
    const Field v[] = {{Column::kOption, column_or_null(rows, r, kClassOptionColumn)},
                       {Column::kMofClass, rows.at(r, kClass)},
                       {Column::kMofProperty, rows.at(r, kProperty)},
                       {Column::kRequestedAccessMode, requested},
                       {Column::kPrivilegedMode, privileged}};
    trace::row(db::Database::kStatic, Table::kCli, column_or_null(rows, r, kClassRowid), v, std::size(v));
  }
  // Computed wide: a role id near the bottom of the int range must not overflow.  A null class or
  // property is looked up as the empty text; any other is looked up whole, as the join compares it.
  schema::RoleColumn column(role_id);
  CellLookup lookup{or_empty(rows.at(r, kClass)),
                    or_empty(rows.at(r, kProperty)),
                    requested,
                    privileged,
                    column.name(),
                    Decision{},
                    false};
  db::SqlText err;
  // A failed statement is reported to the trace by the helper.
  int rc = db::exec_rows(dyn, "ROWID", udrole_cell_cb, &lookup, &err, {kUdroleLookup, column.name()},
                         {rows.value(r, kClass), rows.value(r, kProperty)});
  if (rc == SQLITE_OK) return lookup.decision;
  Decision d = authz::udrole_decision(authz::Lookup::kFailed, nullptr, requested, privileged);
  if (db::missing_column(err)) d.reason = Reason::kNoRoleColumn;
  return d;
}

// The remote-domain decision for row `r`.
Decision remote_row(const db::Table &rows, int r) {
  if (trace::on()) {
    const Field v[] = {{Column::kOption, column_or_null(rows, r, kRemoteOptionColumn)},
                       {Column::kRemoteDomainExecution, rows.at(r, kRemoteExecution)},
                       {Column::kPrivilegedMode, rows.at(r, kRemotePrivileged)}};
    trace::row(db::Database::kStatic, Table::kCli, column_or_null(rows, r, kRemoteRowid), v, std::size(v));
  }
  Decision d = authz::remote_domain_decision(rows.at(r, kRemoteExecution), rows.at(r, kRemotePrivileged));
  trace::decision(Column::kRemoteDomainExecution, 0, d);
  return d;
}

// The command's cli rows for the caller kind: remote-domain rows or class rows.  A decision to
// end with, or a grant (code 0) to go on.
Decision command_rows(sqlite3 *conn, bool remote, const char *cmd, const char *opt, bool any,
                      db::Table &rows) {
  int rc;
  if (any)
    rc = db::get_table_rows(conn, kCliRows, rows, nullptr, {remote ? kRemoteAny : kClassAny}, {cmd});
  else if (remote)
    rc = opt != nullptr ? db::get_table_rows(conn, kCliRows, rows, nullptr, {kRemoteOption}, {cmd, opt})
                        : db::get_table_rows(conn, kCliRows, rows, nullptr, {kRemoteNoOption}, {cmd});
  else
    rc = opt != nullptr ? db::get_table_rows(conn, kCliRows, rows, nullptr, {kClassOption}, {cmd, opt})
                        : db::get_table_rows(conn, kCliRows, rows, nullptr, {kClassNoOption}, {cmd});
  if (rc != SQLITE_OK) return authz::refuse(RBAC_EDB, Reason::kDatabaseError);
  if (rows.rows() == 0) {
    authz::trace_no_command_row(cmd, opt, any);
    return authz::refuse(RBAC_ENOENT, Reason::kNoRow);
  }
  return authz::grant(false, Reason::kNone);
}

// Under the trace, which of an any-option question's rows decided: row `r` of `rows`, whose ROWID
// stands in column `rowid`.
void trace_decider(trace::Aggregation rule, const db::Table &rows, int r, int rowid) {
  if (!trace::on()) return;
  const char *id = column_or_null(rows, r, rowid);
  bool has = !schema::is_empty(id);
  trace::report<trace::AggregationStep>(rule, has ? std::strtoll(id, nullptr, 10) : 0LL, has);
}

}  // namespace

namespace authz {

Decision remote_domain_decision(const char *remote_execution, const char *privileged) {
  if (!schema::starts_with(remote_execution, schema::kAllowedMark))
    return refuse(RBAC_EDENIED, Reason::kRemoteRefused);
  return grant(schema::starts_with(privileged, 'Y'), Reason::kRemoteAllowed);
}

Decision udrole_decision(Lookup lookup, const char *cell, const char *requested, const char *privileged) {
  if (lookup == Lookup::kFailed) return refuse(RBAC_EDB, Reason::kDatabaseError);
  // A row that requests no access is run by no role, whether or not udrole lists its class: the
  // permission for classes udrole leaves out would otherwise run it as user id 0.
  if (schema::is_empty(requested) || schema::starts_with(requested, 'N'))
    return refuse(RBAC_EDENIED, Reason::kRequestedNone);
  if (lookup == Lookup::kNoRow) return grant(true, Reason::kUdroleNoRow);
  return access_decision(requested, cell, privileged);
}

Decision udrole_command_decision(int role_id, const char *cmd, const char *opt, bool any) {
  if (cmd == nullptr) return refuse(RBAC_EINVAL, Reason::kBadArgument);
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kStatic);
  if (pdb == nullptr) return refuse(RBAC_ENOCONN, Reason::kNoConnection);
  bool remote = authz::rbac_is_remote_domain();
  db::Table rows;
  Decision d = command_rows(pdb->db, remote, cmd, opt, any, rows);
  if (d.code != RBAC_OK) return d;

  if (remote) {
    // One option: the first row decides.  Any option: the first row that grants with elevation
    // wins; otherwise the last row decides.
    int r = 0;
    for (; r < rows.rows(); ++r) {
      d = remote_row(rows, r);
      if (!any || (d.code == RBAC_OK && d.elevate)) break;
    }
    if (any)
      trace_decider(trace::Aggregation::kFirstPrivilegedAllowance, rows, std::min(r, rows.rows() - 1),
                    kRemoteRowid);
    return d;
  }

  db::DynamicReadLock lock;
  if (!lock.held()) return refuse(RBAC_ELOCK, Reason::kLockNotObtained);
  rbac_db_t *dyn = db::rbac_db_get(db::Database::kDynamic);
  if (dyn == nullptr)
    return refuse(RBAC_ENOCONN, Reason::kNoConnection);  // the lock's destructor releases both
  // One option: the first row decides.  Any option: the first row that grants, with or without
  // elevation, wins; otherwise the last row decides.
  int r = 0;
  for (; r < rows.rows(); ++r) {
    d = udrole_row(dyn->dyn_db, role_id, rows, r);
    if (!any || d.code == RBAC_OK) break;
  }
  if (any) trace_decider(trace::Aggregation::kFirstGrant, rows, std::min(r, rows.rows() - 1), kClassRowid);
  lock.release();
  return d;
}

}  // namespace authz

extern "C" RBAC_EXPORT int rbac_udrole_check_permission(int role_id, const char *cmd,
                                                        const char *opt) noexcept {
  trace::call("rbac_udrole_check_permission", cmd, opt);
  Decision d = authz::udrole_command_decision(role_id, cmd, opt, false);
  int rc = authz::apply(d);
  trace::result("rbac_udrole_check_permission", rc, d.reason);
  return rc;
}

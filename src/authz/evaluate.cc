// The command decision: caller kinds in their fixed order, the analytics-platform restriction,
// and the built-in-role join of cli with mof.
#include <cstdio>
#include <cstdlib>
#include <iterator>

#include "authz/authz.h"

namespace {

using authz::Decision;
using authz::Reason;

// The join's columns: Class, Property, Requested_Access_Mode, the role's cell, RBAC_Privileged_Mode;
// under the trace also the ROWIDs of the cli and mof rows and the cli row's option.
constexpr int kJoinColumns = 5;
constexpr int kClass = 0, kProperty = 1, kRequested = 2, kCell = 3, kPrivileged = 4;
constexpr int kCliRowid = 5, kMofRowid = 6, kOption = 7, kTracedJoinColumns = 8;
constexpr const char *kJoinRows = "cli.ROWID,mof.ROWID,cli.Option";

// The role's column fills the %s.
constexpr char kJoinAny[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND  Class=MOF_Class AND Property=MOF_Property;";
using authz::kJoinNoOption;
constexpr char kJoinOption[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND Option=? AND Class=MOF_Class AND Property=MOF_Property;";

constexpr char kAnalyticsOption[] =
    "SELECT Analytics_Mode_Available FROM cli WHERE Command_Name=? AND Option=?;";
constexpr char kAnalyticsNoOption[] =
    "SELECT Analytics_Mode_Available FROM cli WHERE Command_Name=? AND Option='';";

using trace::Column;
using trace::Field;
using trace::Table;

// Reports one joined row as the two rows it was read from, and counts it.
void trace_join_row(authz::JoinRows &rows, int ncol, char **val, char **names) {
  const char *none = nullptr;
  bool traced = ncol >= kTracedJoinColumns;
  const Field cli[] = {{Column::kCommandName, rows.cmd},
                       {Column::kOption, traced ? val[kOption] : none},
                       {Column::kMofClass, val[kClass]},
                       {Column::kMofProperty, val[kProperty]},
                       {Column::kRequestedAccessMode, val[kRequested]},
                       {Column::kPrivilegedMode, val[kPrivileged]}};
  trace::row(db::Database::kStatic, Table::kCli, traced ? val[kCliRowid] : none, cli, std::size(cli));
  const Field mof[] = {{Column::kClass, val[kClass]},
                       {Column::kProperty, val[kProperty]},
                       {Column::kRole, val[kCell], names != nullptr ? names[kCell] : ""}};
  trace::row(db::Database::kStatic, Table::kMof, traced ? val[kMofRowid] : none, mof, std::size(mof));
  ++rows.delivered;
}

// Notes the row just delivered as the last one compared.
void trace_compared(authz::JoinRows &rows, int ncol, char **val) {
  rows.has_decider = ncol >= kTracedJoinColumns && !schema::is_empty(val[kCliRowid]);
  rows.decider = rows.has_decider ? std::strtoll(val[kCliRowid], nullptr, 10) : 0;
}

// The access test of one delivered row; not found for the empty-result call.
Decision row_decision(authz::JoinRows &rows, int ncol, char **val, char **names) {
  if (val == nullptr) return authz::refuse(RBAC_ENOENT, Reason::kNoRow);
  // A row without the role's cell grants nothing.
  if (ncol < kJoinColumns) return authz::refuse(RBAC_EDENIED, Reason::kCellRefuses);
  if (trace::on()) {
    trace_join_row(rows, ncol, val, names);
    trace_compared(rows, ncol, val);
  }
  Decision d = authz::access_decision(val[kRequested], val[kCell], val[kPrivileged]);
  trace::cell(rows.column, val[kCell], val[kRequested], val[kPrivileged], d);
  return d;
}

// On the analytics platform only commands marked for it run: a grant to go on, else the refusal.
Decision analytics_decision(const char *cmd, const char *opt) {
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kStatic);
  if (pdb == nullptr) return authz::refuse(RBAC_ENOCONN, Reason::kNoConnection);
  db::Table table;
  db::SqlText err;
  int rc = opt != nullptr ? db::get_table_rows(pdb->db, "ROWID", table, &err, {kAnalyticsOption}, {cmd, opt})
                          : db::get_table_rows(pdb->db, "ROWID", table, &err, {kAnalyticsNoOption}, {cmd});
  if (rc != SQLITE_OK) {
    report::printf_line("sqlite3_get_table error: %d %s", rc, err ? err.get() : sqlite3_errstr(rc));
    return authz::refuse(RBAC_EDB, Reason::kDatabaseError);
  }
  if (table.rows() == 0) {
    authz::trace_no_command_row(cmd, opt, false);
    return authz::refuse(RBAC_ENOENT, Reason::kNoRow);
  }
  if (trace::on()) {
    const Field v[] = {{Column::kAnalyticsModeAvailable, table.at(0, 0)}};
    trace::row(db::Database::kStatic, Table::kCli, table.cols() > 1 ? table.at(0, 1) : nullptr, v, 1);
  }
  bool marked = schema::starts_with(table.at(0, 0), schema::kAllowedMark);
  Decision d =
      marked ? authz::grant(false, Reason::kNone) : authz::refuse(RBAC_EDENIED, Reason::kAnalyticsRefused);
  trace::decision(Column::kAnalyticsModeAvailable, 0, d);
  return d;
}

constexpr char kCommandRows[] = "SELECT ROWID,Option,MOF_Class,MOF_Property FROM cli WHERE Command_Name=?;";
constexpr char kCommandOptionRows[] =
    "SELECT ROWID,Option,MOF_Class,MOF_Property FROM cli WHERE Command_Name=? AND Option=?;";

// An empty join: under the trace, tells a command without cli row from one whose rows have no
// mof row, by reading its cli rows once more.  Without the trace nothing is read.
Reason empty_join_reason(sqlite3 *conn, const char *cmd, const char *opt, bool any) {
  if (!trace::on()) return Reason::kNoRow;
  db::Table rows;
  int rc = any ? db::get_table(conn, rows, nullptr, {kCommandRows}, {cmd})
               : db::get_table(conn, rows, nullptr, {kCommandOptionRows}, {cmd, opt != nullptr ? opt : ""});
  if (rc != SQLITE_OK || rows.rows() == 0) {
    authz::trace_no_command_row(cmd, opt, any);
    return Reason::kNoRow;
  }
  for (int r = 0; r < rows.rows(); ++r) {
    const Field v[] = {{Column::kOption, rows.at(r, 1)},
                       {Column::kMofClass, rows.at(r, 2)},
                       {Column::kMofProperty, rows.at(r, 3)}};
    trace::row(db::Database::kStatic, Table::kCli, rows.at(r, 0), v, std::size(v));
    const Field key[] = {{Column::kClass, rows.at(r, 2)}, {Column::kProperty, rows.at(r, 3)}};
    trace::no_rows(db::Database::kStatic, Table::kMof, key, std::size(key));
  }
  return Reason::kNoMofRow;
}

// Built-in role: the role's own mof column decides.
Decision builtin_decision(const char *role, const char *cmd, const char *opt, bool any) {
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kStatic);
  if (pdb == nullptr) return authz::refuse(RBAC_ENOCONN, Reason::kNoConnection);
  // The role name goes into the statement as a column name: anything but a plain identifier
  // could rewrite the statement, so it ends here as a statement that could not run.
  if (!schema::is_plain_identifier(role)) return authz::refuse(RBAC_EDB, Reason::kBadRoleName);
  char column[96] = "";
  if (trace::on()) std::snprintf(column, sizeof column, "%s.%s", schema::kMof, role);
  // One option: the last row decides.  Any option: a grant with elevation sticks.
  authz::JoinRows rows{
      any ? authz::refuse(RBAC_EDENIED, Reason::kCellRefuses) : authz::grant(true, Reason::kNone), column,
      cmd};
  db::SqlText err;
  int rc;
  if (any)
    rc = db::exec_rows(pdb->db, kJoinRows, authz::rbac_any_opt_cb, &rows, &err, {kJoinAny, role}, {cmd});
  else if (opt == nullptr)
    rc = db::exec_rows(pdb->db, kJoinRows, authz::rbac_opt_cb, &rows, &err, {kJoinNoOption, role}, {cmd});
  else
    rc = db::exec_rows(pdb->db, kJoinRows, authz::rbac_opt_cb, &rows, &err, {kJoinOption, role}, {cmd, opt});
  // One option: the last row delivered decides; any option: the first that grants with privilege.
  if (rows.delivered > 1)
    trace::report<trace::AggregationStep>(
        any ? trace::Aggregation::kFirstPrivilegedGrant : trace::Aggregation::kLastRow, rows.decider,
        rows.has_decider);
  if (rc != SQLITE_OK)
    return authz::refuse(RBAC_EDB, db::missing_column(err) ? Reason::kNoRoleColumn : Reason::kDatabaseError);
  if (rows.decision.code == RBAC_ENOENT) rows.decision.reason = empty_join_reason(pdb->db, cmd, opt, any);
  return rows.decision;
}

}  // namespace

namespace authz {

void trace_no_command_row(const char *cmd, const char *opt, bool any) {
  if (!trace::on()) return;
  const Field key[] = {{Column::kCommandName, cmd}, {Column::kOption, opt != nullptr ? opt : ""}};
  trace::no_rows(db::Database::kStatic, Table::kCli, key, any ? 1 : 2);
}

Decision access_decision(const char *requested, const char *cell, const char *privileged) {
  if (schema::is_empty(requested) || schema::starts_with(requested, 'N'))
    return refuse(RBAC_EDENIED, Reason::kRequestedNone);
  if (!schema::cell_grants(cell, requested)) return refuse(RBAC_EDENIED, Reason::kCellRefuses);
  bool elevate = !(schema::is_empty(privileged) || schema::starts_with(privileged, 'N'));
  return grant(elevate, Reason::kCellGrants);
}

Reason failure_reason(int code) {
  switch (code) {
    case RBAC_ELOCK:
      return Reason::kLockNotObtained;
    case RBAC_EINVAL:
      return Reason::kBadArgument;
    case RBAC_ENOCONN:
      return Reason::kNoConnection;
    case RBAC_ENOENT:
      return Reason::kNoRow;
    case RBAC_ENOROLE:
      return Reason::kNoRole;
    default:
      return Reason::kDatabaseError;
  }
}

int apply(const Decision &d) {
  if (d.code == RBAC_OK && d.elevate) rbac_priv_elevate();
  return d.code;
}

Decision command_decision(const char *cmd, const char *opt, bool any) {
  if (service_execution()) {
    trace::caller(trace::Caller::kServiceExecution, nullptr, -1, nullptr);
    return grant(true, Reason::kServiceExecution);
  }
  bool remote = rbac_is_remote_domain();
  if (cmd == nullptr) return refuse(RBAC_EINVAL, Reason::kBadArgument);
  const char *role = platform::role();
  if (schema::is_empty(role)) {
    trace::caller(trace::Caller::kNoRole, role, -1, nullptr);
    return refuse(RBAC_ENOROLE, Reason::kNoRole);
  }
  // An any-option check reads the command's row without option.
  const char *single = any ? nullptr : opt;
  bool analytics = platform::board_model() == kAnalyticsBoard;
  trace::report<trace::BoardStep>(analytics, kAnalyticsBoard);
  if (analytics) {
    Decision d = analytics_decision(cmd, single);
    if (d.code != RBAC_OK) return d;
  }
  int role_id = rbac_role_gid(role);
  if (role_id > RBAC_UDROLE_BASE || remote) {
    if (trace::on()) {
      char column[40];
      std::snprintf(column, sizeof column, "%s.%s", schema::kUdrole, schema::RoleColumn(role_id).name());
      trace::caller(remote ? trace::Caller::kRemoteDomain : trace::Caller::kUserDefined, role, role_id,
                    remote ? nullptr : column);
    }
    // One option: the first row decides.  Any option: the first that grants (a user-defined role)
    // or allows with privilege (a remote-domain caller); udrole_command_decision reports which.
    return udrole_command_decision(role_id, cmd, opt, any);
  }
  // A lookup that ran out of memory is no memory, not a missing group.
  if (role_id == kRoleGidNoMemory) return refuse(RBAC_ENOCONN, Reason::kNoConnection);
  if (role_id < 0) {
    trace::caller(trace::Caller::kNoRole, role, -1, nullptr);
    return refuse(RBAC_ENOROLE, Reason::kNoGroup);
  }
  if (trace::on()) {
    char column[96];
    std::snprintf(column, sizeof column, "%s.%s", schema::kMof, role);
    trace::caller(trace::Caller::kBuiltIn, role, role_id, column);
  }
  return builtin_decision(role, cmd, single, any);
}

int rbac_opt_cb(void *ctx, int ncol, char **val, char **names) {
  auto *rows = static_cast<authz::JoinRows *>(ctx);
  if (rows == nullptr) return -1;
  rows->decision = row_decision(*rows, ncol, val, names);
  return 0;
}

int rbac_any_opt_cb(void *ctx, int ncol, char **val, char **names) {
  auto *rows = static_cast<authz::JoinRows *>(ctx);
  if (rows == nullptr) return -1;
  if (rows->decision.code == RBAC_OK && rows->decision.elevate) {
    if (trace::on() && val != nullptr && ncol >= kJoinColumns) {
      trace_join_row(*rows, ncol, val, names);
      trace::cell(rows->column, val[kCell], val[kRequested], val[kPrivileged],
                  authz::refuse(RBAC_OK, Reason::kNone));  // not compared: an earlier row decided
    }
    return 0;
  }
  rows->decision = row_decision(*rows, ncol, val, names);
  return 0;
}

}  // namespace authz

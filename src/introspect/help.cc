// The help listing's walk: one command per call, the first from the caller's position on that the
// caller's role may run.
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"
#include "introspect/introspect.h"

namespace {

constexpr unsigned kMaxArea = schema::kAreaCount - 1;

// Columns of the built-in and remote-domain row statement; kCell is the role's `mof` cell or, for
// a remote-domain caller, Remote_Domain_Execution.
enum BuiltinColumn {
  kBCommand,
  kBOption,
  kBRequested,
  kBCell,
  kBHelp,
  kBStandby,
  kBPlatform,
  kBHidden,
  kBVersion,
  kBArea,
  kBAnalytics,
  kBPrivileged,
  kBColumns
};
// Columns of the user-defined walk's row statement.
enum UdroleColumn {
  kUCommand,
  kUOption,
  kURequested,
  kUHelp,
  kUStandby,
  kUPlatform,
  kUHidden,
  kUVersion,
  kUArea,
  kUClass,
  kUProperty,
  kUAnalytics,
  kUPrivileged,
  kUColumns
};

// Where the cursor's texts stand in a row statement.
struct Layout {
  int columns, command, option, standby, platform, version, help, analytics, privileged;
};
constexpr Layout kBuiltinLayout{kBColumns, kBCommand, kBOption,    kBStandby,   kBPlatform,
                                kBVersion, kBHelp,    kBAnalytics, kBPrivileged};
constexpr Layout kUdroleLayout{kUColumns, kUCommand, kUOption,    kUStandby,   kUPlatform,
                               kUVersion, kUHelp,    kUAnalytics, kUPrivileged};

// A missing value in the fields the walk tests reads as the empty text.
const char *or_empty(const char *text) { return text != nullptr ? text : ""; }

// The role's cell admits the row's requested access.  A row that requests no access (empty, or
// "N": a command that no role may run) is admitted by no cell, whatever the cell holds.
bool admits(const char *cell, const char *requested) {
  if (schema::is_empty(requested) || schema::starts_with(requested, 'N')) return false;
  return schema::cell_grants(or_empty(cell), requested);
}

bool in_area(const char *functional_area, unsigned area) {
  if (area == 0) return true;
  const char *name = schema::area_name(static_cast<int>(area));
  return name != nullptr && strcasecmp(or_empty(functional_area), name) == 0;
}

// Points the cursor's texts into row 0 of the table it holds.
void point_texts(rbac_cli_help_t *help, const Layout &l) {
  char **row = help->table + l.columns;  // past the header row
  help->command_name = row[l.command];
  help->option = row[l.option];
  help->standby_available = row[l.standby];
  help->platform_type = row[l.platform];
  help->version = row[l.version];
  help->help = row[l.help];
  help->analytics_mode_available = row[l.analytics];
  help->privileged_mode = row[l.privileged];
}

// Frees the cursor's table and clears it.
void free_cursor(rbac_cli_help_t *help) {
  if (help->table != nullptr) sqlite3_free_table(help->table);
  *help = rbac_cli_help_t{};
}

// The cursor gives up what it held and takes the accepted row's table.
void take_row(rbac_cli_help_t *help, db::Table &row, const Layout &l) {
  free_cursor(help);
  help->table = row.release();
  point_texts(help, l);
}

// Moves the position past the accepted row and the `later` rows counted after it.
void advance(int *pos, const db::Table &count) {
  long long later = count.rows() > 0 ? std::strtoll(or_empty(count.at(0, 0)), nullptr, 10) : 0;
  long long next = static_cast<long long>(*pos) + 1 + (later > 0 ? later : 0);
  *pos = next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

// The built-in and remote-domain walk over `cli` joined with `mof`.
int builtin_walk(rbac_cli_help_t *help, int *pos, unsigned area, sqlite3 *conn, const char *role,
                 bool remote) {
  // The role name becomes a column name; anything but a plain identifier ends the walk as a row
  // statement that cannot run would.
  if (!remote && !schema::is_plain_identifier(role)) return RBAC_OK;
  for (;;) {
    if (*pos == INT_MAX) return RBAC_OK;  // no ROWID left to read
    int rowid = *pos + 1;
    db::Table row;
    int rc = remote
                 ? db::get_table(conn, row, nullptr,
                                 "SELECT Command_Name,Option,Requested_Access_Mode,Remote_Domain_Execution,"
                                 "Help,Standby_Available,Platform_Type,Hidden,Version,Functional_Area,"
                                 "Analytics_Mode_Available,RBAC_Privileged_Mode FROM %s,%s WHERE "
                                 "MOF_Class=Class AND MOF_Property=Property AND %s.ROWID=%d",
                                 schema::kCli, schema::kMof, schema::kCli, rowid)
                 : db::get_table(conn, row, nullptr,
                                 "SELECT Command_Name,Option,Requested_Access_Mode,%s,Help,Standby_Available,"
                                 "Platform_Type,Hidden,Version,Functional_Area,Analytics_Mode_Available,"
                                 "RBAC_Privileged_Mode FROM %s,%s WHERE MOF_Class=Class AND "
                                 "MOF_Property=Property AND %s.ROWID=%d",
                                 role, schema::kCli, schema::kMof, schema::kCli, rowid);
    // A row that cannot be read, a ROWID without a `cli` row, or a row without a `mof` row: the
    // walk is over.
    if (rc != SQLITE_OK || row.rows() == 0 || row.cols() != kBColumns) return RBAC_OK;
    const char *cell = row.at(0, kBCell);
    bool accepted =
        !schema::starts_with(row.at(0, kBHidden), 'Y') &&
        (remote ? std::strchr(or_empty(cell), 'A') != nullptr : admits(cell, row.at(0, kBRequested))) &&
        in_area(row.at(0, kBArea), area);
    if (!accepted) {
      ++*pos;
      continue;
    }
    take_row(help, row, kBuiltinLayout);
    rc = rbac_help_skip(help, pos, conn);
    if (rc != SQLITE_OK) return rc;
    if (schema::starts_with(help->privileged_mode, 'Y')) rbac_priv_elevate();
    return RBAC_OK;
  }
}

// The user-defined walk over `cli` alone, judged by the role's `udrole` cells.  Runs under the
// dynamic-database locks; *elevate says whether the command handed back asks for privilege, which
// the caller raises once the locks are released.
int udrole_walk(const char *column, rbac_cli_help_t *help, int *pos, unsigned area, const rbac_db_t *rec,
                bool *elevate) {
  for (;;) {
    if (*pos == INT_MAX) return RBAC_OK;
    int rowid = *pos + 1;
    db::Table row;
    int rc = db::get_table(rec->db, row, nullptr,
                           "SELECT Command_Name,Option,Requested_Access_Mode,Help,Standby_Available,"
                           "Platform_Type,Hidden, Version,Functional_Area,MOF_Class,MOF_Property,"
                           "Analytics_Mode_Available,RBAC_Privileged_Mode FROM %s WHERE %s.ROWID=%d",
                           schema::kCli, schema::kCli, rowid);
    if (rc != SQLITE_OK) return rc;
    if (row.rows() == 0 || row.cols() != kUColumns) return RBAC_OK;
    const char *cls = row.at(0, kUClass), *prop = row.at(0, kUProperty);
    // A null class or property equals no `udrole` row.
    bool accepted = cls != nullptr && prop != nullptr;
    if (accepted) {
      db::Table cell;
      rc = db::get_table(rec->dyn_db, cell, nullptr, "SELECT %s FROM %s WHERE Class='%q' AND Property='%q'",
                         column, schema::kUdrole, cls, prop);
      if (rc != SQLITE_OK) return rc;
      accepted = cell.rows() > 0 && cell.cols() > 0 && !schema::starts_with(row.at(0, kUHidden), 'Y') &&
                 admits(cell.at(0, 0), row.at(0, kURequested)) && in_area(row.at(0, kUArea), area);
    }
    if (!accepted) {
      ++*pos;
      continue;
    }
    take_row(help, row, kUdroleLayout);
    db::Table count;
    rc = db::get_table(
        rec->db, count, nullptr,
        "SELECT COUNT(*) FROM %s WHERE MOF_Class='%q' AND MOF_Property='%q' AND %s.ROWID>%d AND "
        "Command_Name='%q'",
        schema::kCli, cls, prop, schema::kCli, rowid, help->command_name);
    if (rc != SQLITE_OK) return rc;
    advance(pos, count);
    *elevate = schema::starts_with(help->privileged_mode, 'Y');
    return RBAC_OK;
  }
}

}  // namespace

int rbac_help_skip(rbac_cli_help_t *help, int *pos, sqlite3 *conn) {
  point_texts(help, kBuiltinLayout);
  db::Table count;
  int rc = db::get_table(conn, count, nullptr,
                         "SELECT COUNT(*) FROM %s,%s WHERE MOF_Class=Class AND MOF_Property=Property AND "
                         "%s.ROWID>%d AND Command_Name='%q'",
                         schema::kCli, schema::kMof, schema::kCli, *pos + 1, help->command_name);
  if (rc != SQLITE_OK) return rc;
  advance(pos, count);
  return SQLITE_OK;
}

namespace {

// The user-defined walk for the role's column, under the dynamic-database locks.
int udrole_help(const char *column, rbac_cli_help_t *help, int *pos, unsigned area) {
  if (column == nullptr || help == nullptr || pos == nullptr || area > kMaxArea) return RBAC_EINVAL;
  if (!schema::is_plain_identifier(column)) return RBAC_EINVAL;
  rbac_db_get(
      db::RBAC_DB_STATIC);  // opens the static connection; the record is checked once the locks are held
  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *rec = rbac_db_get(db::RBAC_DB_DYNAMIC);
  if (rec == nullptr || rec->db == nullptr || rec->dyn_db == nullptr) return RBAC_ENOCONN;
  bool elevate = false;
  int rc = udrole_walk(column, help, pos, area, rec, &elevate);
  lock.release();
  if (elevate) rbac_priv_elevate();
  return rc;
}

int next_help(rbac_cli_help_t *help, int *pos, unsigned area) {
  if (help == nullptr || pos == nullptr || area > kMaxArea) return RBAC_EINVAL;
  rbac_db_t *rec = rbac_db_get(db::RBAC_DB_STATIC);
  if (rec == nullptr) return RBAC_ENOCONN;
  const char *role = platform::role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  int gid = rbac_role_gid(role);
  if (gid > RBAC_UDROLE_BASE) return udrole_help(schema::RoleColumn(gid).name(), help, pos, area);
  return builtin_walk(help, pos, area, rec->db, role, authz::is_remote_domain_name(role));
}

}  // namespace

extern "C" {

RBAC_EXPORT int rbac_cli_next_help_get(rbac_cli_help_t *help, int *pos, unsigned int area) noexcept {
  trace::call("rbac_cli_next_help_get", nullptr, nullptr);
  int rc = next_help(help, pos, area);
  trace::result("rbac_cli_next_help_get", rc,
                rc == RBAC_OK ? trace::Reason::kNone : authz::failure_reason(rc));
  return rc;
}

RBAC_EXPORT int rbac_udrole_get_help(const char *column, rbac_cli_help_t *help, int *pos,
                                     unsigned int area) noexcept {
  trace::call("rbac_udrole_get_help", column, nullptr);
  int rc = udrole_help(column, help, pos, area);
  trace::result("rbac_udrole_get_help", rc, rc == RBAC_OK ? trace::Reason::kNone : authz::failure_reason(rc));
  return rc;
}

RBAC_EXPORT void rbac_cli_free_help(rbac_cli_help_t *help) noexcept {
  if (help == nullptr) return;
  free_cursor(help);
}

}  // extern "C"

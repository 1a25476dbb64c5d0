// The help listing's walk: one command per call, the first from the caller's position on that the
// caller's role may run.
#include <strings.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"
#include "introspect/help_listing.h"
#include "introspect/introspect.h"

namespace {

namespace listing = introspect::listing;

constexpr unsigned kMaxArea = schema::kAreaCount - 1;

// Columns of the built-in and remote-domain row statement; kCell is the role's `mof` cell or, for
// a remote-domain caller, Remote_Domain_Execution.  The cursor's table holds the columns before
// kBRowid; the last two say where the row stands and whether a `mof` row joins it.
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
  kBColumns,
  kBRowid = kBColumns,
  kBJoined
};
// Columns of the user-defined walk's row statement; the cursor's table holds those before kURowid.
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
  kUColumns,
  kURowid = kUColumns
};

// The walks read `cli` in ROWID order from the position on, one pass per call: each row is judged
// as it comes, and the call ends at the first row handed back, at a gap in the ROWIDs, or (built-in
// and remote-domain walks) at a row without a `mof` row.  The caller's state is only its cursor and
// position, so any position gives the commands that follow it in the database as it is now.  A
// call is answered from the process's listing of the walk (introspect/help_listing.h) when one is
// validated for the files as they are now: the same pass, made once from the lowest position, with
// the same rules and statements, gives every answer a call could get.
using introspect::kBuiltinRows;
using introspect::kRemoteRows;
constexpr char kBuiltinLater[] =
    "SELECT COUNT(*) FROM cli,mof WHERE MOF_Class=Class AND MOF_Property=Property AND cli.ROWID>? AND "
    "Command_Name=?";
constexpr char kUdroleRows[] =
    "SELECT Command_Name,Option,Requested_Access_Mode,Help,Standby_Available,Platform_Type,Hidden, Version,"
    "Functional_Area,MOF_Class,MOF_Property,Analytics_Mode_Available,RBAC_Privileged_Mode,cli.ROWID FROM cli "
    "WHERE cli.ROWID>? ORDER BY cli.ROWID";
constexpr char kUdroleLater[] =
    "SELECT COUNT(*) FROM cli WHERE MOF_Class=? AND MOF_Property=? AND cli.ROWID>? AND Command_Name=?";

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

// A built-in or remote-domain row the walk hands back: not hidden, admitted by the role's cell (for
// a remote-domain caller, an "A" anywhere in Remote_Domain_Execution), in the area.
bool builtin_accepts(const char *cell, const char *hidden, const char *requested, const char *functional_area,
                     unsigned area, bool remote) {
  return !schema::starts_with(hidden, 'Y') &&
         (remote ? std::strchr(or_empty(cell), 'A') != nullptr : admits(cell, requested)) &&
         in_area(functional_area, area);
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

// The cursor gives up what it held and takes the accepted row: a result table of its own (header
// and row, released with sqlite3_free_table) with the layout's columns.  The row statement stays where it is,
// so that the count of the command's later rows reads in the same transaction.  SQLITE_OK, or SQLITE_NOMEM
// with the cursor untouched.
int take_row(rbac_cli_help_t *help, const db::Statement &rows, const Layout &l) {
  db::Table row;
  int rc = row.single_row(rows, l.columns);
  if (rc != SQLITE_OK) return rc;
  free_cursor(help);
  help->table = row.release();
  point_texts(help, l);
  return SQLITE_OK;
}

// The number of later rows that a count statement finds, and the statement's result.
int count_later(db::Statement &count, long long *later) {
  int rc = count.step();
  if (rc != SQLITE_ROW) return rc == SQLITE_DONE ? SQLITE_OK : rc;
  rc = SQLITE_OK;
  const char *text = count.text(0, &rc);
  if (rc != SQLITE_OK) return rc;
  *later = std::strtoll(or_empty(text), nullptr, 10);
  return db::finish(count);
}

// Moves the position past the accepted row and the `later` rows counted after it.
void advance(int *pos, long long later) {
  long long next = static_cast<long long>(*pos) + 1 + (later > 0 ? later : 0);
  *pos = next > INT_MAX ? INT_MAX : static_cast<int>(next);
}

// One rejected row: the position moves past it.  False when no ROWID is left to read.
bool pass_over(int *pos) { return ++*pos != INT_MAX; }

// rbac_help_skip with the command's name as the count compares it.
int skip_later(rbac_cli_help_t *help, int *pos, sqlite3 *conn, db::Value command) {
  point_texts(help, kBuiltinLayout);
  db::Statement count(conn, {kBuiltinLater}, {*pos + 1, command});
  long long later = 0;
  int rc = count_later(count, &later);
  if (rc != SQLITE_OK) return rc;
  advance(pos, later);
  return SQLITE_OK;
}

// A listing's answer applied as the walk would leave the cursor and position; the kind of answer
// (kWalk: nothing done, the walk runs).
listing::Answer::Kind from_listing(rbac_cli_help_t *help, int *pos, const listing::Answer &a,
                                   const Layout &l) {
  if (a.kind == listing::Answer::kCommand) {
    free_cursor(help);
    help->table = a.table;
    point_texts(help, l);
  }
  if (a.kind != listing::Answer::kWalk) *pos = a.pos;
  return a.kind;
}

// The position a call that hands back the row at `rowid` leaves, `later` rows of its command
// counted after it.
int leaves(long long rowid, long long later) {
  int next = static_cast<int>(rowid - 1);
  advance(&next, later);
  return next;
}

// The listing of a built-in or remote-domain walk: its row statement once from the lowest
// position, every row judged as the walk judges it, and each accepted row's count of later rows.
int build_builtin(const listing::Question &q, sqlite3 *conn, sqlite3 * /*dynamic*/, listing::Builder &b) {
  bool remote = q.walk == listing::Walk::kRemote;
  db::Statement rows(conn, remote ? db::Query{kRemoteRows} : db::Query{kBuiltinRows, q.column}, {INT_MIN});
  for (bool first = true;; first = false) {
    if (b.failed()) return SQLITE_OK;  // nothing will be kept: the walk runs instead
    int rc = rows.step();
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
    if (first) b.names(rows);
    long long rowid = rows.number(kBRowid);
    if (rowid > INT_MAX) return SQLITE_OK;  // never read: the position stops at INT_MAX
    if (rows.number(kBJoined) == 0) {
      b.stop();
      continue;
    }
    b.row(rowid);
    rc = SQLITE_OK;
    const char *cell = rows.text(kBCell, &rc), *hidden = rows.text(kBHidden, &rc);
    const char *requested = rows.text(kBRequested, &rc), *functional_area = rows.text(kBArea, &rc);
    if (rc != SQLITE_OK) return rc;
    if (!builtin_accepts(cell, hidden, requested, functional_area, q.area, remote)) continue;
    rc = b.accept(rows);
    if (rc != SQLITE_OK) return rc;
    db::Value command = rows.value(kBCommand, &rc);
    if (rc != SQLITE_OK) return rc;
    db::Statement count(conn, {kBuiltinLater}, {rowid, command});
    long long later = 0;
    rc = count_later(count, &later);
    if (rc != SQLITE_OK) return rc;
    b.leaves(leaves(rowid, later));
    if (b.failed() || b.too_large()) return SQLITE_OK;
  }
}

// The built-in and remote-domain walk over `cli` joined with `mof`.
int builtin_walk(rbac_cli_help_t *help, int *pos, unsigned area, sqlite3 *conn, const char *role,
                 bool remote) {
  // The role name becomes a column name; anything but a plain identifier fails as a row statement
  // naming no column would.
  if (!remote && !schema::is_plain_identifier(role)) return SQLITE_ERROR;
  if (*pos == INT_MAX) return RBAC_OK;  // no ROWID left to read
  listing::Question question{remote ? listing::Walk::kRemote : listing::Walk::kBuiltin, role, area,
                             kBColumns};
  switch (from_listing(help, pos, listing::answer_from(question, conn, nullptr, *pos, build_builtin),
                       kBuiltinLayout)) {
    case listing::Answer::kCommand:
      if (schema::starts_with(help->privileged_mode, 'Y')) authz::rbac_priv_elevate();
      return RBAC_OK;
    case listing::Answer::kEnd:
      return RBAC_OK;
    case listing::Answer::kWalk:
      break;
  }
  db::Statement rows(conn, remote ? db::Query{kRemoteRows} : db::Query{kBuiltinRows, role}, {*pos});
  for (;;) {
    // No further row, a ROWID without a `cli` row, or a row without a `mof` row: the walk is
    // over.  A row that cannot be read is the statement's failure, never the end of the walk.
    int rc = rows.step();
    if (rc == SQLITE_DONE) return RBAC_OK;
    if (rc != SQLITE_ROW) return rc;
    long long rowid = rows.number(kBRowid);
    if (rowid != *pos + 1LL || rows.number(kBJoined) == 0) return RBAC_OK;
    rc = SQLITE_OK;
    const char *cell = rows.text(kBCell, &rc), *hidden = rows.text(kBHidden, &rc);
    const char *requested = rows.text(kBRequested, &rc), *functional_area = rows.text(kBArea, &rc);
    if (rc != SQLITE_OK) return rc;
    if (!builtin_accepts(cell, hidden, requested, functional_area, area, remote)) {
      if (!pass_over(pos)) return RBAC_OK;
      continue;
    }
    rc = take_row(help, rows, kBuiltinLayout);
    if (rc != SQLITE_OK) return rc;
    // The command's name goes into the count whole, from the row statement still on the row.
    db::Value command = rows.value(kBCommand, &rc);
    if (rc != SQLITE_OK) return rc;
    rc = skip_later(help, pos, conn, command);
    if (rc != SQLITE_OK) return rc;
    if (schema::starts_with(help->privileged_mode, 'Y')) authz::rbac_priv_elevate();
    return RBAC_OK;
  }
}

// A user-defined row the walk hands back: udrole has a cell for its class and property that admits
// it, it is not hidden, and it is in the area.
bool udrole_accepts(const listing::Builder::Cell &cell, const char *requested, const char *hidden,
                    const char *functional_area, unsigned area) {
  return cell.row && cell.column && !schema::starts_with(hidden, 'Y') && admits(cell.value, requested) &&
         in_area(functional_area, area);
}

// The role's `udrole` cell for a class and property admits the row (read on the dynamic
// connection, or taken from the cells a listing's pass has kept).  SQLITE_OK with the verdict in
// *accepted, or the statement's failure.
int udrole_admits(sqlite3 *dyn, const char *column, db::Value cls, db::Value prop, const char *requested,
                  const char *hidden, const char *functional_area, unsigned area, bool *accepted,
                  listing::Builder *kept = nullptr) {
  *accepted = false;
  listing::Builder::Cell found{false, false, nullptr};
  if (kept != nullptr && kept->lookup(cls, prop, &found)) {
    *accepted = udrole_accepts(found, requested, hidden, functional_area, area);
    return SQLITE_OK;
  }
  db::Statement cell(dyn, {authz::kUdroleLookup, column}, {cls, prop});
  int rc = cell.step();
  if (rc == SQLITE_DONE) {  // no `udrole` row for the class and property
    if (kept != nullptr) kept->keep(cls, prop, found);
    return SQLITE_OK;
  }
  if (rc != SQLITE_ROW) return rc;
  rc = SQLITE_OK;
  found.row = true;
  found.column = cell.columns() > 0;
  found.value = found.column ? cell.text(0, &rc) : nullptr;
  if (rc != SQLITE_OK) return rc;
  *accepted = udrole_accepts(found, requested, hidden, functional_area, area);
  if (kept != nullptr) kept->keep(cls, prop, found);
  return db::finish(cell);
}

// The listing of a user-defined walk: its row statement once from the lowest position, under the
// caller's locks, each row judged by the role's `udrole` cell (each class and property looked up
// once in the pass), and each accepted row's count of later rows.
int build_udrole(const listing::Question &q, sqlite3 *conn, sqlite3 *dyn, listing::Builder &b) {
  db::Statement rows(conn, {kUdroleRows}, {INT_MIN});
  for (bool first = true;; first = false) {
    if (b.failed()) return SQLITE_OK;  // nothing will be kept: the walk runs instead
    int rc = rows.step();
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
    if (first) b.names(rows);
    long long rowid = rows.number(kURowid);
    if (rowid > INT_MAX) return SQLITE_OK;
    b.row(rowid);
    rc = SQLITE_OK;
    db::Value cls = rows.value(kUClass, &rc), prop = rows.value(kUProperty, &rc);
    const char *requested = rows.text(kURequested, &rc), *hidden = rows.text(kUHidden, &rc);
    const char *functional_area = rows.text(kUArea, &rc);
    if (rc != SQLITE_OK) return rc;
    bool accepted = false;
    rc = udrole_admits(dyn, q.column, cls, prop, requested, hidden, functional_area, q.area, &accepted, &b);
    if (rc != SQLITE_OK) return rc;
    if (!accepted) continue;
    rc = b.accept(rows);
    if (rc != SQLITE_OK) return rc;
    db::Statement count(
        conn, {kUdroleLater},
        {rows.value(kUClass, &rc), rows.value(kUProperty, &rc), rowid, rows.value(kUCommand, &rc)});
    if (rc != SQLITE_OK) return rc;
    long long later = 0;
    rc = count_later(count, &later);
    if (rc != SQLITE_OK) return rc;
    b.leaves(leaves(rowid, later));
    if (b.failed() || b.too_large()) return SQLITE_OK;
  }
}

// The user-defined walk over `cli` alone, judged by the role's `udrole` cells.  Runs under the
// dynamic-database locks; *elevate says whether the command handed back asks for privilege, which
// the caller raises once the locks are released.
int udrole_walk(const char *column, rbac_cli_help_t *help, int *pos, unsigned area, const rbac_db_t *rec,
                bool *elevate) {
  if (*pos == INT_MAX) return RBAC_OK;
  listing::Question question{listing::Walk::kUdrole, column, area, kUColumns};
  switch (from_listing(help, pos, listing::answer_from(question, rec->db, rec->dyn_db, *pos, build_udrole),
                       kUdroleLayout)) {
    case listing::Answer::kCommand:
      *elevate = schema::starts_with(help->privileged_mode, 'Y');
      return RBAC_OK;
    case listing::Answer::kEnd:
      return RBAC_OK;
    case listing::Answer::kWalk:
      break;
  }
  db::Statement rows(rec->db, {kUdroleRows}, {*pos});
  for (;;) {
    int rc = rows.step();
    if (rc == SQLITE_DONE) return RBAC_OK;
    if (rc != SQLITE_ROW) return rc;
    if (rows.number(kURowid) != *pos + 1LL) return RBAC_OK;  // a gap in the ROWIDs ends the walk
    rc = SQLITE_OK;
    db::Value cls = rows.value(kUClass, &rc), prop = rows.value(kUProperty, &rc);
    const char *requested = rows.text(kURequested, &rc), *hidden = rows.text(kUHidden, &rc);
    const char *functional_area = rows.text(kUArea, &rc);
    if (rc != SQLITE_OK) return rc;
    // A null class or property is looked up as the empty text, as in the user-defined check.
    bool accepted = false;
    rc = udrole_admits(rec->dyn_db, column, cls, prop, requested, hidden, functional_area, area, &accepted);
    if (rc != SQLITE_OK) return rc;
    if (!accepted) {
      if (!pass_over(pos)) return RBAC_OK;
      continue;
    }
    rc = take_row(help, rows, kUdroleLayout);
    if (rc != SQLITE_OK) return rc;
    // The row statement still stands on the accepted row: its values go on whole.
    db::Statement count(
        rec->db, {kUdroleLater},
        {rows.value(kUClass, &rc), rows.value(kUProperty, &rc), *pos + 1, rows.value(kUCommand, &rc)});
    if (rc != SQLITE_OK) return rc;
    long long later = 0;
    rc = count_later(count, &later);
    if (rc != SQLITE_OK) return rc;
    advance(pos, later);
    *elevate = schema::starts_with(help->privileged_mode, 'Y');
    return RBAC_OK;
  }
}

}  // namespace

namespace introspect {

int rbac_help_skip(rbac_cli_help_t *help, int *pos, sqlite3 *conn) {
  point_texts(help, kBuiltinLayout);
  return skip_later(help, pos, conn, help->command_name);
}

}  // namespace introspect

namespace {

// The user-defined walk for the role's column, under the dynamic-database locks.
int udrole_help(const char *column, rbac_cli_help_t *help, int *pos, unsigned area) {
  if (column == nullptr || help == nullptr || pos == nullptr || area > kMaxArea) return RBAC_EINVAL;
  if (!schema::is_plain_identifier(column)) return RBAC_EINVAL;
  // Opens the static connection; the record is checked once the locks are held.
  db::rbac_db_get(db::Database::kStatic);
  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *rec = db::rbac_db_get(db::Database::kDynamic);
  if (rec == nullptr || rec->db == nullptr || rec->dyn_db == nullptr) return RBAC_ENOCONN;
  bool elevate = false;
  int rc = udrole_walk(column, help, pos, area, rec, &elevate);
  lock.release();
  if (elevate) authz::rbac_priv_elevate();
  return rc;
}

int next_help(rbac_cli_help_t *help, int *pos, unsigned area) {
  if (help == nullptr || pos == nullptr || area > kMaxArea) return RBAC_EINVAL;
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  const char *role = platform::role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  int gid = authz::rbac_role_gid(role);
  if (gid > RBAC_UDROLE_BASE) return udrole_help(schema::RoleColumn(gid).name(), help, pos, area);
  return builtin_walk(help, pos, area, rec->db, role, authz::is_remote_domain_name(role));
}

trace::Reason help_reason(int rc) { return rc == RBAC_OK ? trace::Reason::kNone : authz::failure_reason(rc); }

}  // namespace

extern "C" {

RBAC_EXPORT int rbac_cli_next_help_get(rbac_cli_help_t *help, int *pos, unsigned int area) noexcept {
  trace::call("rbac_cli_next_help_get", nullptr, nullptr);
  int rc = next_help(help, pos, area);
  trace::result("rbac_cli_next_help_get", rc, help_reason(rc));
  return rc;
}

RBAC_EXPORT int rbac_udrole_get_help(const char *column, rbac_cli_help_t *help, int *pos,
                                     unsigned int area) noexcept {
  trace::call("rbac_udrole_get_help", column, nullptr);
  int rc = udrole_help(column, help, pos, area);
  trace::result("rbac_udrole_get_help", rc, help_reason(rc));
  return rc;
}

RBAC_EXPORT void rbac_cli_free_help(rbac_cli_help_t *help) noexcept {
  if (help == nullptr) return;
  free_cursor(help);
}

}  // extern "C"

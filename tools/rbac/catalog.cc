// The names the permission databases hold, the roles the tool can pose as, and the warnings about
// names that a question names but the databases do not hold.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// The role id whose udrole column `column` is: the one the library's checks read it for (its
// column of that id is exactly this name).  None for any other column.
std::optional<long long> udrole_role_id(const std::string &column) {
  // The id is turned back into its column name and compared, so a column that merely parses to a
  // role id is refused unless it is spelled exactly as the library spells it. The base value
  // itself is no role: an id has to lie above it.
  long long id = 0;
  if (!schema::role_column_id(column.c_str(), &id) || id <= RBAC_UDROLE_BASE) return std::nullopt;
  if (column != schema::RoleColumn(id).name()) return std::nullopt;
  return id;
}

}  // namespace

// Runs a query and keeps its first column. No value means the file could not be opened or the
// query failed; an empty list means the query ran and found nothing. Callers depend on that
// difference, and the error text is dropped here.
std::optional<std::vector<std::string>> first_column(const char *path, const std::string &sql) {
  std::string error;
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(path, &error);
  if (!db) return std::nullopt;
  std::vector<std::vector<Cell>> rows;
  if (db->query(sql, &rows, &error) != SQLITE_OK) return std::nullopt;
  std::vector<std::string> names;
  // A NULL first cell is skipped, so the list can be shorter than the rows; an empty string is
  // kept.
  for (const auto &row : rows)
    if (!row.empty() && row[0]) names.push_back(*row[0]);
  return names;
}

// Makes an SQL string literal by doubling each single quote: it's becomes 'it''s'. The queries
// below are built by joining strings, so a name taken from the command line has to pass through
// here.
std::string sql_text(std::string_view text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("''") : std::string(1, c);
  return out + "'";
}

// GROUP BY folds a command's rows into one and min(ROWID) orders the commands by first appearance:
// rows b, a, b give b, a.
std::optional<std::vector<std::string>> known_commands() {
  std::string command = column_name(trace::Column::kCommandName);
  return first_column(db::paths::static_db(), "SELECT " + command + " FROM " + schema::kCli + " GROUP BY " +
                                                  command + " ORDER BY min(ROWID);");
}

// Matches the command exactly as given, so the caller passes the form looked_up_name returns. Rows
// are not grouped: an option stored twice is listed twice, and an empty option stays in the list.
std::optional<std::vector<std::string>> known_options(const std::string &command) {
  return first_column(db::paths::static_db(), "SELECT " + column_name(trace::Column::kOption) + " FROM " +
                                                  schema::kCli + " WHERE " +
                                                  column_name(trace::Column::kCommandName) + " = " +
                                                  sql_text(command) + " ORDER BY ROWID;");
}

std::optional<std::vector<std::string>> known_classes() {
  std::string cls = column_name(trace::Column::kClass);
  return first_column(db::paths::static_db(), "SELECT " + cls + " FROM " + schema::kMof + " GROUP BY " + cls +
                                                  " ORDER BY min(ROWID);");
}

// A class the table does not hold gives an empty list, not a missing one.
std::optional<std::vector<std::string>> known_properties(const std::string &class_name) {
  return first_column(db::paths::static_db(), "SELECT " + column_name(trace::Column::kProperty) + " FROM " +
                                                  schema::kMof + " WHERE " +
                                                  column_name(trace::Column::kClass) + " = " +
                                                  sql_text(class_name) + " ORDER BY ROWID;");
}

std::optional<std::vector<std::string>> known_families() {
  std::string family = column_name(trace::Column::kFamily);
  return first_column(db::paths::static_db(), "SELECT " + family + " FROM " + schema::kSnmp + " GROUP BY " +
                                                  family + " ORDER BY min(ROWID);");
}

// NULL and empty nominators are left out by the query itself, unlike known_options, which lets the
// empty string through.
std::optional<std::vector<std::string>> known_nominators(const std::string &family) {
  std::string nominator = column_name(trace::Column::kNominator);
  return first_column(db::paths::static_db(), "SELECT " + nominator + " FROM " + schema::kSnmp + " WHERE " +
                                                  column_name(trace::Column::kFamily) + " = " +
                                                  sql_text(family) + " AND " + nominator +
                                                  " IS NOT NULL AND " + nominator + " != '' ORDER BY ROWID;");
}

// Lowers the case first and takes the base name of the result. If lowering yields null, the
// command comes back untouched, path and capitals included.
std::string looked_up_name(std::string_view command) {
  db::CString lowered(authz::rbac_str_tolower(std::string(command).c_str()));
  return lowered ? authz::base_name(lowered.get()) : std::string(command);
}

// Returns the first problem met, or none. The tests go from coarse to fine, since each later one
// needs what the earlier one established: the file opens, its pages are sound, cli exists, cli is
// a real table.
std::optional<std::string> static_database_problem() {
  std::string error;
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(db::paths::static_db(), &error);
  if (!db) return "the static database cannot be opened: " + error;
  std::vector<std::vector<Cell>> rows;
  if (db->query("PRAGMA quick_check;", &rows, &error) != SQLITE_OK)
    return "the static database " + std::string(db::paths::static_db()) + " is damaged: " + error;
  if (rows.empty() || rows[0].empty() || rows[0][0] != Cell("ok"))
    return "the static database " + std::string(db::paths::static_db()) +
           " is damaged: " + (rows.empty() || rows[0].empty() ? "" : rows[0][0].value_or("NULL"));
  if (!db->has_table("cli"))
    return "the static database " + std::string(db::paths::static_db()) + " has no cli table";
  // The walk reads cli by ROWID: a view of that name has none, and would pass for no commands.
  rows.clear();
  // SQLite compares table names without regard to case, so the lookup does too and also finds a
  // table created as CLI.
  if (db->query("SELECT type FROM sqlite_master WHERE name = 'cli' COLLATE NOCASE;", &rows, &error) == SQLITE_OK &&
      !rows.empty() && !rows[0].empty() && rows[0][0] != Cell("table"))
    return "the static database " + std::string(db::paths::static_db()) + " has a cli " +
           rows[0][0].value_or("NULL") + ", not a table: it has no ROWIDs to walk";
  return std::nullopt;
}

// Built-in roles come first, in the order list_roles gives them, then user-defined roles by id.
// The two sources fail separately: result speaks for the built-in listing, while dynamic_problem
// tells why the user-defined part is absent and leaves the built-in roles in place.
RoleListing list_every_role() {
  RoleListing out;
  Listing builtin = list_roles();
  out.result = builtin.result;
  out.printed = builtin.printed;
  Groups groups = Groups::system();
  for (const ListedRecord &r : builtin.records) {
    if (!r.role) continue;
    // When a group matches without regard to case, its spelling becomes the role's name, while the
    // column keeps the record's spelling. A built-in role without a group is still listed, with no
    // group id.
    std::optional<Group> g = groups.by_name_nocase(*r.role);
    out.roles.push_back({g ? g->name : *r.role, trace::caller_name(trace::Caller::kBuiltIn), std::string(schema::kMof) + "." + *r.role,
                         g ? std::optional<long>(g->gid) : std::nullopt, r.mode});
  }

  std::string error;
  std::unique_ptr<DatabaseFile> dyn = DatabaseFile::open(db::paths::dynamic_db(), &error);
  std::vector<std::vector<Cell>> columns;
  if (!dyn) {
    out.dynamic_problem = error;
    return out;
  }
  if (dyn->query("SELECT name FROM pragma_table_info('udrole');", &columns, &error) != SQLITE_OK) {
    out.dynamic_problem = error;
    return out;
  }
  std::vector<std::pair<long long, CallerRole>> user_defined;
  for (const auto &row : columns) {
    if (row.empty() || !row[0]) continue;
    std::optional<long long> id = udrole_role_id(*row[0]);
    if (!id) continue;
    // The number in the column name is itself the group id, and the role takes its name from that
    // group.
    std::optional<Group> g = groups.by_gid(static_cast<long>(*id));
    if (!g) continue;  // no group: no caller has this role (lint reports the column)
    user_defined.push_back(
        {*id, {g->name, trace::caller_name(trace::Caller::kUserDefined), std::string(schema::kUdrole) + "." + *row[0], g->gid, std::nullopt}});
  }
  // Sorted by number, so the order does not depend on the order in which the columns were added to
  // the table.
  std::stable_sort(user_defined.begin(), user_defined.end(),
                   [](const auto &a, const auto &b) { return a.first < b.first; });
  for (auto &[n, role] : user_defined) out.roles.push_back(std::move(role));
  return out;
}

CallerRole remote_domain_caller() {
  return {authz::kRemoteDomainPrefix, trace::caller_name(trace::Caller::kRemoteDomain), "", std::nullopt, std::nullopt};
}

// Only warns; the question is still asked afterwards. Nothing is checked without a role name or
// when svcexec is given.
void warn_unknown_caller(const Args &args, Io &io) {
  const std::string *role = args.value("role");
  if (role == nullptr || role->empty() || args.has("svcexec")) return;
  const char *role_id = std::getenv(trace::env_name(trace::Env::kRoleId));
  // Tested before the listing is built, so a remote-domain caller needs no database read and gets
  // no warning about its role name.
  if (authz::is_remote_domain_name(role_id)) return;
  RoleListing listing = list_every_role();
  if (listing.result != RBAC_OK) return;  // the question will meet the same failure
  std::vector<std::string> names;
  for (const CallerRole &r : listing.roles) {
    // The comparison is exact, including case. A match without a group can only be a built-in
    // role, because list_every_role leaves out user-defined ones that have no group.
    if (r.name == *role) {
      if (!r.gid) warn(io, "no group is named " + quote(*role) + ", the role of " + r.column);
      return;
    }
    names.push_back(r.name);
  }
  warn(io, unknown_name("role", *role, names));
}

// Checks the command first and its option only when the command is known, so one mistyped command
// gives one warning. If the names cannot be read it stays silent.
void warn_unknown_question(const Question &q, Io &io) {
  std::optional<std::vector<std::string>> commands = known_commands();
  if (!commands) return;
  std::string name = looked_up_name(q.command);
  if (std::find(commands->begin(), commands->end(), name) == commands->end()) {
    warn(io, unknown_name("command", name, *commands));
    return;
  }
  const char *option = q.permission_option();
  if (option == nullptr || *option == '\0') return;
  std::optional<std::vector<std::string>> options = known_options(name);
  // The search covers the whole list, empty entries included; only the suggestions below are
  // limited to options that have a name.
  if (!options || std::find(options->begin(), options->end(), option) != options->end()) return;
  std::vector<std::string> named;
  for (const std::string &o : *options)
    if (!o.empty()) named.push_back(o);
  std::string text = quote(name) + " has no option " + quote(option);
  std::vector<std::string> near = nearest_names(option, named);
  if (!near.empty()) text += " (did you mean " + quote(near.front()) + "?)";
  warn(io, text);
}

}  // namespace rbac_tool

// What a decision test reads beyond its questions: the commands of a functional area and the
// objects of an SNMP family (for rows that expand), coverage by command and object name, and the
// rows that changed since an older pair of databases.  Everything is read directly and read-only.
#include <algorithm>
#include <map>
#include <strings.h>

#include "db/db.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// The columns that name what a row is about: a second row with the same key is the same
// command, object or class property, changed.
std::vector<std::string> key_columns(const std::string &table) {
  if (table == schema::kCli)
    return {column_name(trace::Column::kCommandName), column_name(trace::Column::kOption)};
  if (table == schema::kSnmp)
    return {column_name(trace::Column::kFamily), column_name(trace::Column::kNominator)};
  return {column_name(trace::Column::kClass), column_name(trace::Column::kProperty)};
}

std::string lower(std::string text) {
  for (char &c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A row's cells by lower-case column name, so that a column moved or renamed in case alone is the
// same column, as SQLite matches names.
std::map<std::string, Cell> cells_by_name(const TableData &t, const Row &r) {
  std::map<std::string, Cell> cells;
  for (std::size_t i = 0; i < t.columns.size() && i < r.cells.size(); ++i) cells[lower(t.columns[i])] = r.cells[i];
  return cells;
}

// "zone-define --rename", "ksPortEntry 5", "ZoneDatabase.Defined": a row's key as a reader names it.
std::string key_text(const std::string &table, const std::vector<Cell> &key) {
  auto text = [](const Cell &c) { return c ? printable(*c) : std::string("NULL"); };
  std::string a = key.size() > 0 ? text(key[0]) : "", b = key.size() > 1 ? text(key[1]) : "";
  if (table == schema::kCli || table == schema::kSnmp) return b.empty() ? a : a + " " + b;
  return b.empty() ? a : a + "." + b;
}

struct KeyedRow {
  int64_t rowid;
  std::vector<Cell> key;
  std::map<std::string, Cell> cells;
};

// The table's rows with their keys; false with *error when the table cannot be read.  A table
// missing from the database has no rows.
bool keyed_rows(const DatabaseFile &db, const std::string &table, std::vector<KeyedRow> *out, std::string *error) {
  if (!db.has_table(table)) return true;
  TableData t;
  if (!db.load(table, &t, error)) return false;
  std::vector<int> key_at;
  for (const std::string &k : key_columns(table)) key_at.push_back(t.column(k));
  for (const Row &r : t.rows) {
    KeyedRow k{r.rowid, {}, cells_by_name(t, r)};
    for (int at : key_at)
      k.key.push_back(at >= 0 && static_cast<std::size_t>(at) < r.cells.size() ? r.cells[static_cast<std::size_t>(at)]
                                                                               : std::nullopt);
    out->push_back(std::move(k));
  }
  return true;
}

}  // namespace

// The area's name is matched letter case aside, as the help walk matches it.
std::optional<std::vector<std::string>> known_commands_of_area(unsigned area) {
  const char *name = names::name_of(names::areas(), static_cast<long long>(area) - 1);
  if (name == nullptr) return std::nullopt;
  std::string command = column_name(trace::Column::kCommandName);
  return first_column(db::paths::static_db(), "SELECT " + command + " FROM " + schema::kCli + " WHERE " +
                                                  column_name(trace::Column::kFunctionalArea) + " = " +
                                                  sql_text(name) + " COLLATE NOCASE GROUP BY " + command +
                                                  " ORDER BY min(ROWID);");
}

std::optional<std::vector<std::string>> family_nominators(const std::string &family) {
  std::string nominator = column_name(trace::Column::kNominator);
  return first_column(db::paths::static_db(), "SELECT " + nominator + " FROM " + schema::kSnmp + " WHERE " +
                                                  column_name(trace::Column::kFamily) + " = " +
                                                  sql_text(family) + " ORDER BY ROWID;");
}

std::vector<NameCoverage> name_coverage(const RowTouched &touched) {
  struct Kind {
    const char *kind, *table;
    std::vector<trace::Column> columns;
  };
  const Kind kKinds[] = {{"commands", schema::kCli, {trace::Column::kCommandName}},
                         {"objects", schema::kMof, {trace::Column::kClass, trace::Column::kProperty}}};
  const char *database = trace::database_name(db::Database::kStatic);
  std::vector<NameCoverage> all;
  for (const Kind &k : kKinds) {
    NameCoverage c{k.kind, {}, {}, {}};
    std::string error, select;
    for (trace::Column col : k.columns) select += ", " + column_name(col);
    std::unique_ptr<DatabaseFile> db = DatabaseFile::open(db::paths::static_db(), &error);
    std::vector<std::vector<Cell>> rows;
    if (!db || db->query("SELECT ROWID" + select + " FROM " + k.table + " ORDER BY ROWID;", &rows, &error) !=
                   SQLITE_OK) {
      c.problem = error;
      all.push_back(std::move(c));
      continue;
    }
    // A name is touched when a case read any of its rows; names keep the order of their first row.
    std::vector<std::string> order;
    std::map<std::string, bool> read;
    for (const auto &r : rows) {
      std::vector<Cell> key(r.begin() + 1, r.end());
      std::string name = key_text(k.table, key);
      auto [it, inserted] = read.insert({name, false});
      if (inserted) order.push_back(name);
      int64_t id = std::strtoll(r[0].value_or("0").c_str(), nullptr, 10);
      if (touched(database, k.table, id)) it->second = true;
    }
    for (const std::string &name : order) {
      c.names.push_back(name);
      if (!read[name]) c.untouched.push_back(name);
    }
    all.push_back(std::move(c));
  }
  return all;
}

bool changed_rows(const std::string &old_static, const std::string &old_dynamic, std::vector<ChangedRow> *changed,
                  std::string *error) {
  struct Side {
    const char *database, *table;
    const std::string &old_path;
    const char *(*path)();
  };
  const char *static_db = trace::database_name(db::Database::kStatic);
  const char *dynamic_db = trace::database_name(db::Database::kDynamic);
  const Side kTables[] = {{static_db, schema::kCli, old_static, db::paths::static_db},
                          {static_db, schema::kMof, old_static, db::paths::static_db},
                          {static_db, schema::kSnmp, old_static, db::paths::static_db},
                          {dynamic_db, schema::kUdrole, old_dynamic, db::paths::dynamic_db}};
  for (const Side &s : kTables) {
    std::unique_ptr<DatabaseFile> old_db = DatabaseFile::open(s.old_path, error);
    if (!old_db) return false;
    std::unique_ptr<DatabaseFile> new_db = DatabaseFile::open(s.path(), error);
    if (!new_db) return false;
    std::vector<KeyedRow> before, after;
    if (!keyed_rows(*old_db, s.table, &before, error) || !keyed_rows(*new_db, s.table, &after, error))
      return false;
    // Rows are matched by key, the n-th row of a key with the n-th row of that key before, so a
    // table rebuilt with new ROWIDs shows only what changed in it.
    std::map<std::vector<Cell>, std::vector<const KeyedRow *>> old_by_key;
    for (const KeyedRow &r : before) old_by_key[r.key].push_back(&r);
    std::map<std::vector<Cell>, std::size_t> seen;
    std::vector<ChangedRow> removed;
    for (const KeyedRow &r : after) {
      std::size_t n = seen[r.key]++;
      auto it = old_by_key.find(r.key);
      const KeyedRow *old = it != old_by_key.end() && n < it->second.size() ? it->second[n] : nullptr;
      if (old != nullptr && old->cells == r.cells) continue;
      changed->push_back({s.database, s.table, r.rowid, key_text(s.table, r.key), old == nullptr, false});
    }
    for (const auto &[key, rows] : old_by_key) {
      std::size_t kept = seen.count(key) ? seen[key] : 0;
      for (std::size_t n = kept; n < rows.size(); ++n)
        removed.push_back({s.database, s.table, rows[n]->rowid, key_text(s.table, key), false, true});
    }
    std::sort(removed.begin(), removed.end(), [](const ChangedRow &a, const ChangedRow &b) { return a.rowid < b.rowid; });
    for (ChangedRow &r : removed) changed->push_back(std::move(r));
  }
  return true;
}

}  // namespace rbac_tool

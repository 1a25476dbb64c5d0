/*
 * Builds descriptions of SQLite tables in memory and turns them into CREATE and INSERT text.
 * static_db() and dynamic_db() return a starting description, the change methods edit it in place
 * and return the same object so that calls chain, and the sql() and insert() families read the
 * result. Changes work in call order, because each looks up its table and columns in the state the
 * earlier ones left. A name the public methods cannot find ends in misuse(), so callers have no
 * error value to check.
 */
#include "schema.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace rbac_test {

namespace {

// Being [[noreturn]], it lets the lookups below end without a return value. The message goes to
// stderr before the abort, where a death test can match it.
[[noreturn]] void misuse(const std::string &what) {
  std::fprintf(stderr, "test schema: %s\n", what.c_str());
  std::abort();
}

Schema::Table text_table(const char *name, std::initializer_list<const char *> columns, const char *index,
                         std::initializer_list<const char *> key) {
  Schema::Table t;
  t.name = name;
  t.index = index;
  // Columns start as TEXT with no default; set_type() corrects the exceptions afterwards.
  for (const char *c : columns) t.columns.push_back({c, "TEXT", ""});
  for (const char *k : key) t.key.push_back(k);
  return t;
}

void set_type(Schema::Table &t, const char *column, const char *type) {
  for (Schema::Column &c : t.columns)
    if (c.name == column) c.type = type;
}

// Where the role columns of `table` begin.
std::size_t first_role(const Schema::Table &t) {
  // A zero-based position: Class and Property take 0 and 1 in mof, so its roles start at 2. In
  // udrole, Class_Name, Class, Property and Class_ID come first, so its roles start at 4.
  if (t.name == "mof") return 2;
  if (t.name == "udrole") return 4;
  misuse("table " + t.name + " has no role columns");
}

std::vector<Schema::Column>::iterator column_of(Schema::Table &t, const std::string &column) {
  auto it = std::find_if(t.columns.begin(), t.columns.end(),
                         [&](const Schema::Column &c) { return c.name == column; });
  if (it == t.columns.end()) misuse("table " + t.name + " has no column " + column);
  return it;
}

std::string joined(const std::vector<std::string> &names, const char *separator = ", ") {
  std::string out;
  // The separator goes in front of a name once something is already there, so {"Class",
  // "Property"} gives "Class, Property" with nothing trailing.
  for (const std::string &n : names) out += (out.empty() ? "" : separator) + n;
  return out;
}

// `text` as an SQL string literal.
std::string quoted(const std::string &text) {
  std::string out = "'";
  // A quote inside the literal is doubled, as SQL requires: it's becomes 'it''s'.
  for (char ch : text) out += ch == '\'' ? std::string("''") : std::string(1, ch);
  return out + "'";
}

}  // namespace

Schema Schema::static_db() {
  Schema s;
  s.tables_.push_back(text_table(
      "mof", {"Class", "Property", "Root", "fabadmin", "switchadmin", "zoneadmin", "secadmin", "auditor"},
      "mof_class_property", {"Class", "Property"}));
  s.tables_.push_back(
      text_table("cli",
                 {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                  "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available", "AD_Type",
                  "VF_Type", "CONTEXT_Type", "AG_Available", "REST_Available", "Standby_Available",
                  "Platform_Type", "Version", "Hidden", "Functional_Area", "Help"},
                 "cli_command_option", {"Command_Name", "Option"}));
  Table snmp = text_table(
      "snmp", {"Family", "Nominator", "MOF_Class", "MOF_Property", "CONTEXT_Type", "AD_Type", "ADWrite_Type"},
      "snmp_family_nominator", {"Family", "Nominator"});
  set_type(snmp, "Nominator", "INTEGER");
  s.tables_.push_back(snmp);
  return s;
}

Schema Schema::dynamic_db() {
  Schema s;
  Table udrole =
      text_table("udrole", {"Class_Name", "Class", "Property", "Class_ID", "Role1", "Role2", "Role3"},
                 "udrole_class_property", {"Class", "Property"});
  set_type(udrole, "Class_ID", "INTEGER");
  s.tables_.push_back(udrole);
  return s;
}

Schema::Table &Schema::find(const std::string &name) {
  for (Table &t : tables_)
    if (t.name == name) return t;
  misuse("no table " + name);
}

const Schema::Table &Schema::table(const std::string &name) const {
  for (const Table &t : tables_)
    if (t.name == name) return t;
  misuse("no table " + name);
}

Schema &Schema::shipped() {
  // Just sets a flag that sql() reads when it writes the text, so the place of this call in a
  // chain makes no difference.
  shipped_ = true;
  return *this;
}

Schema &Schema::roles(const std::string &table, std::initializer_list<const char *> roles) {
  Table &t = find(table);
  // Cuts by position, not by name: everything from the first role on is dropped, including columns
  // appended with add_column(). Call this before changes that move or remove the leading columns.
  t.columns.resize(first_role(t));
  for (const char *r : roles) t.columns.push_back({r, "TEXT", ""});
  return *this;
}

Schema &Schema::add_column(const std::string &table, const std::string &column, const std::string &type) {
  Table &t = find(table);
  for (const Column &c : t.columns)
    if (c.name == column) misuse("table " + table + " has a column " + column + " already");
  t.columns.push_back({column, type, ""});
  return *this;
}

Schema &Schema::without_column(const std::string &table, const std::string &column) {
  Table &t = find(table);
  t.columns.erase(column_of(t, column));
  return *this;
}

Schema &Schema::only_columns(const std::string &table, std::initializer_list<const char *> columns) {
  Table &t = find(table);
  // Called for its check alone: a misspelt name aborts here instead of silently matching nothing
  // in the erase below.
  for (const char *c : columns) column_of(t, c);
  // Erasing from the existing list keeps its order, so the order of the argument has no effect.
  std::erase_if(t.columns, [&](const Column &c) {
    return std::none_of(columns.begin(), columns.end(), [&](const char *keep) { return c.name == keep; });
  });
  return *this;
}

Schema &Schema::without_table(const std::string &table) {
  // The erase below would do nothing for an unknown name; this lookup turns that into an abort.
  find(table);
  std::erase_if(tables_, [&](const Table &t) { return t.name == table; });
  return *this;
}

Schema &Schema::column_type(const std::string &table, const std::string &column, const std::string &type) {
  column_of(find(table), column)->type = type;
  return *this;
}

Schema &Schema::without_rowid(const std::string &table) {
  find(table).without_rowid = true;
  return *this;
}

Schema &Schema::column_first(const std::string &table, const std::string &column) {
  Table &t = find(table);
  auto it = column_of(t, column);
  // Rotates just the range up to the column, so the columns before it move back one place and keep
  // their order: A, B, C, D with C chosen becomes C, A, B, D.
  std::rotate(t.columns.begin(), it, it + 1);
  return *this;
}

Schema &Schema::column_default(const std::string &table, const std::string &column, const std::string &text) {
  // default_text uses the empty string to mean that there is no DEFAULT clause, so an empty
  // default cannot be expressed and is refused.
  if (text.empty()) misuse("an empty default of " + table + "." + column + " reads as none");
  column_of(find(table), column)->default_text = text;
  return *this;
}

std::string Schema::sql() const {
  std::string sql;
  for (const Table &t : tables_) sql += this->sql(t.name);
  return sql;
}

std::string Schema::sql(const std::string &table) const {
  std::string sql;
  for (const Table &t : tables_) {
    if (t.name != table) continue;
    std::vector<std::string> defs;
    for (const Column &c : t.columns) {
      std::string def = c.name + " " + c.type + (shipped_ ? " NOT NULL" : "");
      if (!c.default_text.empty()) def += " DEFAULT " + quoted(c.default_text);
      defs.push_back(def);
    }
    // SQLite demands a PRIMARY KEY for a WITHOUT ROWID table, so the key columns are written into
    // the table itself, with or without shipped().
    if (t.without_rowid) defs.push_back("PRIMARY KEY (" + joined(t.key) + ")");
    sql += "CREATE TABLE " + t.name + " (" + joined(defs) + ")" + (t.without_rowid ? " WITHOUT ROWID" : "") +
           ";\n";
    // A table without ROWIDs already has its key enforced by the PRIMARY KEY, so the separate
    // index is written for ROWID tables alone.
    if (shipped_ && !t.without_rowid)
      sql += "CREATE UNIQUE INDEX " + t.index + " ON " + t.name + " (" + joined(t.key) + ");\n";
  }
  // Each match adds at least a CREATE TABLE, so empty text means that no table had this name.
  if (sql.empty()) misuse("no table " + table);
  return sql;
}

std::string Schema::insert_into(const std::string &table, const std::vector<std::string> &columns) const {
  const Table &t = this->table(table);
  for (const std::string &c : columns) {
    // rowid is not listed among the columns, so it is handled apart: accepted for a table that has
    // ROWIDs, refused for one that does not.
    if (c == "rowid" && t.without_rowid) misuse("table " + table + " has no ROWID");
    if (c != "rowid" &&
        std::none_of(t.columns.begin(), t.columns.end(), [&](const Column &have) { return have.name == c; }))
      misuse("table " + table + " has no column " + c);
  }
  return "INSERT INTO " + table + " (" + joined(columns) + ") ";
}

std::string Schema::insert_into(const std::string &table, std::initializer_list<const char *> columns) const {
  return insert_into(table, std::vector<std::string>(columns.begin(), columns.end()));
}

std::string Schema::insert_into(const std::string &table) const {
  std::vector<std::string> names;
  for (const Column &c : this->table(table).columns) names.push_back(c.name);
  return "INSERT INTO " + table + " (" + joined(names) + ") ";
}

std::string Schema::insert(const std::string &table, std::initializer_list<const char *> columns) const {
  return insert_into(table, columns) + "VALUES ";
}

std::string Schema::insert(const std::string &table, const std::vector<std::string> &columns) const {
  return insert_into(table, columns) + "VALUES ";
}

std::string Schema::insert(const std::string &table) const { return insert_into(table) + "VALUES "; }

}  // namespace rbac_test

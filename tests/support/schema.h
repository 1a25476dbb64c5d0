// The tables of the permission databases, once, for every test, fuzz target and benchmark.
//
// Schema::static_db() and Schema::dynamic_db() describe the tables the shipped databases hold
// (data/sample/static.sql, data/sample/dynamic.sql): every column, in the shipped order, with its
// declared type.  A database that differs on purpose states the difference as a change (a column
// or table left out, a role column added, a type or order changed), so a reader sees what is odd
// about it.  The description knows nothing of GoogleTest: the fuzz targets and the benchmarks link
// it as a plain library.
//
// Unless shipped() is asked for, the tables are written without NOT NULL and without their unique
// indexes: a test stores null cells and rows the shipped constraints would refuse, because the
// library must answer for any database a maintainer can write.
#ifndef RBAC_TESTS_SUPPORT_SCHEMA_H
#define RBAC_TESTS_SUPPORT_SCHEMA_H

#include <initializer_list>
#include <string>
#include <vector>

namespace rbac_test {

class Schema {
 public:
  struct Column {
    std::string name, type;
    std::string default_text;  // what a row that leaves the column out holds; empty: NULL
  };
  struct Table {
    std::string name;
    std::vector<Column> columns;
    std::vector<std::string> key;  // the columns of the table's unique index
    std::string index;             // and its name
    bool without_rowid = false;
  };

  // cli, mof and snmp, in the order the shipped static database creates them.
  static Schema static_db();
  // udrole.
  static Schema dynamic_db();

  // ---- Changes --------------------------------------------------------------------------------
  // Each names an existing table and column; a name the schema does not have is a fault of the
  // caller and ends the process with a message, so no test builds a database it did not mean.

  // NOT NULL on every column and the unique indexes, as the shipped databases declare them.
  Schema &shipped();
  // Replaces the role columns of `table` (mof: the built-in roles after Property; udrole: the
  // "Role<n>" columns after Class_ID) by `roles`, in that order.
  Schema &roles(const std::string &table, std::initializer_list<const char *> roles);
  // Appends a TEXT column (a role column of mof or udrole, or a column the shipped table lacks).
  Schema &add_column(const std::string &table, const std::string &column, const std::string &type = "TEXT");
  Schema &without_column(const std::string &table, const std::string &column);
  // Keeps only `columns` of `table`, in the shipped order.
  Schema &only_columns(const std::string &table, std::initializer_list<const char *> columns);
  Schema &without_table(const std::string &table);
  Schema &column_type(const std::string &table, const std::string &column, const std::string &type);
  // Stores `table` without ROWIDs, keyed by its unique index.
  Schema &without_rowid(const std::string &table);
  // Moves `column` to the front of `table`.
  Schema &column_first(const std::string &table, const std::string &column);
  // A row that leaves `column` out holds `text` (a DEFAULT), so that a test's rows name only the
  // columns its cases vary.
  Schema &column_default(const std::string &table, const std::string &column, const std::string &text);

  // ---- Output ---------------------------------------------------------------------------------
  // The CREATE statements of every table (and, under shipped(), its unique index).
  std::string sql() const;
  // The CREATE statements of one table.
  std::string sql(const std::string &table) const;
  // "INSERT INTO <table>(<columns>) VALUES": rows given by the named columns only, so they stay
  // right whatever the table's column order; the other columns are NULL (shipped(): refused) or
  // their default.  "rowid" names the ROWID of a table that has one.
  std::string insert(const std::string &table, std::initializer_list<const char *> columns) const;
  std::string insert(const std::string &table, const std::vector<std::string> &columns) const;
  // "INSERT INTO <table>(<every column, in order>) VALUES".
  std::string insert(const std::string &table) const;
  // The same without VALUES, for INSERT ... SELECT.
  std::string insert_into(const std::string &table, std::initializer_list<const char *> columns) const;
  std::string insert_into(const std::string &table, const std::vector<std::string> &columns) const;
  std::string insert_into(const std::string &table) const;

  const Table &table(const std::string &name) const;

 private:
  Table &find(const std::string &name);
  std::vector<Table> tables_;
  bool shipped_ = false;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_SCHEMA_H

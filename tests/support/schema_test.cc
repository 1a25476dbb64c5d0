// The tests' description of the tables against the sample databases built from data/sample: the
// same tables, columns in the same order with the same types and constraints, the same indexes.
#include "schema.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "fixture.h"

namespace {

// Each table as "name(column type notnull, ...)" and each index by name, in name order.
std::vector<std::vector<std::string>> layout(sqlite3 *conn) {
  std::vector<std::vector<std::string>> out;
  for (const auto &t :
       rbac_test::rows_of(conn, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name;")) {
    // A first cell of "<no row>" marks an empty result, not a name, and must not enter the layout
    // as a table.
    if (t[0] == "<no row>") continue;
    out.push_back({"table " + t[0]});
    // Ordering by cid, the column's position, makes column order part of the comparison. "notnull"
    // is quoted because it is an SQLite keyword.
    for (const auto &c : rbac_test::rows_of(
             conn, "SELECT name, type, \"notnull\" FROM pragma_table_info('" + t[0] + "') ORDER BY cid;"))
      if (c[0] != "<no row>") out.back().push_back(c[0] + " " + c[1] + " " + c[2]);
    for (const auto &i : rbac_test::rows_of(
             conn, "SELECT name, \"unique\" FROM pragma_index_list('" + t[0] + "') ORDER BY name;"))
      if (i[0] != "<no row>") out.back().push_back("index " + i[0] + " " + i[1]);
  }
  return out;
}

std::vector<std::vector<std::string>> layout_of_file(const std::string &path) {
  sqlite3 *conn = nullptr;
  // Read-only without the create flag: a wrong path fails here instead of leaving a new empty
  // database behind.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
  auto out = layout(conn);
  // SQLite can hand back a handle even when opening fails, so it is closed on that path too;
  // closing a null handle does nothing.
  sqlite3_close(conn);
  return out;
}

std::vector<std::vector<std::string>> layout_of(const rbac_test::Schema &schema) {
  sqlite3 *conn = nullptr;
  EXPECT_EQ(sqlite3_open(":memory:", &conn), SQLITE_OK);
  char *err = nullptr;
  EXPECT_EQ(sqlite3_exec(conn, schema.sql().c_str(), nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  // The message is allocated by sqlite3_exec() and belongs to the caller; on success it is null,
  // which sqlite3_free() accepts.
  sqlite3_free(err);
  auto out = layout(conn);
  sqlite3_close(conn);
  return out;
}

// Needs shipped(): without it the description has neither the NOT NULL flags nor the unique
// indexes that layout() reports.
TEST(Schema, ShippedFormIsTheSampleDatabases) {
  EXPECT_EQ(layout_of(rbac_test::Schema::static_db().shipped()), layout_of_file(RBAC_SAMPLE_DB_DIR "/db"));
  EXPECT_EQ(layout_of(rbac_test::Schema::dynamic_db().shipped()),
            layout_of_file(RBAC_SAMPLE_DB_DIR "/dynamic"));
}

TEST(Schema, ChangesAreStatedOnTheShippedTables) {
  using rbac_test::Schema;
  // The trailing 0 is the notnull flag, clear because shipped() was not called. Role5 replaces
  // Role1 to Role3 and does not follow them.
  std::vector<std::vector<std::string>> want = {{"table udrole", "Class_Name TEXT 0", "Class TEXT 0",
                                                 "Property TEXT 0", "Class_ID INTEGER 0", "Role5 TEXT 0"}};
  EXPECT_EQ(layout_of(Schema::dynamic_db().roles("udrole", {"Role5"})), want);
  want = {{"table cli", "Command_Name TEXT 0", "Option TEXT 0", "Oxli TEXT 0"}};
  // The two names are passed in reverse on purpose, to show that the table's own order wins; Oxli,
  // added afterwards, lands at the end.
  EXPECT_EQ(layout_of(Schema::static_db()
                          .without_table("mof")
                          .without_table("snmp")
                          .only_columns("cli", {"Option", "Command_Name"})
                          .add_column("cli", "Oxli")),
            want)
      << "only_columns keeps the shipped order";
  // The changes return a reference to the temporary, so the result is copied into s before the
  // temporary goes away.
  Schema s = Schema::static_db().without_column("cli", "Help").column_type("snmp", "Nominator", "TEXT");
  EXPECT_EQ(s.insert("cli", {"Option", "Command_Name"}), "INSERT INTO cli (Option, Command_Name) VALUES ");
  EXPECT_EQ(s.table("cli").columns.back().name, "Functional_Area");
  EXPECT_EQ(s.table("snmp").columns[1].type, "TEXT");
  // Class and Property show 1 although shipped() was not called: SQLite makes the PRIMARY KEY
  // columns of a WITHOUT ROWID table NOT NULL by itself. The index carries the automatic name
  // SQLite gives to such a key.
  want = {{"table udrole", "Class_Name TEXT 0", "Class TEXT 1", "Property TEXT 1", "Class_ID INTEGER 0",
           "Role1 TEXT 0", "Role2 TEXT 0", "Role3 TEXT 0", "index sqlite_autoindex_udrole_1 1"}};
  EXPECT_EQ(layout_of(Schema::dynamic_db().without_rowid("udrole")), want) << "keyed by Class, Property";
}

// A column moved first, a default a row that leaves the column out reads, a row placed by ROWID.
TEST(Schema, OrderDefaultsAndRowidsAsStated) {
  using rbac_test::Schema;
  // roles() has to come before column_first(). With Role1 already in front, its cut after four
  // columns would keep Role1, Class_Name, Class and Property and lose Class_ID.
  Schema s = Schema::dynamic_db()
                 .roles("udrole", {"Role1"})
                 .column_first("udrole", "Role1")
                 .column_default("udrole", "Class_Name", "it's");
  std::vector<std::vector<std::string>> want = {{"table udrole", "Role1 TEXT 0", "Class_Name TEXT 0",
                                                 "Class TEXT 0", "Property TEXT 0", "Class_ID INTEGER 0"}};
  EXPECT_EQ(layout_of(s), want);
  sqlite3 *conn = nullptr;
  ASSERT_EQ(sqlite3_open(":memory:", &conn), SQLITE_OK);
  // Class_Name and Role1 are left out of the row on purpose: the first must read back as its
  // default, quote intact, and the second, having none, as NULL.
  std::string sql = s.sql("udrole") + s.insert("udrole", {"rowid", "Class", "Property"}) + "(7, 'Zone', '');";
  EXPECT_EQ(sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  EXPECT_EQ(rbac_test::rows_of(conn, "SELECT rowid, Class_Name, Role1 FROM udrole;"),
            (std::vector<std::vector<std::string>>{{"7", "it's", "NULL"}}));
  sqlite3_close(conn);
}

// EXPECT_DEATH runs each statement in a child process and matches the pattern against its stderr,
// so the aborts do not end the test run. Between them the cases cover unknown columns, unknown
// tables, a table without roles and a refused rowid.
TEST(SchemaDeathTest, NameTheSchemaDoesNotHaveEndsTheProcess) {
  using rbac_test::Schema;
  EXPECT_DEATH(Schema::static_db().without_column("cli", "No_Such"), "cli has no column No_Such");
  EXPECT_DEATH(Schema::static_db().without_table("udrole"), "no table udrole");
  EXPECT_DEATH(Schema::static_db().roles("cli", {"x"}), "cli has no role columns");
  EXPECT_DEATH((void)Schema::static_db().insert("mof", {"Nope"}), "mof has no column Nope");
  EXPECT_DEATH((void)Schema::static_db().without_rowid("cli").insert("cli", {"rowid"}), "cli has no ROWID");
  EXPECT_DEATH((void)Schema::static_db().sql("udrole"), "no table udrole");
}

}  // namespace

// The text form of the databases: a database read, written as text, read back and built again holds
// every row exactly as the original (compared by SQLite's own typeof() and hex(), not through the
// text form's code); each value's text; the malformed texts and the schema statements load refuses.
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "fixture.h"
#include "tool.h"

namespace {

using rbac_tool::Dump;
using rbac_tool::DumpDatabase;

// Binary mode keeps the bytes as they are on disk. A path that cannot be opened gives an empty
// string, the same as an empty file.
std::string read_file(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// lstat looks at the path itself, so a symbolic link counts as existing even when its target is
// gone; stat would follow it.
bool exists(const std::string &path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0;
}

// A fresh directory for one test, removed with its content when the object goes out of scope, so
// tests need no clean-up of their own even when an ASSERT returns early.
class TempDir {
 public:
  TempDir() {
    // mkdtemp writes the chosen name over the six X's, so the template must be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/rbac-dump-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  ~TempDir() { std::system(("rm -rf '" + dir_ + "'").c_str()); }
  // Joins without looking at the name: path("") is the directory with its trailing slash, which
  // LoadRefuses puts in place of @DIR@.
  std::string path(const std::string &name) const { return dir_ + "/" + name; }

 private:
  std::string dir_;
};

// Everything a database holds that an answer can depend on, read with SQLite's own functions:
// the schema rows, the header's two numbers, and every value of every table as typeof:hex, by
// ROWID (in key order for a table without ROWIDs).
std::vector<std::string> contents(const std::string &path) {
  sqlite3 *conn = nullptr;
  // Read-only, without the create flag, so a database that was not built is an error here and not
  // a new empty file. EXPECT is used because ASSERT cannot return from a function that gives a
  // value.
  EXPECT_EQ(sqlite3_open_v2(path.c_str(), &conn, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK) << path;
  std::vector<std::string> out;
  auto rows = [&](const std::string &sql) { return rbac_test::rows_of(conn, sql); };
  for (const char *pragma : {"PRAGMA user_version", "PRAGMA application_id", "PRAGMA encoding"})
    out.push_back(pragma + std::string(" = ") + rows(pragma)[0][0]);
  std::vector<std::string> tables;
  // The order is that of creation, so the same objects made in another order compare as different.
  // quote() turns the null sql of an automatic index into the word NULL, while a real statement
  // comes out inside single quotes.
  for (const auto &row : rows("SELECT type, name, tbl_name, quote(sql) FROM sqlite_master ORDER BY rowid")) {
    out.push_back(row[0] + " " + row[1] + " on " + row[2] + ": " + row[3]);
    if (row[0] == "table") tables.push_back(row[1]);
  }
  for (const std::string &table : tables) {
    // A double quote inside a name is doubled, so that a table named a"b is addressed as "a""b"
    // and odd names cannot break the query.
    std::string quoted;
    for (char c : table) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
    std::string name = "\"" + quoted + "\"";
    std::string select;
    for (const auto &col : rows("SELECT name FROM pragma_table_info(" + rbac_tool::sql_text(table) + ")")) {
      std::string q;
      for (char c : col[0]) q += c == '"' ? std::string("\"\"") : std::string(1, c);
      // The type is needed beside the bytes: hex() gives 3432 for both the integer 42 and the text
      // '42', and typeof() tells them apart as integer:3432 and text:3432. A null comes out as
      // "null:", an empty text as "text:". The piece begins with a comma because a first column
      // stands before it in both queries below.
      select += ", typeof(\"" + q + "\") || ':' || hex(\"" + q + "\")";
    }
    bool without_rowid =
        rows("SELECT count(*) FROM sqlite_master WHERE name = " + rbac_tool::sql_text(table) +
             " AND sql LIKE '%WITHOUT ROWID%'")[0][0] == "1";
    // A table without ROWIDs has no _rowid_ to select or sort by, so the constant 'key' fills the
    // first column. With ROWIDs the number is part of the line, and a row that came back under
    // another ROWID makes the comparison fail.
    std::string sql = without_rowid ? "SELECT 'key'" + select + " FROM " + name
                                    : "SELECT _rowid_" + select + " FROM " + name + " ORDER BY _rowid_";
    for (const auto &row : rows(sql)) {
      std::string line = table + ":";
      for (const std::string &v : row) line += " " + v;
      out.push_back(line);
    }
  }
  sqlite3_close(conn);
  return out;
}

// A pair of databases built from SQL, read into the text form and built again from the text.
struct RoundTrip {
  // Held as a member, so the four database files stay readable for as long as the test keeps the
  // RoundTrip.
  TempDir dir;
  std::string text, again;
  // Stays false unless both databases were built; tests assert it before they open new-db or
  // new-dynamic.
  bool built = false;

  // Does the whole trip: SQL to databases, databases to text, text parsed, the parsed form written
  // as text once more and built into new files. A constructor cannot use ASSERT, so a failed step
  // is recorded and the work goes on; the caller has to look at built.
  RoundTrip(const std::string &static_sql, const std::string &dynamic_sql) {
    rbac_test::write_database(dir.path("db"), static_sql);
    rbac_test::write_database(dir.path("dynamic"), dynamic_sql);
    Dump dump;
    // The static database comes first and the dynamic one second; the builds below take them from
    // the parsed text by the same positions.
    dump.databases.resize(2);
    dump.databases[0].name = "static";
    dump.databases[1].name = "dynamic";
    std::string error;
    EXPECT_TRUE(rbac_tool::read_database(dir.path("db"), &dump.databases[0], &error)) << error;
    EXPECT_TRUE(rbac_tool::read_database(dir.path("dynamic"), &dump.databases[1], &error)) << error;
    text = rbac_tool::render_dump(dump);
    Dump parsed;
    EXPECT_TRUE(rbac_tool::parse_dump(text, "text", &parsed, &error)) << error;
    // Rendered from what was parsed, not from what was read, so comparing it with text shows
    // whether parsing lost or changed something.
    again = rbac_tool::render_dump(parsed);
    // The count is checked first, because && stops there and keeps the two indexes in range. The
    // targets are new names, since build_database refuses a path that already exists.
    built = parsed.databases.size() == 2 &&
            rbac_tool::build_database(dir.path("new-db"), parsed.databases[0], &error) &&
            rbac_tool::build_database(dir.path("new-dynamic"), parsed.databases[1], &error);
    EXPECT_TRUE(built) << error;
  }
};

// The files listed for a database are joined in order into one SQL script, so a later file can
// build on tables an earlier one makes.
struct SampleCase {
  std::string name;
  std::vector<std::string> static_files, dynamic_files;
};

class DumpRoundTrip : public ::testing::TestWithParam<SampleCase> {};

// Two separate checks: the text must survive parsing unchanged, and the new databases must equal
// the originals as SQLite sees them. The second catches a value that was lost on reading, which
// both texts would lack alike.
TEST_P(DumpRoundTrip, LoadedDatabasesHoldEveryRowOfTheOriginals) {
  std::string static_sql, dynamic_sql;
  // The added newline ends a last line that has none, so that a closing "--" comment cannot
  // swallow the next file's first statement.
  for (const std::string &f : GetParam().static_files) static_sql += read_file(f) + "\n";
  for (const std::string &f : GetParam().dynamic_files) dynamic_sql += read_file(f) + "\n";
  RoundTrip trip(static_sql, dynamic_sql);
  ASSERT_TRUE(trip.built);
  EXPECT_EQ(trip.again, trip.text) << "the text does not read back as itself";
  EXPECT_EQ(contents(trip.dir.path("new-db")), contents(trip.dir.path("db")));
  EXPECT_EQ(contents(trip.dir.path("new-dynamic")), contents(trip.dir.path("dynamic")));
}

const std::string kSample = RBAC_SAMPLE_DIR;
const std::string kOdd = RBAC_TOOL_TEST_DIR "/dump_load";

// odd_values runs its files after the sample's in the same script. empty lists no files, so both
// databases come from an empty script and must still make the trip.
INSTANTIATE_TEST_SUITE_P(
    Databases, DumpRoundTrip,
    ::testing::Values(SampleCase{"sample", {kSample + "/static.sql"}, {kSample + "/dynamic.sql"}},
                      SampleCase{"odd_values",
                                 {kSample + "/static.sql", kOdd + "/odd_static.sql"},
                                 {kSample + "/dynamic.sql", kOdd + "/odd_dynamic.sql"}},
                      SampleCase{"empty", {}, {}}),
    rbac_test::case_name<SampleCase>);

// The text of one value, as its row line shows it, and the value it builds back.
struct ValueCase {
  // expression is SQL, evaluated by SQLite in an INSERT; text is what must follow "row 1 " on the
  // row's line.
  std::string name, expression, text;
};

class DumpValueText : public ::testing::TestWithParam<ValueCase> {};

// The column has no type, so SQLite applies no conversion and '42' stays a text while -42 stays an
// integer. The dynamic database is left empty, as it plays no part here.
TEST_P(DumpValueText, IsWrittenSoAndBuildsTheSameValue) {
  RoundTrip trip("CREATE TABLE t (a);\nINSERT INTO t VALUES (" + GetParam().expression + ");", "");
  ASSERT_TRUE(trip.built);
  // The newlines on both sides make this a match of the whole line: an expected -42 is not found
  // in a line that reads -420.
  EXPECT_NE(trip.text.find("\nrow 1 " + GetParam().text + "\n"), std::string::npos) << trip.text;
  EXPECT_EQ(contents(trip.dir.path("new-db")), contents(trip.dir.path("db")));
}

INSTANTIATE_TEST_SUITE_P(
    Values, DumpValueText,
    ::testing::Values(ValueCase{"null", "NULL", "NULL"}, ValueCase{"empty_text", "''", "\"\""},
                      ValueCase{"blanks_kept", "'  a b  '", "\"  a b  \""},
                      ValueCase{"integer_looking_text", "'42'", "\"42\""}, ValueCase{"integer", "-42", "-42"},
                      ValueCase{"largest_integer", "9223372036854775807", "9223372036854775807"},
                      ValueCase{"whole_real", "2.0", "2.0"},
                      ValueCase{"real_needing_17_digits", "0.1 + 0.2", "0.30000000000000004"},
                      ValueCase{"large_real", "-1.5e300", "-1.5e+300"},
                      ValueCase{"infinity", "-9e999", "-Inf"},
                      ValueCase{"zero_byte", "'a' || char(0) || 'b'", "\"a\\x00b\""},
                      ValueCase{"quote_and_backslash", "'say \"x\" \\ y'", "\"say \\\"x\\\" \\\\ y\""},
                      ValueCase{"newline_tab_return", "char(10, 9, 13)", "\"\\n\\t\\r\""},
                      ValueCase{"escape_and_delete", "char(27, 127)", "\"\\x1b\\x7f\""},
                      ValueCase{"invalid_utf8_byte", "CAST(x'41ff42' AS TEXT)", "\"A\\xffB\""},
                      ValueCase{"overlong_utf8", "CAST(x'c0af' AS TEXT)", "\"\\xc0\\xaf\""},
                      ValueCase{"encoded_surrogate", "CAST(x'eda080' AS TEXT)", "\"\\xed\\xa0\\x80\""},
                      ValueCase{"cut_utf8_sequence", "CAST(x'e282' AS TEXT)", "\"\\xe2\\x82\""},
                      ValueCase{"readable_utf8", "'zoné 日本'", "\"zoné 日本\""},
                      ValueCase{"bidi_override", "'a' || char(0x202E) || 'b'", "\"a\\u{202E}b\""},
                      ValueCase{"line_separator_and_c1", "char(0x2028, 0x85)", "\"\\u{2028}\\u{0085}\""},
                      ValueCase{"blob", "x'00ff7f'", "x\"00ff7f\""}, ValueCase{"empty_blob", "x''", "x\"\""}),
    rbac_test::case_name<ValueCase>);

// A text that load refuses, with where and why.
struct RefusedCase {
  // body is the whole text, in which @DIR@ stands for the test's directory; error is a part of the
  // expected message, so it may leave out the place or the end.
  std::string name, body, error;
};

const std::string kHeader = "rbac-dump 1\n";
const std::string kDynamic = "database dynamic\n";

std::string one_table(const std::string &statement_lines, const std::string &rest = "") {
  return kHeader + "database static\ntable \"t\"\n" + statement_lines + "columns \"a\"\n" + rest + kDynamic;
}

class LoadRefuses : public ::testing::TestWithParam<RefusedCase> {};

// Refused while reading, or while building (then no database is left at the path): never
// anything done that the text's statements ask beyond making tables and indexes.
TEST_P(LoadRefuses, TheTextWithItsReason) {
  TempDir dir;
  std::string body = GetParam().body;
  // The directory's name is known only at run time, so the cases write @DIR@. The search starts
  // over after each replacement and ends because the name put in does not contain the mark.
  std::size_t at;
  while ((at = body.find("@DIR@")) != std::string::npos) body.replace(at, 5, dir.path(""));
  Dump dump;
  std::string error;
  bool ok = rbac_tool::parse_dump(body, "t.dump", &dump, &error);
  // Skipped when parsing already failed, which leaves the parser's message in error. Otherwise the
  // databases are built in order up to the first failure.
  for (std::size_t i = 0; ok && i < dump.databases.size(); ++i) {
    std::string path = dir.path(dump.databases[i].name);
    // build_database gives the line apart from the message, as it is not told the text's name.
    // Zero means that no line was given, and the message is then left without a prefix.
    int line = 0;
    ok = rbac_tool::build_database(path, dump.databases[i], &error, &line);
    // Clears away what a failed build may have left; if there is no file, unlink fails and the
    // result is ignored.
    if (!ok) unlink(path.c_str());
    if (!ok && line) error = "t.dump:" + std::to_string(line) + ": " + error;
  }
  EXPECT_FALSE(ok);
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
  EXPECT_FALSE(exists(dir.path("attached"))) << "a statement of the text attached a database";
}

// The statements are stopped at different stages. ATTACH fails on how it begins; a table followed
// by ATTACH begins well but is not alone; temp.t and CREATE TABLE AS pass both and are refused as
// not authorized while they run. Some cases show only on comparison with what was stored: an
// INTEGER column turns the text "42" into 42, and SQLite keeps a statement without its final
// semicolon. 4294967296 is two to the 32nd, one more than 32 bits hold.
INSTANTIATE_TEST_SUITE_P(
    Texts, LoadRefuses,
    ::testing::Values(
        RefusedCase{"no_header", "database static\n",
                    "t.dump:1: the text must begin with the line \"rbac-dump 1\""},
        RefusedCase{"other_version", "rbac-dump 2\n", "t.dump:1: the text must begin"},
        RefusedCase{"no_dynamic_database", kHeader + "database static\n",
                    "t.dump:3: the text has no dynamic database"},
        RefusedCase{"unknown_keyword", kHeader + "database static\nview \"v\"\n",
                    "t.dump:3: unknown keyword \"view\""},
        RefusedCase{"no_final_newline", kHeader + "database static",
                    "t.dump:2: the last line has no newline"},
        RefusedCase{"too_few_values", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1\n"),
                    "t.dump:6: the row has 0 values for 1 columns"},
        RefusedCase{"bare_word_value", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 OM\n"),
                    "t.dump:6: value 1 is none of NULL"},
        RefusedCase{"hexadecimal_real", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 0x1p3\n"),
                    "t.dump:6: value 1 is none of NULL"},
        RefusedCase{"unknown_escape", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 \"\\q\"\n"),
                    "t.dump:6: unknown escape \\q"},
        RefusedCase{"unclosed_quote", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 \"open\n"),
                    "t.dump:6: a quoted text without its closing quote"},
        RefusedCase{"raw_control_character", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 \"a\tb\"\n"),
                    "t.dump:6: a control character inside quotes"},
        RefusedCase{"odd_blob", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 x\"abc\"\n"),
                    "t.dump:6: a blob is x\"HEX\""},
        RefusedCase{"rowid_mixed", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 1\nrow - 2\n"),
                    "t.dump:7: every row of a table has a ROWID, or none has"},
        RefusedCase{"row_before_columns",
                    kHeader + "database static\ntable \"t\"\nsql \"CREATE TABLE t (a)\"\nrow 1 1\n",
                    "t.dump:5: the table above has no columns line"},
        RefusedCase{"table_without_statement", kHeader + "database static\ntable \"t\"\ncolumns \"a\"\n",
                    "t.dump:4: the table above has no sql line"},
        RefusedCase{"user_version_too_large", kHeader + "database static\nuser_version 4294967296\n",
                    "t.dump:3: user_version takes one 32-bit integer"},
        // The schema statements: CREATE TABLE and CREATE INDEX alone, nothing else.
        RefusedCase{"attach", one_table("sql \"ATTACH DATABASE '@DIR@attached' AS a\"\n"),
                    "t.dump:3: the statement of table must begin CREATE TABLE"},
        RefusedCase{"pragma", one_table("sql \"PRAGMA writable_schema = 1\"\n"), "must begin CREATE TABLE"},
        RefusedCase{
            "trigger_as_index",
            kHeader +
                "database static\nindex \"tr\" \"t\"\nsql \"CREATE TRIGGER tr AFTER INSERT ON t BEGIN "
                "SELECT 1; END\"\n" +
                kDynamic,
            "must begin CREATE INDEX or CREATE UNIQUE INDEX"},
        RefusedCase{"attach_after_a_table",
                    one_table("sql \"CREATE TABLE t (a); ATTACH DATABASE '@DIR@attached' AS a\"\n"),
                    "t.dump:3: the statement of table \"t\" must be one CREATE statement alone"},
        RefusedCase{
            "trigger_after_a_table",
            one_table("sql \"CREATE TABLE t (a);\"\nsql \"CREATE TRIGGER x AFTER INSERT ON t BEGIN DELETE "
                      "FROM t; END\"\n"),
            "must be one CREATE statement alone"},
        RefusedCase{"table_from_a_query", one_table("sql \"CREATE TABLE t AS SELECT 1 AS a\"\n"),
                    "the statement of table \"t\" fails: not authorized"},
        RefusedCase{"table_in_an_attached_database", one_table("sql \"CREATE TABLE temp.t (a)\"\n"),
                    "the statement of table \"t\" fails: not authorized"},
        RefusedCase{"temporary_table", one_table("sql \"CREATE TEMP TABLE t (a)\"\n"),
                    "must begin CREATE TABLE"},
        RefusedCase{"virtual_table", one_table("sql \"CREATE VIRTUAL TABLE t USING fts5(a)\"\n"),
                    "must begin CREATE TABLE"},
        RefusedCase{"statement_makes_another_table", one_table("sql \"CREATE TABLE other (a)\"\n"),
                    "creates another object than it names"},
        RefusedCase{"columns_line_disagrees", one_table("sql \"CREATE TABLE t (b)\"\n"),
                    "the columns line of table \"t\" does not name the columns its statement creates"},
        // A value the column's type would turn into another is refused, not stored changed.
        RefusedCase{
            "value_changed_by_the_column_type",
            one_table("sql \"CREATE TABLE t (a INTEGER)\"\n", "row 1 \"42\"\n"),
            "the static database would not hold the text exactly: row 1 \"42\" is stored as row 1 42"},
        RefusedCase{"statement_stored_otherwise", one_table("sql \"CREATE TABLE t (a);\"\n"),
                    "would not hold the text exactly"},
        RefusedCase{"duplicate_rowid", one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 1\nrow 1 2\n"),
                    "t.dump:7: the row cannot be stored in table \"t\": UNIQUE constraint failed"}),
    rbac_test::case_name<RefusedCase>);

// What dump refuses to write: what the text cannot carry, named, rather than left out.
struct UncarriedCase {
  // sql builds the database that read_database must refuse; error is a part of its message that
  // names the obstacle.
  std::string name, sql, error;
};

class DumpRefuses : public ::testing::TestWithParam<UncarriedCase> {};

// Reading itself must fail, before there is a Dump to render, so no partial text comes about.
TEST_P(DumpRefuses, WhatTheTextCannotCarry) {
  TempDir dir;
  rbac_test::write_database(dir.path("db"), GetParam().sql);
  DumpDatabase d;
  std::string error;
  EXPECT_FALSE(rbac_tool::read_database(dir.path("db"), &d, &error));
  EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
}

// AUTOINCREMENT makes SQLite add sqlite_sequence by itself, though the SQL does not name it. The
// encoding is set before the first table because it cannot change once the database has content.
// Columns named rowid, _rowid_ and oid hide all three names of the real ROWID, which leaves no way
// to select it.
INSTANTIATE_TEST_SUITE_P(
    Databases, DumpRefuses,
    ::testing::Values(
        UncarriedCase{"view", "CREATE TABLE t (a); CREATE VIEW v AS SELECT a FROM t;",
                      "holds the view \"v\""},
        UncarriedCase{"trigger",
                      "CREATE TABLE t (a); CREATE TRIGGER tr AFTER INSERT ON t BEGIN DELETE FROM t; END;",
                      "holds the trigger \"tr\""},
        UncarriedCase{"autoincrement", "CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT);",
                      "holds SQLite's own table \"sqlite_sequence\""},
        UncarriedCase{"utf16", "PRAGMA encoding = 'UTF-16le'; CREATE TABLE t (a);", "is encoded in UTF-16le"},
        UncarriedCase{"every_rowid_name_taken", "CREATE TABLE t (rowid, _rowid_, oid);",
                      "has columns named rowid, _rowid_ and oid"}),
    rbac_test::case_name<UncarriedCase>);

// A text written by hand reads as dump would have written it: comments and blank lines left out,
// several blanks between tokens, escapes spelled another way.
TEST(DumpText, HandWrittenTextReadsAsItsCanonicalForm) {
  std::string hand = "# a reviewer's note\n" + kHeader + "\ndatabase static\n\ntable \"t\"\n" +
                     "sql \"CREATE TABLE t (a, b)\"\ncolumns   \"a\"  \"b\"\n" +
                     "row 2   \"\\x41\\u{e9}\"   1e0\nrow 1 NULL 007\n" + kDynamic;
  Dump dump;
  std::string error;
  ASSERT_TRUE(rbac_tool::parse_dump(hand, "hand", &dump, &error)) << error;
  std::string text = rbac_tool::render_dump(dump);
  EXPECT_NE(text.find("\ncolumns \"a\" \"b\"\nrow 2 \"Aé\" 1.0\nrow 1 NULL 7\n"), std::string::npos) << text;
  TempDir dir;
  ASSERT_TRUE(rbac_tool::build_database(dir.path("db"), dump.databases[0], &error)) << error;
  DumpDatabase back;
  ASSERT_TRUE(rbac_tool::read_database(dir.path("db"), &back, &error)) << error;
  // Read back by ROWID: the hand's order is not kept, the values are.
  EXPECT_EQ(back.objects.at(0).rows.at(0).rowid, 1);
  // Index 1 is now the row with ROWID 2, which the text gave first. Its value is compared as
  // bytes: é, written as a code point, must be stored as the UTF-8 pair c3 a9.
  EXPECT_EQ(back.objects.at(0).rows.at(1).values.at(0).bytes, "A\xc3\xa9");
}

// The file is made new: a file or a symbolic link already at the path is never written through.
TEST(DumpBuild, NeverWritesThroughAnExistingPath) {
  TempDir dir;
  // The stream on the next line is a temporary, so "keep" is written out and the file closed
  // before a build can touch it.
  std::string victim = dir.path("victim");
  { std::ofstream(victim) << "keep"; }
  ASSERT_EQ(symlink(victim.c_str(), dir.path("link").c_str()), 0);
  Dump dump;
  std::string error;
  // The text is well formed, so that what the two builds below refuse is the path and not the
  // content.
  ASSERT_TRUE(
      rbac_tool::parse_dump(one_table("sql \"CREATE TABLE t (a)\"\n", "row 1 1\n"), "t", &dump, &error));
  // The link is tried first: an open that followed it would reach the victim under another name.
  // The plain file is tried next.
  EXPECT_FALSE(rbac_tool::build_database(dir.path("link"), dump.databases[0], &error));
  EXPECT_FALSE(rbac_tool::build_database(victim, dump.databases[0], &error));
  // Checks the content as well as the refusals, since a build could empty or overwrite the file
  // and still report failure.
  EXPECT_EQ(read_file(victim), "keep");
}

}  // namespace

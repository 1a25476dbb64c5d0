// The subcommands that list, run in this process against small databases: what the library hands
// back reaches the output whole and escaped, failures are told with what the library printed, and
// records handed out before a failure are shown and released (the sanitizer build checks that
// nothing leaks).
#include <cstdlib>

#include "fixture.h"
#include "run_tool.h"
#include "tool.h"

namespace {

using tool_test::Result;
// Adapts the call for the tests: run_tool puts "rbac" in front, so `words` starts at the
// subcommand. Both output streams come back whole, which lets the tests below compare exact text.
Result run(std::vector<std::string> words) { return tool_test::run_tool(std::move(words)); }

// These two must stay above the strings that follow: objects at namespace scope in one source file
// are initialized in order of definition, and kCliRow, kStatic and kDynamic all call into them.
const rbac_test::Schema kStaticSchema = rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin"});
const rbac_test::Schema kDynamicSchema = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
// The cli columns the rows below give, in their order.
const std::string kCliRow = kStaticSchema.insert(
    "cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
            "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available", "Help",
            "Standby_Available", "Platform_Type", "Hidden", "Version", "Functional_Area"});

// Each insert() gives the head of a statement and the values are appended here. In the mof rows
// the last two values belong to Root and fabadmin, so fabadmin holds O on the class Zone and M on
// its property Cfg. The char(27) is evaluated by SQLite, so the stored help text holds a real
// escape character.
const std::string kStatic = kStaticSchema.sql() + kStaticSchema.insert("mof") + "('Zone', '', 'OM', 'O');" +
                            kStaticSchema.insert("mof") + "('Zone', 'Cfg', 'OM', 'M');" + kCliRow +
                            "('zoneshow', '', 'Zone', '', 'O', 'N', 'A', 'A', 'Show zones', 'Y', 'all', 'N',"
                            " '1', 'Zoning');" +
                            kCliRow +
                            "('zonewipe', '', 'Zone', 'Cfg', 'M', 'N', 'A', 'A', 'Wipe' || char(27) || '[2J"
                            " all', 'Y', 'all', 'N', '1', 'Zoning');";
// The single row gives Role1 an O on the class Zone itself, the property being empty. The perms
// listing below prints it under the name udr_first.
const std::string kDynamic =
    kDynamicSchema.sql() + kDynamicSchema.insert("udrole") + "('z', 'Zone', '', 1, 'O');";

class ListingTest : public rbac_test::RbacTest {
 protected:
  // Each test starts from both databases filled; a test that needs other content writes it again
  // afterwards. No role is set here, which CommandsWithoutARoleFail depends on.
  void SetUp() override {
    RbacTest::SetUp();
    write_static(kStatic);
    write_dynamic(kDynamic);
  }
};

// fabadmin sees both commands: zoneshow needs O on the class, zonewipe needs M on Cfg, and the mof
// rows grant exactly these. The escape character must come out as the four characters \x1b.
TEST_F(ListingTest, CommandsShowTheWalkWithDatabaseTextsEscaped) {
  set_role("fabadmin");
  Result r = run({"commands"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "zoneshow  Show zones\n"
            "zonewipe  Wipe\\x1b[2J all\n");
  EXPECT_EQ(r.err, "");
}

// Status 2 marks a listing that failed, and standard output must stay empty so that no caller
// takes a heading or a part for a result.
TEST_F(ListingTest, CommandsWithoutARoleFail) {
  Result r = run({"commands", "--area", "zoning"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rbac commands: the listing failed: RBAC_ENOROLE\n");
}

// A user-defined role is handed a command once per class and property of its rows: each line
// shows the option of its row, so no line repeats another.
TEST_F(ListingTest, CommandsOfAUserDefinedRoleShowTheOption) {
  // The role now holds O on the class and O on Cfg, which gives one line for each zoneshow row.
  // zonewipe stays out because it asks for M on Cfg. The first column is as wide as "zoneshow
  // --cfg", 14 characters, plus two blanks.
  write_static(kStatic + kCliRow +
               "('zoneshow', '--cfg', 'Zone', 'Cfg', 'O', 'N', 'A', 'A', 'Show the"
               " configuration', 'Y', 'all', 'N', '1', 'Zoning');");
  write_dynamic(kDynamic + kDynamicSchema.insert("udrole") + "('zc', 'Zone', 'Cfg', 1, 'O');");
  set_role("udr_first");
  Result r = run({"commands"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "zoneshow        Show zones\n"
            "zoneshow --cfg  Show the configuration\n");
}

// The walk ends quietly at a row it cannot read: a damaged or missing static database must not
// pass for an empty, complete listing.
struct UnusableCase {
  const char *name;
  const char *bytes;  // the static database's file; null: no file
  const char *error;  // what standard error must hold
};
const UnusableCase kUnusable[] = {
    {"damaged", "SQLite format 3", "static database"},
    {"missing", nullptr, "static database"},
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one ListingTest already has.
class UnusableDatabaseTest : public ListingTest, public ::testing::WithParamInterface<UnusableCase> {};
TEST_P(UnusableDatabaseTest, CommandsFailWithJsonError) {
  // SetUp has already written a good database, so it has to go first; in the "missing" case
  // nothing takes its place.
  rbac_test::remove_file(db::paths::kStaticDb);
  if (GetParam().bytes) {
    std::string bytes(GetParam().bytes);
    // SQLite's header is 16 bytes, the text and a closing zero. The text fills 15, so the padding
    // puts an 'x' where the zero belongs and the file is not accepted as a database.
    bytes.resize(4096, 'x');
    std::FILE *f = std::fopen(db::paths::kStaticDb, "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  set_role("fabadmin");
  Result r = run({"commands", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(GetParam().error), std::string::npos) << r.err;
  rbac_tool::Json doc = rbac_tool::Json::parse(r.out);
  // Two shapes are accepted: a listing that was begun must say it is incomplete and carry an
  // error, while a failure before any listing gives just the error object.
  if (doc.contains("complete")) {
    EXPECT_EQ(doc["complete"], false);
    EXPECT_TRUE(doc.contains("error"));
  } else {
    EXPECT_EQ(doc["error"]["subcommand"], "commands");
  }
}
INSTANTIATE_TEST_SUITE_P(Files, UnusableDatabaseTest, ::testing::ValuesIn(kUnusable),
                         rbac_test::case_name<UnusableCase>);

TEST_F(ListingTest, ClassPermissionsShowTheBuiltInRecordsWhenTheLockFails) {
  // With the simulated lock refused, the mof records are still printed but udr_first, present in
  // the next test, is missing. Status 2 and the second message keep the shorter table from passing
  // for the full one.
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  Result r = run({"perms", "--class", "Zone"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "ROLE      PROPERTY  ACCESS\n"
            "Root      (class)   OM\n"
            "fabadmin  (class)   O\n"
            "Root      Cfg       OM\n"
            "fabadmin  Cfg       M\n");
  EXPECT_EQ(r.err,
            "rbac perms: the listing failed: RBAC_ELOCK\n"
            "rbac perms: only the built-in roles' records above were listed\n");
}

// The rows follow the mof table, each with its roles in column order, and the user-defined roles
// come after them. The longer name udr_first widens the first column by one.
TEST_F(ListingTest, ClassPermissionsAddTheUserDefinedRoles) {
  Result r = run({"perms", "--class", "Zone"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "ROLE       PROPERTY  ACCESS\n"
            "Root       (class)   OM\n"
            "fabadmin   (class)   O\n"
            "Root       Cfg       OM\n"
            "fabadmin   Cfg       M\n"
            "udr_first  (class)   O\n");
}

TEST_F(ListingTest, AFailedListingTellsWhatTheLibraryPrinted) {
  // Without the mof table the library prints a message of its own and returns -6. That message
  // must appear in the JSON document as well as on standard error.
  write_static(rbac_test::Schema::static_db().without_table("mof").sql());
  Result r = run({"roles", "--json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            "{\n"
            "  \"error\": {\n"
            "    \"subcommand\": \"roles\",\n"
            "    \"message\": \"the listing failed: RBAC_EDB\",\n"
            "    \"result\": -6,\n"
            "    \"result_name\": \"RBAC_EDB\",\n"
            "    \"printed\": [\n"
            "      \"sqlite3_exec error: 1 no such table: mof\"\n"
            "    ]\n"
            "  }\n"
            "}\n");
  EXPECT_EQ(r.err,
            "rbac roles: the library printed \"sqlite3_exec error: 1 no such table: mof\"\n"
            "rbac roles: the listing failed: RBAC_EDB\n");
}

TEST_F(ListingTest, ClassCheckShowsWhatWasNotChecked) {
  set_role("fabadmin");
  // The check stops at the first refusal. Cfg passes because fabadmin holds M there; the empty
  // name stands for the class, where O does not cover a write, so index 1 fails and "Missing" is
  // never asked. Status is 1, an answer of no, rather than the 2 of a failed run.
  Result r = run({"class", "Zone", "Cfg", "", "Missing", "--mode", "write"});
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.out,
            "rbac_class_check(\"Zone\", [\"Cfg\", \"\", \"Missing\"], 2) = RBAC_EDENIED\n"
            "  PROPERTY  RESULT\n"
            "  Cfg       RBAC_OK\n"
            "            RBAC_EDENIED\n"
            "  Missing   not checked\n"
            "failed_index = 1\n"
            "answer: no\n");
}

}  // namespace

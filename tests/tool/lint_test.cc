// Lint over the sample databases: the sample's own findings are its read-only roles that reach
// elevation, and each damage shows exactly the problems it makes (beside those), with their ROWIDs and
// messages as `rbac lint` prints them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>
#include <sstream>

#include "fixture.h"
#include "tool.h"

namespace {

using rbac_tool::DatabaseFile;
using rbac_tool::Finding;
using rbac_tool::Groups;

// An absent group becomes -1, so a failed lookup shows up in EXPECT_EQ as a plain mismatch such as
// -1 against 600, and no empty optional is dereferenced.
long gid_of(const std::optional<rbac_tool::Group> &g) { return g ? g->gid : -1; }
// The counterpart of gid_of for names: the parentheses keep the placeholder apart from the group
// names the tests expect, so a missing group reads as "(none)" in the failure text.
std::string name_of(const std::optional<rbac_tool::Group> &g) { return g ? g->name : "(none)"; }

// Slurps the file through its stream buffer, line breaks included. A path that cannot be opened
// gives an empty string, the same result as an empty file, so callers get no separate error from
// here.
std::string read_file(const std::string &path) {
  std::ifstream in(path);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// What lint finds in the sample as it ships: an auditor and the user-defined Role3 that write
// through no command run without elevation, yet run commands with elevation to user id 0.
const std::vector<std::string> kSampleFindings = {
    "static:cli:40: read-only-elevation: role \"auditor\" may write through no command run without "
    "elevation, yet may run \"support-bundle --list\", \"support-bundle l\", \"crash-files\" and 19 more "
    "(ROWIDs 40, 43-44, 151, 156, 163, 167, 169, 175, 314, 319, 326, 348, 351, 353, 355, 413, 417-418, 490, "
    "493, 535) with privilege elevation to user id 0",
    "static:cli:40: read-only-elevation: user-defined role column \"Role3\" may write through no command run "
    "without elevation, yet may run \"support-bundle --list\", \"support-bundle l\", \"clock-set\" and 8 "
    "more (ROWIDs 40, 43, 314, 319, 348, 351, 353, 355, 413, 417, 535) with privilege elevation to user id 0",
};

// The sample databases, built afresh from their SQL in a directory of their own, with damage
// applied after the sample's statements.
class SampleCopy {
 public:
  // mkdtemp overwrites the six X characters in place, which is why the template is a writable
  // array and not a pointer to a literal. It returns a pointer into that same array, and assigning
  // it to dir_ copies the text before the array goes out of scope.
  SampleCopy() {
    char tmpl[] = "/tmp/rbac-lint-XXXXXX";
    dir_ = mkdtemp(tmpl);
  }
  // rmdir removes nothing but an empty directory, so both database files have to go first; a test
  // that puts another file in here must remove it itself. Database handles that tests declare
  // after their SampleCopy are destroyed before this runs, since locals die in reverse order.
  ~SampleCopy() {
    unlink(static_path().c_str());
    unlink(dynamic_path().c_str());
    rmdir(dir_.c_str());
  }
  // Joins the sample's SQL and the damage into one script per database, so the damage sees the
  // finished tables and the ROWIDs the sample gave its rows. The sample text must therefore end
  // with a complete statement. An empty damage string leaves that database as the sample has it,
  // and both files are written in either case.
  void build(const std::string &static_damage, const std::string &dynamic_damage) {
    rbac_test::write_database(static_path(), read_file(RBAC_SAMPLE_DIR "/static.sql") + static_damage);
    rbac_test::write_database(dynamic_path(), read_file(RBAC_SAMPLE_DIR "/dynamic.sql") + dynamic_damage);
  }
  // build, the destructor and the tests that open the databases themselves go through these two
  // functions, so the file names are fixed in one place.
  std::string static_path() const { return dir_ + "/db"; }
  std::string dynamic_path() const { return dir_ + "/dynamic"; }

  // The lines `rbac lint` prints for the copy, without the summary (and, unless `all`, without the
  // sample's own findings, which a damage case leaves as they are).
  std::vector<std::string> lint(bool all = false) const {
    std::string error;
    auto sdb = DatabaseFile::open(static_path(), &error);
    auto ddb = DatabaseFile::open(dynamic_path(), &error);
    std::optional<Groups> groups = Groups::from_file(RBAC_SAMPLE_DIR "/group", &error);
    // EXPECT and not ASSERT, because the fatal macros return without a value and so compile in
    // void functions only. The check two lines down does the early return instead.
    EXPECT_TRUE(sdb && ddb && groups) << error;
    std::vector<std::string> lines;
    // Nothing below may run without all three inputs, as they are dereferenced. The empty result
    // cannot pass for a clean lint, even in a case that wants no lines, because the EXPECT above
    // has already failed the test.
    if (!sdb || !ddb || !groups) return lines;
    for (const Finding &f : rbac_tool::lint(*sdb, *ddb, *groups)) {
      // Builds DATABASE:TABLE[:ROWID]: KIND: MESSAGE. A finding on row 9 of cli starts
      // "static:cli:9: ad-name: ", while one about a whole table starts "static:snmp: layout: ".
      // The test on f.rowid asks whether a ROWID is present and not whether it is nonzero, so
      // ROWID 0 prints as "static:cli:0: ", which the rowid_below_one case expects.
      std::string line = f.database + ":" + f.table + (f.rowid ? ":" + std::to_string(*f.rowid) : "") + ": " +
                         rbac_tool::lint_kind_name(f.kind) + ": " + f.message;
      // Drops a line only when it equals a sample finding in full. Damage that alters such a
      // finding, say by adding a ROWID to its list, makes the line differ, and it then appears in
      // the result and must be listed by the case. The order in which lint gives its findings is
      // kept.
      if (all || std::find(kSampleFindings.begin(), kSampleFindings.end(), line) == kSampleFindings.end())
        lines.push_back(line);
    }
    return lines;
  }

 private:
  // Set once in the constructor and used for both paths. The object owns this directory and
  // removes it at the end of its life.
  std::string dir_;
};

TEST(LintSampleTest, SampleFindsOnlyItsReadOnlyElevations) {
  SampleCopy copy;
  copy.build("", "");
  // Asks for the unfiltered lines, as the default would strip the very findings under test.
  // Comparing whole vectors fixes number, order and text. The counts in the messages agree with
  // their ROWID lists: the auditor has three commands named and 19 more for 22 ROWIDs, Role3 three
  // named and 8 more for 11.
  EXPECT_EQ(copy.lint(true), kSampleFindings);
}

// One row of the damage table: SQL to append to each sample database and the lines lint must then
// print. A case usually damages one side and leaves the other string empty; missing_index and
// key_blank damage both.
struct LintCase {
  std::string name;
  std::string static_damage;
  std::string dynamic_damage;
  // The lines left after the sample's own findings are filtered out, in lint's order. An empty
  // list is a real expectation: mof_role_case renames a role column to "FabAdmin" and requires
  // that this adds no finding.
  std::vector<std::string> want;
};

// Statements that rebuild `table` of the sample as `odd` describes it (no NOT NULL, no index),
// keeping its rows in ROWID order.
std::string rebuilt(const rbac_test::Schema &odd, const std::string &table) {
  // The old table is moved aside so that odd.sql can create the new one under the original name.
  // SELECT * copies by position, so odd must keep the column order. The new table numbers its rows
  // from 1 in insertion order, which matches the sample's ROWIDs as long as those have no gaps.
  // DROP TABLE takes the old indexes with it; that is why null_text, null_cell and snmp_order_text
  // create theirs again afterwards, as a missing index would add a finding, and why they can reuse
  // the index name, which must be unique in a database.
  return "ALTER TABLE " + table + " RENAME TO " + table + "_old; " + odd.sql(table) + "INSERT INTO " + table +
         " SELECT * FROM " + table + "_old ORDER BY rowid; DROP TABLE " + table + "_old;";
}

// ROWIDs of the sample used below: 1-7 selftest-run (class DiagSelfTest, property Run), 8-12
// selftest-report, 13-17 loopback-test, 18-22 cable-check, 74-80 zone-list, 86 alias-remove (no
// options), 82-85 and 88 the rows on ZoneAlias/Member; snmp 6-12 the objects of ksPortEntry
// (Nominator declared INTEGER); mof 1 DiagSelfTest, 5 DiagLoopback; udrole 21 ZoneAlias/Member.
const LintCase kCases[] = {
    {"layout_missing_table",
     "DROP TABLE snmp;",
     "",
     {"static:snmp: layout: the static database has no table snmp: every SNMP check fails"}},
    {"layout_missing_column",
     "ALTER TABLE cli DROP COLUMN Hidden;",
     "",
     {"static:cli: layout: cli has no column Hidden: the statements that read it fail"}},
    {"layout_mof_no_root",
     "ALTER TABLE mof RENAME COLUMN Root TO Superuser;",
     "",
     {"static:mof: layout: mof has no column Root: the class listing reads it and fails",
      "static:mof: mof-role-no-group: role column \"Superuser\" has no group of that name: no "
      "caller has this role, since a built-in role needs a group id"}},
    {"layout_udrole_first_columns",
     "",
     "ALTER TABLE udrole RENAME COLUMN Class_Name TO Label;",
     {"dynamic:udrole: layout: udrole must begin with the columns Class_Name, Class, Property "
      "and Class_ID followed by the role columns: the class listing reads it so and fails "
      "otherwise"}},
    {"layout_cli_without_rowid",
     rebuilt(rbac_test::Schema::static_db().without_rowid("cli"), "cli"),
     "",
     {"static:cli: layout: cli has no ROWID: the help listing reads cli by ROWID and fails"}},
    {"ad_name_case",
     "UPDATE cli SET AD_Type='allowed' WHERE rowid=9;",
     "",
     {"static:cli:9: ad-name: AD_Type \"allowed\" is not an admin-domain rule name (did you mean "
      "\"Allowed\"?); the library reads it as N/A"}},
    {"ad_name_snmp_write",
     "UPDATE snmp SET ADWrite_Type='AD0only' WHERE rowid=2;",
     "",
     {"static:snmp:2: ad-name: ADWrite_Type \"AD0only\" is not an admin-domain rule name (did "
      "you mean \"AD0Only\"?); the library reads it as N/A"}},
    {"ad_name_empty",
     "UPDATE cli SET AD_Type='' WHERE rowid=9;",
     "",
     {"static:cli:9: ad-name: AD_Type is empty; the library reads it as N/A (write \"N/A\" if "
      "that is meant)"}},
    {"switch_name",
     "UPDATE cli SET VF_Type='ALL_SWITCH' WHERE rowid=13;",
     "",
     {"static:cli:13: switch-name: VF_Type \"ALL_SWITCH\" is not a logical-switch rule name; the "
      "library reads it as N/A"}},
    {"context_name_case",
     "UPDATE cli SET CONTEXT_Type='vf_context' WHERE rowid=14;",
     "",
     {"static:cli:14: context-name: CONTEXT_Type \"vf_context\" is not an execution-context rule "
      "name (did you mean \"VF_CONTEXT\"?); the library reads it as N/A"}},
    {"context_name_snmp_blank",
     "UPDATE snmp SET CONTEXT_Type='VF_CONTEXT ' WHERE rowid=6;",
     "",
     {"static:snmp:6: context-name: CONTEXT_Type \"VF_CONTEXT \" is not an execution-context "
      "rule name (did you mean \"VF_CONTEXT\"?); the library reads it as N/A"}},
    {"access_cell_mof",
     "UPDATE mof SET zoneadmin='om' WHERE rowid=3;",
     "",
     {"static:mof:3: access-cell: zoneadmin cell \"om\" is not one of \"N\", \"O\", \"M\", \"OM\" (did "
      "you mean \"OM\"?); checks grant it no access, and the listings read it as N"}},
    {"access_cell_udrole",
     "",
     "UPDATE udrole SET Role2='R' WHERE rowid=21;",
     {"dynamic:udrole:21: access-cell: Role2 cell \"R\" is not one of \"N\", \"O\", \"M\", \"OM\" or "
      "\"I\"; checks grant it no access, and the listings read it as N"}},
    {"requested_mode",
     "UPDATE cli SET Requested_Access_Mode='MO' WHERE rowid=15;",
     "",
     {"static:cli:15: access-cell: Requested_Access_Mode \"MO\" is not \"O\", \"M\" or \"OM\" (or \"N\" "
      "for a command no role may run); only a cell that contains the text \"MO\" grants it"}},
    {"requested_mode_n",
     "UPDATE cli SET Requested_Access_Mode='None' WHERE rowid=15;",
     "",
     {"static:cli:15: access-cell: Requested_Access_Mode \"None\" is not \"O\", \"M\" or \"OM\" (or "
      "\"N\" for a command no role may run); the library reads it as \"N\": no role may run the "
      "command"}},
    {"null_text",
     rebuilt(rbac_test::Schema::static_db(), "cli") +
         "CREATE UNIQUE INDEX cli_command_option ON cli (Command_Name, Option); UPDATE cli SET Help=NULL "
         "WHERE rowid=4; UPDATE cli SET CONTEXT_Type=NULL WHERE "
         "rowid=5;",
     "",
     {"static:cli:4: null-text: Help is NULL where the library reads text; the help listing "
      "hands its callers a null text",
      "static:cli:5: null-text: CONTEXT_Type is NULL where the library reads text; the library "
      "reads it as N/A"}},
    {"null_cell",
     "",
     rebuilt(rbac_test::Schema::dynamic_db(), "udrole") +
         "CREATE UNIQUE INDEX udrole_class_property ON udrole (Class, Property); UPDATE udrole SET "
         "Role3=NULL WHERE rowid=7;",
     {"dynamic:udrole:7: null-text: Role3 is NULL where the library reads an access cell; the "
      "role is refused, and the listings that read this row fail"}},
    {"option_without_base",
     "UPDATE cli SET Option='--all' WHERE rowid=86;",
     "",
     {"static:cli:86: option-without-base: command \"alias-remove\" has rows only for options "
      "(ROWID 86): it has no row without option (Option ''), so checks of the command without "
      "option find nothing"}},
    {"command_split",
     "UPDATE cli SET Command_Name='selftest-run', Option='--report-last' WHERE rowid=12;",
     "",
     {"static:cli:12: command-split: rows of command \"selftest-run\" do not stand together "
      "(ROWIDs 1-7, 12): the help listing passes a command by skipping as many ROWIDs as it "
      "has later rows, so after ROWID 7 it shows or skips the wrong rows"}},
    {"rowid_gap",
     "DELETE FROM cli WHERE rowid=17;",
     "",
     {"static:cli:18: rowid-gap: ROWID 17 is missing: the help listing stops after ROWID 16 "
      "and never shows the 524 rows from ROWID 18 on"}},
    {"rowid_gap_first",
     "DELETE FROM cli WHERE rowid IN (1, 2);",
     "",
     {"static:cli:3: option-without-base: command \"selftest-run\" has rows only for options "
      "(ROWIDs 3-7): it has no row without option (Option ''), so checks of the command "
      "without option find nothing",
      "static:cli:3: rowid-gap: ROWIDs 1-2 are missing: the help listing stops before its "
      "first row and never shows the 539 rows from ROWID 3 on"}},
    {"rowid_below_one",
     "UPDATE cli SET rowid=0 WHERE rowid=1;",
     "",
     {"static:cli:0: rowid-gap: ROWID 0 is below 1: the help listing starts at ROWID 1 and "
      "never reaches it",
      "static:cli:2: rowid-gap: ROWID 1 is missing: the help listing stops before its first "
      "row and never shows the 540 rows from ROWID 2 on"}},
    {"mof_without_rowid_one",
     "DELETE FROM mof WHERE rowid=1;",
     "",
     {"static:mof: rowid-gap: mof has no row with ROWID 1: the role listing reads the role "
      "columns from that row and fails",
      "static:snmp:42: no-mof-row: class \"DiagSelfTest\" property \"\" has no mof row: built-in roles "
      "are refused the object as unknown (-2)"}},
    {"no_mof_row",
     "UPDATE cli SET MOF_Property='Typo' WHERE rowid=19;",
     "",
     {"static:cli:19: no-mof-row: class \"DiagLoopback\" property \"Typo\" has no mof row: "
      "built-in roles are refused the command as unknown (-2), and the help listing of "
      "built-in roles and remote-domain callers ends at this row",
      "static:cli:19: udrole-no-row: class \"DiagLoopback\" property \"Typo\" has no udrole row "
      "(ROWID 19 uses it): every user-defined role may run these commands, with privilege "
      "elevation"}},
    {"no_mof_row_snmp",
     "UPDATE snmp SET MOF_Class='NoSuchClass' WHERE rowid=3;",
     "",
     {"static:snmp:3: no-mof-row: class \"NoSuchClass\" property \"\" has no mof row: built-in "
      "roles are refused the object as unknown (-2)",
      "static:snmp:3: udrole-no-row: class \"NoSuchClass\" property \"\" has no udrole row (ROWID "
      "3 uses it): every user-defined role may read and write these objects"}},
    {"mof_role_no_group",
     "ALTER TABLE mof ADD COLUMN operator TEXT NOT NULL DEFAULT 'O'; ALTER TABLE mof ADD "
     "COLUMN netops TEXT NOT NULL DEFAULT 'O';",
     "",
     {"static:mof: mof-role-no-group: role column \"operator\" has no group of that name: no "
      "caller has this role, since a built-in role needs a group id",
      "static:mof: mof-role-no-group: role column \"netops\" belongs to group \"netops\" with id "
      "701, a user-defined role (above 700), whose access comes from udrole: the permission "
      "checks never read this column"}},
    {"mof_role_case", "ALTER TABLE mof RENAME COLUMN fabadmin TO FabAdmin;", "", {}},
    {"udrole_role_no_group",
     "",
     "ALTER TABLE udrole ADD COLUMN Role9 TEXT NOT NULL DEFAULT 'O'; ALTER TABLE udrole ADD "
     "COLUMN Rolex TEXT NOT NULL DEFAULT 'O';",
     {"dynamic:udrole: udrole-role-no-group: column \"Role9\" belongs to role id 709, and no "
      "group has that id: no user-defined role reads it, and the class listing leaves it out",
      "dynamic:udrole: udrole-role-no-group: column \"Rolex\" is not named Role<n> (n from 1): "
      "the checks of user-defined roles never read it, and the class listing takes it for role "
      "id 700"}},
    {"area_name",
     "UPDATE cli SET Functional_Area='Zonning' WHERE rowid=20; UPDATE cli SET "
     "Functional_Area=' zoning' WHERE rowid=21; UPDATE cli SET Functional_Area='DIAGNOSTICS' "
     "WHERE rowid=22;",
     "",
     {"static:cli:20: area-name: Functional_Area \"Zonning\" is none of the eleven functional "
      "areas; the help listing shows the command only when no area is asked for",
      "static:cli:21: area-name: Functional_Area \" zoning\" is none of the eleven functional "
      "areas (did you mean \"Zoning\"?); the help listing shows the command only when no area is "
      "asked for"}},
    {"snmp_order_integer",
     "INSERT INTO snmp VALUES ('ksPortEntry', '', 'PortState', '', 'VF_CONTEXT', "
     "'PortMember', 'PortMember');",
     "",
     {"static:snmp:45: snmp-order: family \"ksPortEntry\" has a row for every object (empty "
      "Nominator, ROWID 45) and rows for single objects (ROWIDs 6-12): which one an object "
      "uses depends on the declared type of Nominator; with declared type \"INTEGER\" here, "
      "objects 1, 2, 3, 4, 5, 6, 7 use their own rows"}},
    {"snmp_order_text",
     rebuilt(rbac_test::Schema::static_db().column_type("snmp", "Nominator", "TEXT"), "snmp") +
         "CREATE UNIQUE INDEX snmp_family_nominator ON snmp (Family, Nominator); INSERT INTO snmp VALUES "
         "('ksPortEntry', '', 'PortState', '', 'VF_CONTEXT', 'PortMember', 'PortMember'); UPDATE "
         "snmp SET Nominator='05' WHERE rowid=3;",
     "",
     {"static:snmp:3: snmp-order: Nominator \"05\" is not an object number as the library writes "
      "them (decimal, no leading zeros or blanks): no object reaches this row",
      "static:snmp:45: snmp-order: family \"ksPortEntry\" has a row for every object (empty "
      "Nominator, ROWID 45) and rows for single objects (ROWIDs 6-12): which one an object "
      "uses depends on the declared type of Nominator; with declared type \"TEXT\" here, objects "
      "1, 2, 3, 4, 5, 6, 7 use the family row, never their own"}},
    {"missing_index",
     "DROP INDEX cli_command_option; DROP INDEX mof_class_property; DROP INDEX "
     "snmp_family_nominator;",
     "DROP INDEX udrole_class_property;",
     {"static:cli: missing-index: lookups of one command and option read the whole cli table "
      "(query plan: \"SCAN cli\"); the library's statements want an index: CREATE INDEX "
      "cli_command_option ON cli (Command_Name, Option);",
      "static:mof: missing-index: permission checks of built-in roles index the whole mof "
      "table anew each time (query plan: \"SEARCH mof USING AUTOMATIC COVERING INDEX (Class=? "
      "AND Property=?)\"); the library's statements want an index: CREATE INDEX "
      "mof_class_property ON mof (Class, Property);",
      "static:snmp: missing-index: lookups of one SNMP object read the whole snmp table (query "
      "plan: \"SCAN snmp\"); the library's statements want an index: CREATE INDEX "
      "snmp_family_nominator ON snmp (Family, Nominator);",
      "dynamic:udrole: missing-index: lookups of user-defined roles' cells read the whole "
      "udrole table (query plan: \"SCAN udrole\"); the library's statements want an index: "
      "CREATE INDEX udrole_class_property ON udrole (Class, Property);"}},
    {"duplicate_row",
     "DROP INDEX mof_class_property; CREATE INDEX mof_lookup ON mof (Class, Property); INSERT "
     "INTO mof SELECT * FROM mof WHERE rowid=5;",
     "",
     {"static:mof:134: duplicate-row: class \"DiagLoopback\" property \"\" has 2 rows (ROWIDs 5, "
      "134): where several rows match, some lookups use the first and others the last"}},
    {"command_name",
     "UPDATE cli SET Command_Name='Zone-List' WHERE Command_Name='zone-list'; UPDATE cli SET "
     "Command_Name='/bin/alias-remove' WHERE rowid=86;",
     "",
     {"static:cli:74: command-name: Command_Name \"Zone-List\" holds upper-case letters; the "
      "checks look commands up by their lower-case name, so no check finds its rows (ROWIDs "
      "74-80)",
      "static:cli:86: command-name: Command_Name \"/bin/alias-remove\" holds a \"/\"; the checks "
      "look commands up by their base name, so no check finds its rows (ROWID 86)"}},
    {"flag_value",
     "UPDATE cli SET Hidden='yes' WHERE rowid=1; UPDATE cli SET "
     "Remote_Domain_Execution='NotAllowed' WHERE rowid=2; UPDATE cli SET "
     "RBAC_Privileged_Mode='yes' WHERE rowid=3; UPDATE cli SET AG_Available='y' WHERE "
     "rowid=4; UPDATE cli SET Analytics_Mode_Available='available' WHERE rowid=5; UPDATE cli "
     "SET Remote_Domain_Execution='allowed' WHERE rowid=6; UPDATE cli SET "
     "RBAC_Privileged_Mode='Yes' WHERE rowid=7;",
     "",
     {"static:cli:1: flag-value: Hidden \"yes\" begins with a lower-case \"y\"; the library tests "
      "the first character for \"Y\" and reads it as not hidden",
      "static:cli:2: flag-value: Remote_Domain_Execution \"NotAllowed\" is read two ways: the "
      "check refuses remote-domain callers (it does not begin with \"A\"), the help listing "
      "shows them the command (it holds an \"A\")",
      "static:cli:3: flag-value: RBAC_Privileged_Mode \"yes\" is read two ways: built-in and "
      "user-defined roles run the command with privilege (it is neither empty nor begins with "
      "\"N\"), remote-domain callers and the help listing do not (it does not begin with \"Y\")",
      "static:cli:4: flag-value: AG_Available \"y\" begins with a lower-case \"y\"; the library "
      "tests the first character for \"Y\" and reads it as not available in access-gateway mode",
      "static:cli:5: flag-value: Analytics_Mode_Available \"available\" begins with a lower-case "
      "\"a\"; the library tests the first character for \"A\" and reads it as not available on the "
      "analytics platform",
      "static:cli:6: flag-value: Remote_Domain_Execution \"allowed\" begins with a lower-case "
      "\"a\"; the library tests the first character for \"A\" and refuses remote-domain callers"}},
    {"key_blank",
     "UPDATE cli SET Option='--add-member ' WHERE rowid=70; UPDATE snmp SET Family='ksHealth\t' WHERE "
     "Family='ksHealth';",
     "UPDATE udrole SET Class=' ZoneAlias' WHERE Class='ZoneAlias' AND Property='Member';",
     {"static:cli:70: key-blank: Option \"--add-member \" has a trailing blank: the library matches keys "
      "exactly, so no question naming it without the blank finds this row",
      "static:cli:82: udrole-no-row: class \"ZoneAlias\" property \"Member\" has no udrole row (ROWIDs "
      "82-85, 88 "
      "use it): every user-defined role may run these commands, with privilege elevation",
      "static:snmp:30: key-blank: Family \"ksHealth\\t\" has a trailing blank: the library matches keys "
      "exactly, "
      "so no question naming it without the blank finds this row",
      "dynamic:udrole:21: key-blank: Class \" ZoneAlias\" has a leading blank: the library matches keys "
      "exactly, "
      "so no question naming it without the blank finds this row"}},
    {"udrole_no_row",
     "",
     "DELETE FROM udrole WHERE Class='ZoneAlias' AND Property='Member';",
     {"static:cli:82: udrole-no-row: class \"ZoneAlias\" property \"Member\" has no udrole row "
      "(ROWIDs 82-85, 88 use it): every user-defined role may run these commands, with "
      "privilege elevation"}},
};

// Needs no state of its own: the parameter carries the whole case, and the test body makes its own
// SampleCopy, so the damage of one case cannot leak into the next.
class LintDamageTest : public ::testing::TestWithParam<LintCase> {};

TEST_P(LintDamageTest, ReportsExactlyTheDamage) {
  SampleCopy copy;
  copy.build(GetParam().static_damage, GetParam().dynamic_damage);
  // An extra, missing or reordered line fails the case, so knock-on findings belong in want too.
  // Giving row 19 of cli the property "Typo" yields both no-mof-row and udrole-no-row, as neither
  // table knows the key. For rowid_gap, the sample has cli ROWIDs 1 to 541; deleting 17 leaves 541
  // - 17 = 524 rows from 18 on, the number in the expected message.
  EXPECT_EQ(copy.lint(), GetParam().want);
}

// Makes one test per entry of kCases under the prefix Damage/LintDamageTest. GoogleTest requires
// the names that case_name returns to be unique and made of letters, digits and underscores, which
// limits what a new case may be called.
INSTANTIATE_TEST_SUITE_P(Damage, LintDamageTest, ::testing::ValuesIn(kCases), rbac_test::case_name<LintCase>);

// The damaged copy that the end-to-end test lints shows every kind of problem.
TEST(LintSampleTest, DamagedCopyShowsEveryKind) {
  SampleCopy copy;
  // The damage here comes from files and not from kCases, but it is appended to the sample in the
  // same way, so those files hold only statements that alter the sample and not the tables
  // themselves.
  copy.build(read_file(RBAC_TOOL_TEST_DIR "/damaged/static.sql"),
             read_file(RBAC_TOOL_TEST_DIR "/damaged/dynamic.sql"));
  std::string error;
  // Opens the databases directly, without SampleCopy::lint, because the test needs the kind of
  // each finding and not its printed line.
  auto sdb = DatabaseFile::open(copy.static_path(), &error);
  auto ddb = DatabaseFile::open(copy.dynamic_path(), &error);
  auto groups = Groups::from_file(RBAC_SAMPLE_DIR "/group", &error);
  ASSERT_TRUE(sdb && ddb && groups) << error;
  std::set<std::string> seen;
  // Findings that the sample has of its own are not filtered here, so they count toward the kinds
  // seen as well.
  for (const Finding &f : rbac_tool::lint(*sdb, *ddb, *groups))
    seen.insert(rbac_tool::lint_kind_name(f.kind));
  // Walks the enumerators by number, which relies on LintKind running from 0 without gaps and on
  // kUdroleNoRow being its last value. A kind added after it is not covered until this bound is
  // moved; one added before it is covered at once and needs an example in the damaged files.
  for (int k = 0; k <= static_cast<int>(rbac_tool::LintKind::kUdroleNoRow); ++k) {
    const char *name = rbac_tool::lint_kind_name(static_cast<rbac_tool::LintKind>(k));
    // Catches a number in the range that has no name of its own; without this check it would
    // merely look like a kind that was not seen.
    EXPECT_STRNE(name, "unknown") << k;
    EXPECT_TRUE(seen.count(name)) << name;
  }
}

// An empty udrole table is one finding of its own, beside a udrole-no-row for every key.
TEST(LintSampleTest, EmptyUdroleTable) {
  SampleCopy copy;
  // Deleting the rows leaves the table, its columns and its index in place, so this is a different
  // situation from a dropped table or a layout problem.
  copy.build("", "DELETE FROM udrole;");
  std::vector<std::string> lines = copy.lint();
  // Looks for one line among many instead of comparing the whole list, since the udrole-no-row
  // lines beside it depend on the class and property keys the sample happens to use.
  EXPECT_NE(
      std::find(lines.begin(), lines.end(),
                "dynamic:udrole: udrole-empty: udrole has no rows: no class and property has a udrole row, "
                "so every user-defined role may run every command and read and write every object"),
      lines.end());
}

// A role that writes through a command run without elevation is no read-only role: giving the
// auditor the zone writes takes its finding away and leaves Role3's; a role that reaches
// elevation only through a command newly elevated is found there.
TEST(LintSampleTest, ReadOnlyElevationNeedsARoleWithoutWrites) {
  SampleCopy writes;
  writes.build("UPDATE mof SET auditor='OM' WHERE Class='ZoneDatabase' AND Property='Defined';", "");
  // Passes true because the subject is the sample's own findings, which the default filter would
  // hide. Index 1 is the Role3 line; with the auditor's line gone it must be the sole one left,
  // word for word.
  EXPECT_EQ(writes.lint(true), std::vector<std::string>{kSampleFindings[1]});
  SampleCopy elevated;
  // ROWID 74 is the first of the zone-list rows, 74-80. The sample's auditor finding does not list
  // it, so its appearance there can come only from this change.
  elevated.build("UPDATE cli SET RBAC_Privileged_Mode='Y' WHERE rowid=74;", "");
  std::vector<std::string> lines = elevated.lint(true);
  // Two lines are expected again, but the auditor's text has changed, so it is searched for parts
  // and not compared with kSampleFindings. The assertion stops the test before lines[0] could be
  // read from an empty vector.
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("role \"auditor\""), std::string::npos) << lines[0];
  // The list is in ascending order, so 74 falls between 43-44 and 151. The comma after it shows
  // that it stands alone and has not become the start of a range.
  EXPECT_NE(lines[0].find("ROWIDs 40, 43-44, 74,"), std::string::npos) << lines[0];
}

// The ROWIDs and the column of a finding, which the printed line does not show in full.
TEST(LintFindingTest, CarriesRowidsColumnAndValue) {
  SampleCopy copy;
  // Row 12 is the last of the selftest-report rows, 8-12. Renaming it to selftest-run puts it
  // apart from that command's rows 1-7, with rows 8-11 in between. The second statement misspells
  // a rule name in row 14, so one finding concerns several rows and the other a single cell.
  copy.build(
      "UPDATE cli SET Command_Name='selftest-run', Option='--report-last' WHERE rowid=12;"
      "UPDATE cli SET CONTEXT_Type='vf_context' WHERE rowid=14;",
      "");
  std::string error;
  auto sdb = DatabaseFile::open(copy.static_path(), &error);
  auto ddb = DatabaseFile::open(copy.dynamic_path(), &error);
  auto groups = Groups::from_file(RBAC_SAMPLE_DIR "/group", &error);
  ASSERT_TRUE(sdb && ddb && groups) << error;
  std::vector<Finding> found = rbac_tool::lint(*sdb, *ddb, *groups);
  // Removes the sample's own findings by kind, as there are no printed lines here to compare.
  // Neither damage is of this kind, so exactly the two findings made above remain.
  std::erase_if(found, [](const Finding &f) { return f.kind == rbac_tool::LintKind::kReadOnlyElevation; });
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].kind, rbac_tool::LintKind::kCommandSplit);
  // The finding is pinned to 12, the row that stands away from its command, while rowids lists the
  // whole group, including rows 1-7 that are in their place.
  EXPECT_EQ(found[0].rowid, 12);
  EXPECT_EQ(found[0].rowids, (std::vector<int64_t>{1, 2, 3, 4, 5, 6, 7, 12}));
  // A split command is a matter of where rows stand and not of what one cell holds, so the finding
  // names no column and carries no value.
  EXPECT_EQ(found[0].column, "");
  EXPECT_FALSE(found[0].has_value);
  EXPECT_EQ(found[1].kind, rbac_tool::LintKind::kContextName);
  EXPECT_EQ(found[1].rowids, (std::vector<int64_t>{14}));
  EXPECT_EQ(found[1].column, "CONTEXT_Type");
  // With a cell at fault the finding carries the column and the stored text as written, in lower
  // case, and not the spelling that the message suggests.
  EXPECT_TRUE(found[1].has_value);
  EXPECT_EQ(found[1].value, "vf_context");
}

// A group file stands in for the system's group database; a malformed one is refused.
TEST(LintGroupsTest, GroupFileLookupsAndErrors) {
  std::string error;
  auto groups = Groups::from_file(RBAC_SAMPLE_DIR "/group", &error);
  ASSERT_TRUE(groups) << error;
  EXPECT_EQ(gid_of(groups->by_name("fabadmin")), 600);
  // by_name compares case exactly, while by_name_nocase, on the next line, finds the group and
  // returns it with the file's own spelling, "fabadmin", not the one asked for.
  EXPECT_FALSE(groups->by_name("FabAdmin"));
  EXPECT_EQ(name_of(groups->by_name_nocase("FabAdmin")), "fabadmin");
  EXPECT_EQ(name_of(groups->by_gid(701)), "netops");
  // Role ids are 700 plus the number in the column name, so Role9 means 709. That this id is
  // absent from the sample group file is what lets the udrole_role_no_group case expect a finding
  // for Role9.
  EXPECT_FALSE(groups->by_gid(709));

  char path[] = "/tmp/rbac-group-XXXXXX";
  // mkstemp replaces the X characters in path and creates the file, so path holds the real name
  // for the expected error text and for unlink.
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The first line is well formed and the second is not, so the reader has to get past a good line
  // and report number 2, counting from 1.
  const char bad[] = "root:x:0:\nbroken line\n";
  // sizeof counts the terminating null of the literal: 23 bytes in the array, 22 written. Writing
  // it too would add a stray character after the last line break.
  ASSERT_EQ(write(fd, bad, sizeof bad - 1), static_cast<ssize_t>(sizeof bad - 1));
  close(fd);
  EXPECT_FALSE(Groups::from_file(path, &error));
  // The message starts with the path and line number, so the expected text has to be built from
  // the name mkstemp chose.
  EXPECT_EQ(error, std::string(path) + ":2: not a group line (NAME:PASSWORD:GID:MEMBERS)");
  unlink(path);
  // A file that cannot be read gets its own message, without a line number, so it can be told from
  // a malformed one.
  EXPECT_FALSE(Groups::from_file("/nonexistent/group", &error));
  EXPECT_EQ(error, "cannot read the group file /nonexistent/group");
}

// The system's group database (nss_wrapper with tests/support/group in every test process).
TEST(LintGroupsTest, SystemGroupDatabase) {
  Groups groups = Groups::system();
  EXPECT_EQ(gid_of(groups.by_name("fabadmin")), 600);
  EXPECT_FALSE(groups.by_name("FABADMIN"));
  EXPECT_EQ(gid_of(groups.by_name_nocase("FABADMIN")), 600);
  // The same id is "netops" in the sample's group file, so the answer "udr_first" shows that the
  // lookup went to the system's database and not to that file.
  EXPECT_EQ(name_of(groups.by_gid(701)), "udr_first");
  EXPECT_FALSE(groups.by_name_nocase("no_such_role"));
}

// Databases are opened read-only: a missing file is an error, never a new empty database.
TEST(LintDatabaseTest, MissingOrForeignFilesAreErrors) {
  std::string error;
  EXPECT_EQ(DatabaseFile::open("/nonexistent/db", &error), nullptr);
  // The part after the colon is SQLite's own text for a file it cannot open; the part before it
  // names the path.
  EXPECT_EQ(error, "cannot open /nonexistent/db: unable to open database file");
  struct stat st;
  // stat has to fail, which shows that the attempt to open left no file behind at that path.
  EXPECT_NE(stat("/nonexistent/db", &st), 0);

  char path[] = "/tmp/rbac-notdb-XXXXXX";
  int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  // The bytes must be something other than an SQLite header. An empty file would not do, because
  // SQLite accepts a file of zero length as a database without tables.
  std::string junk(4096, 'x');
  ASSERT_EQ(write(fd, junk.data(), junk.size()), static_cast<ssize_t>(junk.size()));
  close(fd);
  // SQLite does not read a file's header until it is first used, so for this to fail at open,
  // DatabaseFile::open has to read from the file and not merely obtain a handle.
  EXPECT_EQ(DatabaseFile::open(path, &error), nullptr);
  EXPECT_EQ(error, std::string(path) + ": file is not a database");
  unlink(path);
}

// The sample keeps its promises: every rule name and every functional area is in use, and the
// user-defined role columns match groups 701 and up.
TEST(LintSampleTest, SampleUsesEveryNameAndArea) {
  SampleCopy copy;
  copy.build("", "");
  std::string error;
  auto sdb = DatabaseFile::open(copy.static_path(), &error);
  auto ddb = DatabaseFile::open(copy.dynamic_path(), &error);
  // No group file is loaded, since this test reads the tables themselves and does not run lint.
  ASSERT_TRUE(sdb && ddb) << error;
  rbac_tool::TableData cli, snmp, udrole;
  ASSERT_TRUE(sdb->load("cli", &cli, &error)) << error;
  ASSERT_TRUE(sdb->load("snmp", &snmp, &error)) << error;
  ASSERT_TRUE(ddb->load("udrole", &udrole, &error)) << error;
  // Adds the distinct values of one column to a set, so several columns can be pooled into the
  // same set.
  auto used = [](const rbac_tool::TableData &t, const char *column, std::set<std::string> *out) {
    int col = t.column(column);
    // A missing column makes the assertion leave the lambda and not the test: the failure is
    // recorded, the set stays as it was, and the checks below still run.
    ASSERT_GE(col, 0) << column;
    // A cell can be null, and the dereference relies on the sample declaring these columns NOT
    // NULL. That is also why the null_text case must rebuild its table before it can store a NULL.
    for (const auto &row : t.rows) out->insert(*row.cells[col]);
  };
  std::set<std::string> ad, vf, ctx, areas;
  // The three columns with admin-domain rules share one set, so a rule counts as used if it occurs
  // in cli, in snmp's AD_Type or in its ADWrite_Type. Switch rules are collected from cli alone.
  used(cli, "AD_Type", &ad);
  used(snmp, "AD_Type", &ad);
  used(snmp, "ADWrite_Type", &ad);
  used(cli, "VF_Type", &vf);
  used(cli, "CONTEXT_Type", &ctx);
  used(snmp, "CONTEXT_Type", &ctx);
  used(cli, "Functional_Area", &areas);
  // These loops check one direction, that each known name occurs in the sample. The other
  // direction, a value in the sample that is no known name, would surface as an additional finding
  // in SampleFindsOnlyItsReadOnlyElevations.
  for (const char *name : rbac_tool::names::ad_rules()) EXPECT_TRUE(ad.count(name)) << name;
  for (const char *name : rbac_tool::names::switch_rules()) EXPECT_TRUE(vf.count(name)) << name;
  for (const char *name : rbac_tool::names::context_rules()) EXPECT_TRUE(ctx.count(name)) << name;
  // Areas are compared without regard to case, in line with lint: in the area_name case
  // "DIAGNOSTICS" on row 22 draws no finding. Both sides are lowered, so the spelling in the names
  // list does not matter either.
  std::set<std::string> lowered;
  for (const std::string &a : areas) {
    std::string l;
    // tolower is undefined for negative values other than EOF, and plain char may be signed, hence
    // the step through unsigned char.
    for (char c : a) l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lowered.insert(l);
  }
  for (const char *name : rbac_tool::names::areas()) {
    std::string l;
    for (const char *p = name; *p; ++p) l += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
    EXPECT_TRUE(lowered.count(l)) << name;
  }
  // Skips the four leading columns Class_Name, Class, Property and Class_ID; what follows are the
  // role columns. The comparison includes their order, and by the rule of 700 plus the number they
  // stand for ids 701, 702 and 703.
  EXPECT_EQ(std::vector<std::string>(udrole.columns.begin() + 4, udrole.columns.end()),
            (std::vector<std::string>{"Role1", "Role2", "Role3"}));
}

}  // namespace

// The help walk: whole walks for each kind of caller against the expected command lists, and the
// rules one at a time (hidden rows, areas, the end of a walk, the skip over a command's later
// rows, privilege), the cursor's ownership, and the failure results.
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <string>
#include <vector>

#include "fixture.h"
#include "introspect/introspect.h"
#include "statement_log.h"

namespace {

using rbac_test::case_name;

// cli and mof (no snmp): the rows of cli name the columns the walk's rules read, the texts it
// hands back are the defaults.
rbac_test::Schema static_schema() {
  return rbac_test::Schema::static_db()
      .roles("mof", {"Root", "fabadmin", "basicuser"})
      .column_default("cli", "Help", "help")
      .column_default("cli", "Standby_Available", "Yes")
      .column_default("cli", "Platform_Type", "all")
      .column_default("cli", "Version", "1.0")
      .column_default("cli", "Analytics_Mode_Available", "A");
}
const std::string kCliTable = static_schema().sql("cli");

std::string cli(const std::string &rows) {
  return kCliTable +
         static_schema().insert(
             "cli", {"rowid", "Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                     "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Hidden", "Functional_Area"}) +
         rows + ";";
}

// One `mof` and one `udrole` row for each class the fixtures use; cells per role.
const std::string kMof =
    static_schema().sql("mof") + static_schema().insert("mof") +
    " ('Zone','','OM','OM','O'), ('Zone','members','OM','OM','N'), ('Port','','OM','OM','O'),"
    " ('Policy','','OM','OM','OM'), ('Diag','','OM','O','O'), ('Firm','','OM','O',NULL),"
    " ('NullCell','','OM',NULL,NULL), ('Bob''s','','OM','OM','OM');";
// Role1: udr_first (701); Role5: remotedomain_lab (705).
const std::string kUdrole =
    rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role5"}).sql() +
    rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role5"}).insert("udrole") +
    " ('z','Zone','',1,'O','OM'), ('z','Zone','members',2,'OM','I'), ('p','Policy','',3,'OM','OM'),"
    " ('d','Diag','',4,'O','I'), ('f','Firm','',5,'I','O'), ('g','Ghost','',6,'O','O'),"
    " ('n','NullCell','',7,NULL,NULL), ('b','Bob''s','',8,'OM','OM'), ('q','Port','x',9,'OM','OM');";

// rowid, command, option, class, property, requested, privileged, remote-domain, hidden, area
const std::string kWalk =
    cli("(1, 'zoneshow',   '',        'Zone',  '',        'O',  'N', 'Allowed',    'N', 'Zoning'),"
        "(2, 'zoneshow',   '--alias', 'Zone',  '',        'O',  'N', 'Allowed',    'N', 'Zoning'),"
        "(3, 'zonecreate', '',        'Zone',  'members', 'M',  'Y', 'Disallowed', 'N', 'Zoning'),"
        "(4, 'portdisable','',        'Port',  '',        'M',  'N', 'NA',         'N', 'PortConfig'),"
        "(5, 'secpolicy',  '',        'Policy','',        'OM', 'Y', 'A',          'Y', 'Security'),"
        "(6, 'diagshow',   '',        'Diag',  '',        'O',  'N', 'no',         'y', 'diagnostics'),"
        "(7, 'nobody',     '',        'Zone',  '',        'N',  'N', 'A',          'N', 'Zoning'),"
        "(8, 'fwshow',     '',        'Firm',  '',        'O',  'N', 'xAx',        'N', 'FIRMWARE'),"
        "(9, 'orphan',     '',        'Ghost', '',        'O',  'N', 'A',          'N', 'Zoning'),"
        "(10,'lastcmd',    '',        'Zone',  '',        'O',  'N', 'A',          'N', 'Zoning'),"
        "(12,'aftergap',   '',        'Zone',  '',        'O',  'N', 'A',          'N', 'Zoning')");

class HelpTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_fixture(kWalk);
  }
  void TearDown() override {
    rbac_cli_free_help(&cursor_);
    RbacTest::TearDown();
  }
  void write_fixture(const std::string &cli_sql) {
    write_static(cli_sql + kMof);
    write_dynamic(kUdrole);
  }
  // Walks from position 0 to the end, freeing the cursor after each command as the shell does:
  // "command[ option]@position" for each command handed back.
  std::vector<std::string> walk(unsigned area = 0) {
    std::vector<std::string> seen;
    int pos = 0;
    for (int guard = 0; guard < 50; ++guard) {
      int rc = rbac_cli_next_help_get(&cursor_, &pos, area);
      EXPECT_EQ(rc, 0) << "after " << seen.size() << " commands";
      if (rc != 0 || cursor_.command_name == nullptr) break;
      std::string entry = cursor_.command_name;
      if (cursor_.option != nullptr && cursor_.option[0] != '\0') entry += std::string(" ") + cursor_.option;
      seen.push_back(entry + "@" + std::to_string(pos));
      rbac_cli_free_help(&cursor_);
    }
    EXPECT_EQ(cursor_.command_name, nullptr) << "the call after the last command hands nothing back";
    return seen;
  }
  rbac_cli_help_t cursor_{};
};

// ---- Whole walks ---------------------------------------------------------------------------------

struct WalkCase {
  const char *name;
  const char *role;
  std::vector<std::string> want;
  std::size_t elevations;
};

const WalkCase kWalks[] = {
    // Built-in: hidden 5 and "N" request 7 left out, "y" does not hide 6, the `cli` row 9 without a
    // `mof` row ends the walk.
    {"built_in_om_role",
     "fabadmin",
     {"zoneshow@2", "zonecreate@3", "portdisable@4", "diagshow@6", "fwshow@8"},
     1},
    // Cell "O" admits no "M" request, "N" and NULL cells admit nothing.
    {"built_in_o_role", "basicuser", {"zoneshow@2", "diagshow@6"}, 0},
    // Remote domain: an "A" anywhere in Remote_Domain_Execution, whatever the row requests.
    {"remote_domain", "remotedomain", {"zoneshow@2", "portdisable@4", "nobody@7", "fwshow@8"}, 0},
    {"remote_domain_prefix", "remotedomain-east", {"zoneshow@2", "portdisable@4", "nobody@7", "fwshow@8"}, 0},
    // User-defined: `cli` alone, so the row without a `mof` row is seen; Port has no `udrole` row
    // for its property and is passed over; the walk ends at the gap after 10.
    {"user_defined", "udr_first", {"zoneshow@2", "zonecreate@3", "diagshow@6", "orphan@9", "lastcmd@10"}, 1},
    // Beginning with "remotedomain" but with a group above 700: a user-defined role (Role5).
    {"remote_domain_name_with_user_defined_group",
     "remotedomain_lab",
     {"zoneshow@2", "fwshow@8", "orphan@9", "lastcmd@10"},
     0},
};

class WholeWalk : public HelpTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(WholeWalk, HandsBackExactlyTheCommandsTheRoleMayRun) {
  const WalkCase &c = GetParam();
  set_role(c.role);
  EXPECT_EQ(walk(), c.want);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), c.elevations);
}

INSTANTIATE_TEST_SUITE_P(Roles, WholeWalk, ::testing::ValuesIn(kWalks), case_name<WalkCase>);

// ---- Functional areas ---------------------------------------------------------------------------

const std::string kAreas =
    cli("(1, 'mon1', '', 'Zone', '', 'O', 'N', 'A', 'N', 'Monitoring'),"
        "(2, 'mon2', '', 'Zone', '', 'O', 'N', 'A', 'N', 'MONITORING'),"
        "(3, 'log1', '', 'Zone', '', 'O', 'N', 'A', 'N', 'Logging'),"
        "(4, 'mon3', '', 'Zone', '', 'O', 'N', 'A', 'N', 'monitoring'),"
        "(5, 'none', '', 'Zone', '', 'O', 'N', 'A', 'N', NULL),"
        "(6, 'acct', '', 'Zone', '', 'O', 'N', 'A', 'N', 'accounts'),"
        "(7, 'na',   '', 'Zone', '', 'O', 'N', 'A', 'N', 'N/A')");

struct AreaCase {
  const char *name;
  const char *role;
  unsigned area;
  std::vector<std::string> want;
};

const AreaCase kAreaCases[] = {
    {"index_0_every_area",
     "fabadmin",
     0,
     {"mon1@1", "mon2@2", "log1@3", "mon3@4", "none@5", "acct@6", "na@7"}},
    {"index_9_ignores_case", "fabadmin", 9, {"mon1@1", "mon2@2", "mon3@4"}},
    {"index_8", "fabadmin", 8, {"log1@3"}},
    {"index_11_last_area", "fabadmin", 11, {"acct@6"}},
    {"index_1_no_rows", "fabadmin", 1, {}},
    {"remote_domain_index_9", "remotedomain", 9, {"mon1@1", "mon2@2", "mon3@4"}},
    {"user_defined_index_9", "udr_first", 9, {"mon1@1", "mon2@2", "mon3@4"}},
};

class AreaFilter : public HelpTest, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(AreaFilter, SelectsTheAreaByIndex) {
  const AreaCase &c = GetParam();
  write_fixture(kAreas);
  set_role(c.role);
  EXPECT_EQ(walk(c.area), c.want);
}

INSTANTIATE_TEST_SUITE_P(Areas, AreaFilter, ::testing::ValuesIn(kAreaCases), case_name<AreaCase>);

TEST_F(HelpTest, AreaIndexAboveElevenIsRefused) {
  set_role("fabadmin");
  int pos = 0;
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 12), RBAC_EINVAL);
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, static_cast<unsigned>(-1)), RBAC_EINVAL);
  EXPECT_EQ(rbac_udrole_get_help("Role1", &cursor_, &pos, 12), RBAC_EINVAL);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(kestos_sim::count("geps_role"), 0u);
}

// ---- The skip over a command's later rows and the end of a walk ----------------------------------

struct RuleCase {
  const char *name;
  std::string cli;
  const char *role;
  std::vector<std::string> want;
};

const RuleCase kRules[] = {
    // Three option rows, the first hidden: handed back once, from the second, and the next call
    // starts after the third.
    {"hidden_first_option_built_in",
     cli("(1,'cfgshow','','Zone','','O','N','A','Y','Zoning'), "
         "(2,'cfgshow','--a','Zone','','O','N','A','N','Zoning'),"
         "(3,'cfgshow','--b','Zone','','O','N','A','N','Zoning'), "
         "(4,'next','','Zone','','O','N','A','N','Zoning')"),
     "fabadmin",
     {"cfgshow --a@3", "next@4"}},
    {"hidden_first_option_user_defined",
     cli("(1,'cfgshow','','Zone','','O','N','A','Y','Zoning'), "
         "(2,'cfgshow','--a','Zone','','O','N','A','N','Zoning'),"
         "(3,'cfgshow','--b','Zone','','O','N','A','N','Zoning'), "
         "(4,'next','','Zone','','O','N','A','N','Zoning')"),
     "udr_first",
     {"cfgshow --a@3", "next@4"}},
    // Options on different classes: the built-in skip counts every later row of the command with a
    // `mof` row, the user-defined skip only those of the same class and property.
    {"options_on_two_classes_built_in",
     cli("(1,'multi','','Zone','','O','N','A','N','Zoning'), "
         "(2,'multi','--p','Policy','','O','N','A','N','Zoning')"),
     "fabadmin",
     {"multi@2"}},
    {"options_on_two_classes_user_defined",
     cli("(1,'multi','','Zone','','O','N','A','N','Zoning'), "
         "(2,'multi','--p','Policy','','O','N','A','N','Zoning')"),
     "udr_first",
     {"multi@1", "multi --p@2"}},
    // A command and a class whose names hold a quote: counted, not handed back twice, the walk goes on.
    {"quote_in_names_built_in",
     cli("(1,'it''s','','Bob''s','','O','N','A','N','Zoning'), "
         "(2,'it''s','--x','Bob''s','','O','N','A','N','Zoning'),"
         "(3,'next','','Zone','','O','N','A','N','Zoning')"),
     "fabadmin",
     {"it's@2", "next@3"}},
    {"quote_in_names_user_defined",
     cli("(1,'it''s','','Bob''s','','O','N','A','N','Zoning'), "
         "(2,'it''s','--x','Bob''s','','O','N','A','N','Zoning'),"
         "(3,'next','','Zone','','O','N','A','N','Zoning')"),
     "udr_first",
     {"it's@2", "next@3"}},
    {"quote_in_names_remote_domain",
     cli("(1,'it''s','','Bob''s','','O','N','A','N','Zoning'), "
         "(2,'it''s','--x','Bob''s','','O','N','A','N','Zoning'),"
         "(3,'next','','Zone','','O','N','A','N','Zoning')"),
     "remotedomain",
     {"it's@2", "next@3"}},
    // A gap in the ROWIDs ends every walk.
    {"rowid_gap_built_in",
     cli("(1,'one','','Zone','','O','N','A','N','Zoning'), "
         "(3,'three','','Zone','','O','N','A','N','Zoning')"),
     "fabadmin",
     {"one@1"}},
    {"rowid_gap_user_defined",
     cli("(1,'one','','Zone','','O','N','A','N','Zoning'), "
         "(3,'three','','Zone','','O','N','A','N','Zoning')"),
     "udr_first",
     {"one@1"}},
    // A `cli` row without a `mof` row ends the built-in and remote-domain walks only.
    {"no_mof_row_ends_remote_domain_walk",
     cli("(1,'one','','Ghost','','O','N','A','N','Zoning'), (2,'two','','Zone','','O','N','A','N','Zoning')"),
     "remotedomain",
     {}},
    {"no_mof_row_does_not_end_user_defined_walk",
     cli("(1,'one','','Ghost','','O','N','A','N','Zoning'), (2,'two','','Zone','','O','N','A','N','Zoning')"),
     "udr_first",
     {"one@1", "two@2"}},
    // Empty tables.
    {"empty_cli_built_in",
     cli("(1,'x','','Zone','','O','N','A','N','Zoning')") + "DELETE FROM cli;",
     "fabadmin",
     {}},
    {"empty_cli_user_defined",
     cli("(1,'x','','Zone','','O','N','A','N','Zoning')") + "DELETE FROM cli;",
     "udr_first",
     {}},
    // A NULL in a tested column reads as the empty text: the walk goes on and shows no row that the
    // role's cell does not admit.
    {"nulls_built_in",
     cli("(1,'n_hidden','','Zone','','O','N','A',NULL,'Zoning'), "
         "(2,'n_req','','Zone','',NULL,'N','A','N','Zoning'),"
         "(3,'n_cell','','NullCell','','O','N','A','N','Zoning'), "
         "(4,'n_remote','','Zone','','O','N',NULL,'N','Zoning'),"
         "(5,'n_area','','Zone','','O','N','A','N',NULL), "
         "(6,'n_priv','','Zone','','O',NULL,'A','N','Zoning'),"
         "(7,'empty_req','','Zone','','','N','A','N','Zoning'), "
         "(8,'last','','Zone','','O','N','A','N','Zoning')"),
     "fabadmin",
     {"n_hidden@1", "n_remote@4", "n_area@5", "n_priv@6", "last@8"}},
    {"nulls_remote_domain",
     cli("(1,'n_hidden','','Zone','','O','N','A',NULL,'Zoning'), "
         "(2,'n_req','','Zone','',NULL,'N','A','N','Zoning'),"
         "(3,'n_cell','','NullCell','','O','N','A','N','Zoning'), "
         "(4,'n_remote','','Zone','','O','N',NULL,'N','Zoning'),"
         "(5,'n_area','','Zone','','O','N','A','N',NULL), "
         "(6,'n_priv','','Zone','','O',NULL,'A','N','Zoning'),"
         "(7,'empty_req','','Zone','','','N','A','N','Zoning'), "
         "(8,'last','','Zone','','O','N','A','N','Zoning')"),
     "remotedomain",
     {"n_hidden@1", "n_req@2", "n_cell@3", "n_area@5", "n_priv@6", "empty_req@7", "last@8"}},
    {"nulls_user_defined",
     cli("(1,'n_hidden','','Zone','','O','N','A',NULL,'Zoning'), "
         "(2,'n_req','','Zone','',NULL,'N','A','N','Zoning'),"
         "(3,'n_cell','','NullCell','','O','N','A','N','Zoning'), "
         "(4,'n_remote','','Zone','','O','N',NULL,'N','Zoning'),"
         "(5,'n_area','','Zone','','O','N','A','N',NULL), "
         "(6,'n_priv','','Zone','','O',NULL,'A','N','Zoning'),"
         "(7,'empty_req','','Zone','','','N','A','N','Zoning'), "
         "(8,'last','','Zone','','O','N','A','N','Zoning'),"
         "(9,'n_class','',NULL,'','O','N','A','N','Zoning'), "
         "(10,'end','','Zone','','O','N','A','N','Zoning')"),
     "udr_first",
     {"n_hidden@1", "n_remote@4", "n_area@5", "n_priv@6", "last@8", "end@10"}},
};

class WalkRules : public HelpTest, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(WalkRules, HandBackTheExpectedCommands) {
  const RuleCase &c = GetParam();
  write_fixture(c.cli);
  set_role(c.role);
  EXPECT_EQ(walk(), c.want);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
}

INSTANTIATE_TEST_SUITE_P(Rules, WalkRules, ::testing::ValuesIn(kRules), case_name<RuleCase>);

TEST_F(HelpTest, NullAreaIsOutsideEverySelectedArea) {
  write_fixture(
      cli("(1,'n_area','','Zone','','O','N','A','N',NULL), (2,'z','','Zone','','O','N','A','N','zoning')"));
  set_role("fabadmin");
  EXPECT_EQ(walk(2), std::vector<std::string>{"z@2"});
}

// ---- Any position ------------------------------------------------------------------------------

// One call from each position, including positions inside a command's rows that no call hands
// back: "command[ option]@position after", or "end@position" when the walk is over.
TEST_F(HelpTest, EveryStartingPositionGivesTheCommandThatFollowsIt) {
  set_role("fabadmin");
  const std::vector<std::pair<int, std::string>> want = {
      {-1, "end@-1"},      {0, "zoneshow@2"},    {1, "zoneshow --alias@2"},
      {2, "zonecreate@3"}, {3, "portdisable@4"}, {4, "diagshow@6"},
      {5, "diagshow@6"},   {6, "fwshow@8"},      {7, "fwshow@8"},
      {8, "end@8"},        {9, "lastcmd@10"},    {10, "end@10"},
      {11, "aftergap@12"}, {12, "end@12"},       {INT_MAX - 1, "end@2147483646"},
  };
  for (const auto &[start, expected] : want) {
    int pos = start;
    ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0) << start;
    std::string got = cursor_.command_name != nullptr ? cursor_.command_name : "end";
    if (cursor_.option != nullptr && cursor_.option[0] != '\0') got += std::string(" ") + cursor_.option;
    EXPECT_EQ(got + "@" + std::to_string(pos), expected) << "from position " << start;
    rbac_cli_free_help(&cursor_);
  }
}

// The walk keeps nothing between calls: a change made by another connection between two calls
// is what the next call reads.
TEST_F(HelpTest, AChangeBetweenCallsIsSeenByTheNextCall) {
  set_role("fabadmin");
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_STREQ(cursor_.command_name, "zoneshow");
  rbac_cli_free_help(&cursor_);
  sqlite3 *other = nullptr;
  ASSERT_EQ(sqlite3_open(db::paths::kStaticDb, &other), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(other,
                   "UPDATE cli SET Hidden='Y' WHERE rowid=3; UPDATE mof SET fabadmin='O' WHERE Class='Port';",
                   nullptr, nullptr, nullptr),
      SQLITE_OK)
      << "no read of the walk is still open";
  sqlite3_close(other);
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_STREQ(cursor_.command_name, "diagshow") << "zonecreate is hidden now, portdisable no longer granted";
  EXPECT_EQ(pos, 6);
}

// ---- Statements -----------------------------------------------------------------------------------

TEST_F(HelpTest, BuiltInWalkStatements) {
  write_fixture(
      cli("(1,'it''s','','Zone','','O','N','A','Y','Zoning'), "
          "(2,'it''s','--a','Zone','','O','N','A','N','Zoning')"));
  set_role("fabadmin");
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_EQ(
      log.texts(),
      (std::vector<std::string>{
          "SELECT Command_Name,Option,Requested_Access_Mode,fabadmin,Help,Standby_Available,Platform_Type,"
          "Hidden,Version,Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode,cli.ROWID,"
          "min(mof.ROWID) IS NOT NULL FROM cli LEFT JOIN mof ON MOF_Class=Class AND MOF_Property=Property "
          "WHERE cli.ROWID>0 GROUP BY cli.ROWID ORDER BY cli.ROWID",
          "SELECT COUNT(*) FROM cli,mof WHERE MOF_Class=Class AND MOF_Property=Property AND "
          "cli.ROWID>2 AND Command_Name='it''s'"}))
      << "one ordered pass over the rows, then the count of the command's later rows";
}

TEST_F(HelpTest, RemoteDomainWalkStatement) {
  set_role("remotedomain");
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  ASSERT_FALSE(log.texts().empty());
  EXPECT_EQ(
      log.texts()[0],
      "SELECT Command_Name,Option,Requested_Access_Mode,Remote_Domain_Execution,Help,Standby_Available,"
      "Platform_Type,Hidden,Version,Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode,cli.ROWID,"
      "min(mof.ROWID) IS NOT NULL FROM cli LEFT JOIN mof ON MOF_Class=Class AND MOF_Property=Property WHERE "
      "cli.ROWID>0 GROUP BY cli.ROWID ORDER BY cli.ROWID");
}

TEST_F(HelpTest, UserDefinedWalkStatements) {
  write_fixture(
      cli("(1,'it''s','','Bob''s','','O','N','A','Y','Zoning'), "
          "(2,'it''s','--a','Bob''s','','O','N','A','N','Zoning')"));
  set_role("udr_first");
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rbac_get_db(), nullptr);
  rbac_test::StatementLog static_log(rec->db), dynamic_log(rec->dyn_db);
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_EQ(
      static_log.texts(),
      (std::vector<std::string>{
          "SELECT Command_Name,Option,Requested_Access_Mode,Help,Standby_Available,Platform_Type,Hidden, "
          "Version,Functional_Area,MOF_Class,MOF_Property,Analytics_Mode_Available,RBAC_Privileged_Mode,"
          "cli.ROWID FROM cli WHERE cli.ROWID>0 ORDER BY cli.ROWID",
          "SELECT COUNT(*) FROM cli WHERE MOF_Class='Bob''s' AND MOF_Property='' AND "
          "cli.ROWID>2 AND Command_Name='it''s'"}));
  EXPECT_EQ(dynamic_log.texts(),
            (std::vector<std::string>{"SELECT Role1 from udrole where Class='Bob''s' and Property='';",
                                      "SELECT Role1 from udrole where Class='Bob''s' and Property='';"}));
}

// ---- The cursor ------------------------------------------------------------------------------------

const std::string kTexts =
    kCliTable +
    static_schema().insert(
        "cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Hidden", "Functional_Area", "Help",
                "Standby_Available", "Platform_Type", "Version", "Analytics_Mode_Available"}) +
    "('zoneshow','--verbose','Zone','','O','N','A','N','Zoning','Shows zones','No',"
    "'director','9.2','X');";

TEST_F(HelpTest, CursorTextsComeFromTheRowForEveryKindOfCaller) {
  write_fixture(kTexts);
  for (const char *role : {"fabadmin", "remotedomain", "udr_first"}) {
    set_role(role);
    int pos = 0;
    ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0) << role;
    ASSERT_NE(cursor_.command_name, nullptr) << role;
    EXPECT_STREQ(cursor_.command_name, "zoneshow") << role;
    EXPECT_STREQ(cursor_.option, "--verbose") << role;
    EXPECT_STREQ(cursor_.help, "Shows zones") << role;
    EXPECT_STREQ(cursor_.standby_available, "No") << role;
    EXPECT_STREQ(cursor_.platform_type, "director") << role;
    EXPECT_STREQ(cursor_.version, "9.2") << role;
    EXPECT_STREQ(cursor_.analytics_mode_available, "X") << role;
    EXPECT_STREQ(cursor_.privileged_mode, "N") << role;
    EXPECT_NE(cursor_.table, nullptr);
    EXPECT_EQ(pos, 1);
    rbac_cli_free_help(&cursor_);
  }
}

TEST_F(HelpTest, CursorNotFreedBetweenCallsHoldsOnlyTheLatestCommand) {
  set_role("fabadmin");
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_STREQ(cursor_.command_name, "zoneshow");
  // The next command replaces the table; the sanitizer build sees any leak of the first one.
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_STREQ(cursor_.command_name, "zonecreate");
  for (int i = 0; i < 3; ++i) ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_STREQ(cursor_.command_name, "fwshow");
  EXPECT_EQ(pos, 8);
  char **table = cursor_.table;
  // The end of the walk leaves the cursor as it was: its texts still readable.
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_EQ(cursor_.table, table);
  EXPECT_STREQ(cursor_.command_name, "fwshow");
  EXPECT_STREQ(cursor_.option, "");
  EXPECT_EQ(pos, 8);
}

TEST_F(HelpTest, FreeHelpTwiceAndOnNull) {
  set_role("fabadmin");
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  ASSERT_NE(cursor_.table, nullptr);
  rbac_cli_free_help(&cursor_);
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(cursor_.command_name, nullptr);
  EXPECT_EQ(cursor_.option, nullptr);
  EXPECT_EQ(cursor_.standby_available, nullptr);
  EXPECT_EQ(cursor_.platform_type, nullptr);
  EXPECT_EQ(cursor_.version, nullptr);
  EXPECT_EQ(cursor_.help, nullptr);
  EXPECT_EQ(cursor_.analytics_mode_available, nullptr);
  EXPECT_EQ(cursor_.privileged_mode, nullptr);
  rbac_cli_free_help(&cursor_);  // a double free would stop the sanitizer build here
  rbac_cli_free_help(nullptr);
}

// ---- Privilege -------------------------------------------------------------------------------------

const std::string kPrivileged = cli(
    "(1,'p_yes','','Zone','','O','Y','A','N','Zoning'), (2,'p_lower','','Zone','','O','y','A','N','Zoning'),"
    "(3,'p_no','','Zone','','O','N','A','N','Zoning'), "
    "(4,'p_yes_long','','Zone','','O','Yes','A','N','Zoning')");

class PrivilegeTest : public HelpTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(PrivilegeTest, OnlyCommandsMarkedYElevateAndTheEndDoesNot) {
  write_fixture(kPrivileged);
  set_role(GetParam());
  int pos = 0;
  std::vector<std::size_t> after;
  for (int i = 0; i < 5; ++i) {
    ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
    after.push_back(kestos_sim::count("zorv_setuid"));
    // The cursor is kept: after the last command it still says "Yes", and the end must not elevate.
  }
  EXPECT_STREQ(cursor_.command_name, "p_yes_long");
  EXPECT_EQ(after, (std::vector<std::size_t>{1, 1, 1, 2, 2}));
  for (const kestos_sim::Call &c : kestos_sim::calls())
    if (c.fn == "zorv_setuid") {
      EXPECT_EQ(c.args, std::vector<std::string>{"0"});
    }
}

INSTANTIATE_TEST_SUITE_P(Callers, PrivilegeTest, ::testing::Values("fabadmin", "remotedomain", "udr_first"));

TEST_F(HelpTest, UserDefinedElevationComesAfterTheLocksAreReleased) {
  write_fixture(kPrivileged);
  set_role("udr_first");
  int pos = 0;
  ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
  EXPECT_EQ(kestos_sim::call_names(),
            (std::vector<std::string>{"geps_role", "secAcctDbLock", "secAcctDbUnlock", "zorv_setuid"}));
  EXPECT_TRUE(rbac_test::lock_released());
}

TEST_F(HelpTest, ExemptUserIdsAreNotElevated) {
  write_fixture(kPrivileged);
  set_role("fabadmin");
  for (auto ids : {std::pair<uid_t, uid_t>{99, 0}, std::pair<uid_t, uid_t>{0, 99}}) {
    rbac_test::ScopedUids uids(ids.first, ids.second);
    int pos = 0;
    ASSERT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0);
    EXPECT_STREQ(cursor_.command_name, "p_yes");
  }
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
}

TEST_F(HelpTest, FailedElevationPrintsAndStillHandsTheCommandBack) {
  write_fixture(kPrivileged);
  set_role("fabadmin");
  kestos_sim::update([](kestos_sim::State &s) { s.setuid_result = 1; });
  int pos = 0;
  auto out = rbac_test::capture([&] { EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), 0); });
  EXPECT_EQ(out.out, "ERROR: UID change error:1: Command may face permission issues on proceeding further\n");
  EXPECT_STREQ(cursor_.command_name, "p_yes");
  EXPECT_EQ(pos, 1);
}

// ---- Failures ----------------------------------------------------------------------------------------

TEST_F(HelpTest, MissingArgumentsConnectionAndRole) {
  set_role("fabadmin");
  int pos = 0;
  EXPECT_EQ(rbac_cli_next_help_get(nullptr, &pos, 0), RBAC_EINVAL);
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, nullptr, 0), RBAC_EINVAL);
  set_role(nullptr);
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), RBAC_ENOROLE);
  set_role("");
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), RBAC_ENOROLE);
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(pos, 0);
}

TEST_F(HelpTest, NoConnectionRecord) {
  rbac_test::remove_file(db::paths::kStaticDb);
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  set_role("fabadmin");
  int pos = 0;
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), RBAC_ENOCONN);
  EXPECT_EQ(kestos_sim::count("geps_role"), 0u) << "the connection is checked before the role";
  // The user-defined walk asks for the record once the locks are held, and releases them.
  EXPECT_EQ(rbac_udrole_get_help("Role1", &cursor_, &pos, 0), RBAC_ENOCONN);
  EXPECT_EQ(kestos_sim::call_names().back(), "secAcctDbUnlock");
  EXPECT_TRUE(rbac_test::lock_released());
  rbac_close();
  rmdir(db::paths::kStaticDb);
}

TEST_F(HelpTest, UserDefinedWalkWithoutDynamicConnection) {
  rbac_test::remove_file(db::paths::kDynamicDb);
  ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);
  set_role("udr_first");
  int pos = 0;
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), RBAC_ENOCONN);
  EXPECT_EQ(kestos_sim::call_names().back(), "secAcctDbUnlock");
  EXPECT_TRUE(rbac_test::lock_released());
  rmdir(db::paths::kDynamicDb);
}

TEST_F(HelpTest, UserDefinedColumnMustBeAPlainIdentifier) {
  int pos = 0;
  for (const char *column : {"", "Role1;--", "Role1 FROM udrole --", "'OM'", "Role-1"})
    EXPECT_EQ(rbac_udrole_get_help(column, &cursor_, &pos, 0), RBAC_EINVAL) << column;
  EXPECT_EQ(rbac_udrole_get_help(nullptr, &cursor_, &pos, 0), RBAC_EINVAL);
  EXPECT_EQ(rbac_udrole_get_help("Role1", nullptr, &pos, 0), RBAC_EINVAL);
  EXPECT_EQ(rbac_udrole_get_help("Role1", &cursor_, nullptr, 0), RBAC_EINVAL);
  EXPECT_TRUE(kestos_sim::calls().empty()) << "refused before any lock";
}

TEST_F(HelpTest, UserDefinedWalkCalledDirectlyWithItsColumn) {
  std::vector<std::string> seen;
  int pos = 0;
  while (rbac_udrole_get_help("Role5", &cursor_, &pos, 0) == 0 && cursor_.command_name != nullptr) {
    seen.push_back(std::string(cursor_.command_name) + "@" + std::to_string(pos));
    rbac_cli_free_help(&cursor_);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"zoneshow@2", "fwshow@8", "orphan@9", "lastcmd@10"}));
  EXPECT_EQ(kestos_sim::count("geps_role"), 0u);
}

TEST_F(HelpTest, LocksNotTaken) {
  int pos = 0;
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  set_role("udr_first");
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), RBAC_ELOCK);
  EXPECT_EQ(kestos_sim::call_names(), (std::vector<std::string>{"geps_role", "secAcctDbLock"}));

  kestos_sim::reset();
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 6; });
  ASSERT_EQ(symlink("/nonexistent", db::paths::kLockFile), 0);
  EXPECT_EQ(rbac_udrole_get_help("Role1", &cursor_, &pos, 0), RBAC_ELOCK);
  EXPECT_EQ(kestos_sim::call_names(),
            (std::vector<std::string>{"secAcctDbLock", "do_assert", "secAcctDbUnlock"}));
  EXPECT_EQ(kestos_sim::calls().back(), (kestos_sim::Call{"secAcctDbUnlock", {"6"}}));
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(pos, 0);
}

TEST_F(HelpTest, UserDefinedStatementFailuresPassTheSqliteCodeOnAndReleaseTheLocks) {
  int pos = 0;
  // No column for the role in udrole: the cell statement fails.
  EXPECT_EQ(rbac_udrole_get_help("Role4", &cursor_, &pos, 0), SQLITE_ERROR);
  EXPECT_EQ(kestos_sim::call_names(), (std::vector<std::string>{"secAcctDbLock", "secAcctDbUnlock"}));
  EXPECT_TRUE(rbac_test::lock_released());
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(pos, 0);
  // No cli table: the row statement fails.
  rbac_close();
  write_static(kMof);
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_udrole_get_help("Role1", &cursor_, &pos, 0), SQLITE_ERROR);
  EXPECT_EQ(kestos_sim::call_names(), (std::vector<std::string>{"secAcctDbLock", "secAcctDbUnlock"}));
  EXPECT_EQ(pos, 0);
}

// A failed walk is never taken for a finished one: the row statement's code is passed on.
TEST_F(HelpTest, BuiltInRowThatCannotBeReadFailsTheCall) {
  int pos = 0;
  // No `mof` column for the role.
  set_role("switchadmin");
  EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), SQLITE_ERROR);
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(pos, 0);
  // A role name that is no plain identifier is never placed into the statement.
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  for (const char *role : {"'OM'", "fabadmin,Root", "Root FROM cli,mof --"}) {
    set_role(role);
    EXPECT_EQ(rbac_cli_next_help_get(&cursor_, &pos, 0), SQLITE_ERROR) << role;
  }
  EXPECT_TRUE(log.texts().empty());
  EXPECT_EQ(cursor_.table, nullptr);
  EXPECT_EQ(pos, 0);
}

// Refuses the count(*) of the skip step, so the count statement fails to prepare.
int deny_count(void *, int action, const char *, const char *fn, const char *, const char *) {
  return action == SQLITE_FUNCTION && fn != nullptr && strcasecmp(fn, "count") == 0 ? SQLITE_DENY : SQLITE_OK;
}

class SkipFailure : public HelpTest, public ::testing::WithParamInterface<const char *> {};

TEST_P(SkipFailure, FailedCountFillsTheCursorAndLeavesThePosition) {
  write_fixture(kPrivileged);  // the first command asks for privilege
  set_role(GetParam());
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  sqlite3_set_authorizer(rec->db, deny_count, nullptr);
  int pos = 0;
  int rc = rbac_cli_next_help_get(&cursor_, &pos, 0);
  EXPECT_TRUE(rc == SQLITE_ERROR || rc == SQLITE_AUTH) << "SQLite's code passed on, got " << rc;
  EXPECT_STREQ(cursor_.command_name, "p_yes");
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u) << "no privilege for a command not handed back";
  EXPECT_TRUE(rbac_test::lock_released());
  sqlite3_set_authorizer(rec->db, nullptr, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Callers, SkipFailure, ::testing::Values("fabadmin", "remotedomain", "udr_first"));

}  // namespace

// explain on small databases that show what the sample never holds: rows without their mof or
// udrole row, duplicate and out-of-order rows, misspelt rule names, failing statements, unusable
// role names.  Each case is also asked of the library, which must answer the same, with the same
// printed lines, the same user id change and the same audit events.
#include <unistd.h>

#include <algorithm>

#include "fixture.h"
#include "tool.h"

namespace {

using rbac_tool::Entry;
using rbac_tool::Question;

// cli with the columns the checks read, and one row per call of `cli_row`.
std::string cli_table(const std::string &rows, const std::string &extra_columns = "") {
  return "CREATE TABLE cli (Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,"
         " Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT, Remote_Domain_Execution TEXT,"
         " Analytics_Mode_Available TEXT, AD_Type TEXT, VF_Type TEXT, " +
         std::string(extra_columns.empty() ? "CONTEXT_Type TEXT, AG_Available TEXT" : extra_columns) + ");" +
         rows;
}

// A cli row: command, option, class, property, requested, privileged; the rest open everywhere.
std::string cli_row(const char *cmd, const char *opt, const char *cls, const char *prop, const char *req,
                    const char *priv, const char *remote = "Allowed",
                    const char *ctx = "PERMIT_BOTH_CONTEXT") {
  return std::string("INSERT INTO cli VALUES ('") + cmd + "', '" + opt + "', '" + cls + "', '" + prop +
         "', '" + req + "', '" + priv + "', '" + remote + "', 'Available', 'Allowed', 'ALL_SWITCHES', '" +
         ctx + "', 'Y');";
}

const char *const kMof =
    "CREATE TABLE mof (Class TEXT, Property TEXT, Root TEXT, fabadmin TEXT, zoneadmin TEXT, auditor TEXT);"
    "INSERT INTO mof VALUES ('Zone', '', 'OM', 'OM', 'OM', 'O');"
    "INSERT INTO mof VALUES ('Zone', 'Cfg', 'OM', 'OM', 'M', 'O');"
    "INSERT INTO mof VALUES ('Port', '', 'OM', 'OM', 'O', 'N');";

const char *const kUdrole =
    "CREATE TABLE udrole (Class_Name TEXT, Class TEXT, Property TEXT, Class_ID INTEGER, Role1 TEXT, Role2 "
    "TEXT);"
    "INSERT INTO udrole VALUES ('z', 'Zone', '', 1, 'O', 'OM');"
    "INSERT INTO udrole VALUES ('zc', 'Zone', 'Cfg', 1, 'N', 'OM');";

struct Case {
  const char *name;
  std::string static_sql;
  const char *role;  // null: no role
  Question question;
  std::vector<int> results;  // per step asked
  const char *reason;
  std::vector<std::string> facts;    // texts that some fact of the explanation must hold
  std::vector<std::string> printed;  // every line printed, all steps
  bool elevation = false;
  const char *role_id = nullptr;
  int board = 0;
  int vf = 0;
  const char *current_vf = nullptr;
};

std::vector<Case> cases() {
  std::string base = std::string(kMof) + cli_table(cli_row("zoneset", "", "Zone", "", "O", "N") +
                                                   cli_row("zoneset", "--cfg", "Zone", "Cfg", "M", "Y") +
                                                   cli_row("portshow", "", "Port", "", "O", "N"));
  return {
      {"a_row_without_its_mof_row_is_unknown",
       std::string(kMof) + cli_table(cli_row("ghostcmd", "", "Ghost", "", "O", "N")),
       "zoneadmin",
       {"ghostcmd", std::nullopt, Entry::kNoOption},
       {RBAC_ENOENT},
       "no-mof-row",
       {"static:cli:1", "no mof row for this class and property", "audit event 0x5600FD"},
       {}},
      {"a_command_not_in_cli_has_no_row",
       base,
       "zoneadmin",
       {"nosuch", std::nullopt, Entry::kNoOption},
       {RBAC_ENOENT},
       "no-row",
       {"no cli row for \"nosuch\" without option"},
       {}},
      {"the_last_of_duplicate_rows_decides",
       std::string(kMof) +
           cli_table(cli_row("dup", "", "Port", "", "M", "N") + cli_row("dup", "", "Zone", "", "O", "N")),
       "zoneadmin",
       {"dup", std::nullopt, Entry::kNoOption},
       {RBAC_OK, RBAC_OK, 1},
       "cell-grants",
       {"static:cli:1", "static:cli:2", "the last row delivered decides: cli:2"},
       {}},
      {"a_write_cell_grants_a_privileged_option_and_raises_the_user_id",
       base,
       "zoneadmin",
       {"/usr/bin/ZoneSet", std::string("--cfg"), Entry::kOption},
       {RBAC_OK, RBAC_OK, 1},
       "cell-grants",
       {"looked up as \"zoneset\", the lower-case base name of \"/usr/bin/ZoneSet\"",
        "mof.zoneadmin \"M\" contains the requested \"M\": granted", "static:mof:2"},
       {},
       true},
      {"a_read_cell_refuses_a_write",
       base,
       "auditor",
       {"zoneset", std::string("--cfg"), Entry::kOption},
       {RBAC_EDENIED},
       "cell-refuses",
       {"mof.auditor \"O\" does not contain the requested \"M\": refused"},
       {}},
      {"any_option_a_later_refusal_replaces_a_grant_without_privilege",
       std::string(kMof) +
           cli_table(cli_row("anyc", "", "Zone", "", "O", "N") + cli_row("anyc", "-x", "Port", "", "O", "N")),
       "auditor",
       {"anyc", std::nullopt, Entry::kAny},
       {RBAC_EDENIED},
       "cell-refuses",
       {"any option: the first row that grants with privilege decides, else the last row: cli:2"},
       {}},
      {"a_request_for_no_access_is_refused_to_every_role",
       std::string(kMof) + cli_table(cli_row("retired", "", "Zone", "", "N", "N")),
       "root",
       {"retired", std::nullopt, Entry::kNoOption},
       {RBAC_EDENIED},
       "requested-none",
       {"asks for no access"},
       {}},
      {"a_role_name_that_is_no_identifier_fails_the_check",
       base,
       "'OM'",
       {"zoneset", std::nullopt, Entry::kNoOption},
       {RBAC_EDB},
       "bad-role-name",
       {"cannot name a column"},
       {}},
      {"a_built_in_role_without_a_column_fails_the_check",
       base,
       "basicuser",
       {"zoneset", std::nullopt, Entry::kNoOption},
       {RBAC_EDB},
       "no-role-column",
       {"no such column: basicuser"},
       {}},
      {"a_user_defined_role_without_a_udrole_row_is_permitted_with_privilege",
       base,
       "udr_second",
       {"portshow", std::nullopt, Entry::kNoOption},
       {RBAC_OK, RBAC_OK, 1},
       "udrole-no-row",
       {"udrole has no row for class \"Port\", property \"\"", "udrole.Role2"},
       {},
       true},
      {"a_user_defined_role_without_a_column_fails",
       base,
       "udr_tenth",
       {"zoneset", std::nullopt, Entry::kNoOption},
       {RBAC_EDB},
       "no-role-column",
       {"no such column: Role10"},
       {}},
      {"a_user_defined_role_read_cell_refuses_a_write",
       base,
       "udr_first",
       {"zoneset", std::string("--cfg"), Entry::kOption},
       {RBAC_EDENIED},
       "cell-refuses",
       {"dynamic:udrole:2", "udrole.Role1 \"N\" does not contain the requested \"M\": refused"},
       {}},
      {"a_remote_domain_caller_needs_remote_domain_execution",
       std::string(kMof) + cli_table(cli_row("rd", "", "Zone", "", "O", "Y", "Denied")),
       "ghost_without_group",
       {"rd", std::nullopt, Entry::kNoOption},
       {RBAC_EDENIED},
       "remote-refused",
       {"Remote_Domain_Execution \"Denied\" does not begin with \"A\": refused"},
       {},
       false,
       "remotedomain_x"},
      {"a_remote_domain_caller_any_option_first_privileged_allow_wins",
       std::string(kMof) + cli_table(cli_row("rd", "", "Zone", "", "O", "N", "Denied") +
                                     cli_row("rd", "-a", "Zone", "", "O", "Y", "Allowed")),
       "zoneadmin",
       {"rd", std::nullopt, Entry::kAny},
       {RBAC_OK, RBAC_OK, 1},
       "remote-allowed",
       {"cli:2"},
       {},
       true,
       "remotedomain"},
      {"the_analytics_board_needs_the_column",
       std::string(kMof) +
           "CREATE TABLE cli (Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,"
           " Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT);"
           "INSERT INTO cli VALUES ('zoneset', '', 'Zone', '', 'O', 'N');",
       "zoneadmin",
       {"zoneset", std::nullopt, Entry::kNoOption},
       {RBAC_EDB},
       "database-error",
       {"the analytics statement fails"},
       {"sqlite3_get_table error: 1 no such column: Analytics_Mode_Available"},
       false,
       nullptr,
       157},
      {"a_rule_name_in_lower_case_reads_as_not_known",
       std::string(kMof) + cli_table(cli_row("lc", "", "Zone", "", "O", "N", "Allowed", "vf_context")),
       "zoneadmin",
       {"lc", std::nullopt, Entry::kNoOption},
       {RBAC_OK, RBAC_EDENIED},
       "context-refused",
       {"CONTEXT_Type \"vf_context\" is none of the rule names (they are compared exactly): read as N/A (0)",
        "audit event 0x5600FD"},
       {"Context is not known"},
       false,
       nullptr,
       0,
       1,
       "255"},
      {"a_failed_context_lookup_is_printed_and_returned",
       std::string(kMof) +
           cli_table("INSERT INTO cli VALUES ('nc', '', 'Zone', '', 'O', 'N', 'A', 'A', 'Allowed', "
                     "'ALL_SWITCHES', 'Y', 'Y');",
                     "NOT_CONTEXT TEXT, AG_Available TEXT"),
       "zoneadmin",
       {"nc", std::nullopt, Entry::kNoOption},
       {RBAC_OK, RBAC_EDB},
       "lookup-failed",
       {"the CONTEXT_Type lookup fails: no such column: CONTEXT_Type"},
       {"Error finding VF type: -6"},
       false,
       nullptr,
       0,
       1,
       "255"},
      {"an_option_with_a_quote_is_matched_literally",
       std::string(kMof) + cli_table(cli_row("q", "it''s", "Zone", "Cfg", "M", "N", "Allowed", "VF_CONTEXT")),
       "zoneadmin",
       {"Q", std::string("it's"), Entry::kOption},
       {RBAC_OK, RBAC_EDENIED},
       "context-refused",
       {"static:cli:1"},
       {"q with option it's should be executed in only VF context"},
       false,
       nullptr,
       0,
       1,
       "255"},
      {"no_role_name",
       base,
       nullptr,
       {"zoneset", std::nullopt, Entry::kNoOption},
       {RBAC_ENOROLE},
       "no-role",
       {"geps_role() = NULL"},
       {}},
  };
}

class Explain : public rbac_test::RbacTest, public ::testing::WithParamInterface<Case> {
 protected:
  void TearDown() override {
    unsetenv("ROLE_ID");
    unsetenv("CURRENT_VF");
    RbacTest::TearDown();
  }
};

std::string all_facts(const rbac_tool::Explanation &e) {
  std::string out;
  for (const auto &s : e.steps)
    for (const auto &f : s.facts) out += "  " + f.kind + ": " + f.text + "\n";
  return out;
}

TEST_P(Explain, AnswersAsTheLibraryDoesAndSaysWhy) {
  const Case &c = GetParam();
  write_static(c.static_sql);
  write_dynamic(kUdrole);
  set_role(c.role);
  kestos_sim::update([&c](kestos_sim::State &s) {
    s.board_model = c.board;
    s.vf_enabled = c.vf;
  });
  rbac_test::ScopedEnv role_id("ROLE_ID", c.role_id);
  rbac_test::ScopedEnv current_vf("CURRENT_VF", c.current_vf);
  std::string error;
  auto sdb = rbac_tool::Database::open(db::paths::kStaticDb, &error);
  ASSERT_TRUE(sdb) << error;
  auto ddb = rbac_tool::Database::open(db::paths::kDynamicDb, &error);
  ASSERT_TRUE(ddb) << error;

  rbac_tool::Explanation e = rbac_tool::explain(c.question, *sdb, ddb.get());
  kestos_sim::clear_calls();
  rbac_tool::LibraryAnswer a = rbac_tool::ask_library(c.question);

  std::vector<int> got;
  std::vector<std::string> printed;
  for (const auto &s : e.steps) {
    got.push_back(s.result);
    printed.insert(printed.end(), s.printed.begin(), s.printed.end());
  }
  EXPECT_EQ(got, c.results) << all_facts(e);
  EXPECT_EQ(printed, c.printed);
  EXPECT_EQ(e.reason, c.reason) << all_facts(e);
  std::string facts = all_facts(e);
  for (const std::string &want : c.facts)
    EXPECT_NE(facts.find(want), std::string::npos) << want << "\nin:\n" << facts;

  EXPECT_EQ(rbac_tool::disagreements(e, a), std::vector<std::string>{});
  EXPECT_EQ(e.steps.front().elevation, c.elevation);
  EXPECT_EQ(kestos_sim::count("zorv_setuid") > 0, c.elevation);
  std::size_t events = 0;
  for (const auto &s : e.steps)
    events += std::count_if(s.facts.begin(), s.facts.end(), [](const auto &f) { return f.kind == "event"; });
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), events);
}

INSTANTIATE_TEST_SUITE_P(Rows, Explain, ::testing::ValuesIn(cases()), rbac_test::case_name<Case>);

// With real or effective user id 99 a privileged grant leaves the user id alone; the explanation
// says so, and the library makes no user id change.
TEST(ExplainPrivilege, UserId99IsNeverRaised) {
  for (auto ids : {std::pair<uid_t, uid_t>{99, 0}, std::pair<uid_t, uid_t>{0, 99}}) {
    rbac_test::ScopedUids uids(ids.first, ids.second);
    rbac_test::make_path_dirs();
    rbac_close();
    kestos_sim::reset();
    rbac_test::write_database(db::paths::kStaticDb,
                              std::string(kMof) + cli_table(cli_row("p", "", "Zone", "", "O", "Y")));
    rbac_test::write_database(db::paths::kDynamicDb, kUdrole);
    kestos_sim::update([](kestos_sim::State &s) { s.role = "zoneadmin"; });
    std::string error;
    auto sdb = rbac_tool::Database::open(db::paths::kStaticDb, &error);
    ASSERT_TRUE(sdb) << error;
    Question q{"p", std::nullopt, Entry::kNoOption};
    rbac_tool::Explanation e = rbac_tool::explain(q, *sdb, nullptr);
    kestos_sim::clear_calls();
    rbac_tool::LibraryAnswer a = rbac_tool::ask_library(q);
    EXPECT_EQ(e.steps.front().result, RBAC_OK);
    EXPECT_FALSE(e.steps.front().elevation);
    EXPECT_NE(all_facts(e).find(ids.first == 99 ? "the real user id is 99" : "the effective user id is 99"),
              std::string::npos)
        << all_facts(e);
    EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
    EXPECT_EQ(rbac_tool::disagreements(e, a), std::vector<std::string>{});
    rbac_close();
  }
}

// The comparison that `rbac explain` makes reports each kind of difference, and ignores the
// library's line about a failed user id change, which only the change itself can tell.
TEST(ExplainDisagreements, ReportResultsPrintedLinesAndStepsButNotTheElevationLine) {
  using rbac_tool::StepKind;
  using rbac_tool::Verdict;
  rbac_tool::Explanation e;
  e.steps.push_back(
      {StepKind::kPermission, "rbac_cli_cmd_check", {}, 0, {}, Verdict::kYes, "cell-grants", true});
  e.steps.push_back({StepKind::kContext,
                     "rbac_context_type_handler",
                     {},
                     -1,
                     {"Context is not known"},
                     Verdict::kNo,
                     "context-refused",
                     false});
  rbac_tool::LibraryAnswer same;
  same.steps.push_back(
      {StepKind::kPermission,
       "rbac_cli_cmd_check",
       0,
       {"ERROR: UID change error:1: Command may face permission issues on proceeding further"},
       Verdict::kYes});
  same.steps.push_back(
      {StepKind::kContext, "rbac_context_type_handler", -1, {"Context is not known"}, Verdict::kNo});
  EXPECT_EQ(rbac_tool::disagreements(e, same), std::vector<std::string>{});

  rbac_tool::LibraryAnswer other = same;
  other.steps[1].result = 0;
  other.steps[1].printed = {};
  other.steps.push_back({StepKind::kAccessGateway, "rbac_ag_handler", 1, {}, Verdict::kYes});
  EXPECT_EQ(
      rbac_tool::disagreements(e, other),
      (std::vector<std::string>{
          "rbac_context_type_handler: the library answered RBAC_OK, the explanation RBAC_EDENIED",
          "rbac_context_type_handler: the library printed nothing, the explanation expects \"Context is not "
          "known\"",
          "the library also asked rbac_ag_handler"}));
}

}  // namespace

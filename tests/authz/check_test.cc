// The check entry points over the fixture database: every caller kind, the analytics platform,
// service execution, remote-domain callers, the result mapping and the refusal event.
#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "authz/authz.h"
#include "authz_fixture.h"

namespace {

// A failing case is shown by its name.
template <class Case>
auto operator<<(std::ostream &os, const Case &c) -> decltype(c.name, os) {
  return os << c.name;
}

using authz_test::elevations;
using authz_test::expect_no_event;
using authz_test::expect_one_event;
using rbac_test::ScopedEnv;
using rbac_test::ScopedUids;

// The command decision with its elevation, as the entry points apply it.
int rbac_cli_check_permission(const char *cmd, const char *opt, int any) {
  return authz::apply(authz::command_decision(cmd, opt, any != 0));
}

enum class Entry { kOpt, kAny };

struct CheckCase {
  const char *name;
  const char *role;  // null: geps_role answers null
  const char *cmd, *opt;
  Entry entry;
  int want;
  bool elevated;
};

class CheckTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<CheckCase> {};

// The result, whether the process was raised to user id 0, and the event for every non-zero
// result, naming the entry point and the command as passed.
TEST_P(CheckTest, ResultElevationAndEvent) {
  const CheckCase &c = GetParam();
  set_role(c.role);
  rbac_test::Output o;
  int rc = 0;
  o = rbac_test::capture([&] {
    rc = c.entry == Entry::kOpt ? rbac_cli_opt_check(c.cmd, c.opt) : rbac_cli_any_opt_check(c.cmd);
  });
  EXPECT_EQ(rc, c.want);
  if (c.elevated) {
    EXPECT_EQ(authz_test::calls_of("zorv_setuid"), (std::vector<kestos_sim::Call>{{"zorv_setuid", {"0"}}}));
  } else {
    EXPECT_EQ(elevations(), 0u);
  }
  if (c.want == 0) {
    expect_no_event();
  } else {
    expect_one_event(c.entry == Entry::kOpt ? "rbac_cli_opt_check" : "rbac_cli_any_opt_check", c.cmd);
  }
  EXPECT_EQ(o.out, "") << "refusals and grants print nothing";
  EXPECT_EQ(o.err, "");
}

const CheckCase kChecks[] = {
    // Built-in roles: the role's mof column.
    {"builtin_privileged_grant_elevates", "fabadmin", "portcfg", nullptr, Entry::kOpt, 0, true},
    {"builtin_unprivileged_grant_does_not_elevate", "fabadmin", "portshow", nullptr, Entry::kOpt, 0, false},
    {"builtin_option_row_is_its_own", "fabadmin", "portshow", "all", Entry::kOpt, 0, true},
    {"builtin_empty_option_is_no_option", "fabadmin", "portshow", "", Entry::kOpt, 0, false},
    {"builtin_empty_privilege_grants_without_elevation", "fabadmin", "portcfg", "speed", Entry::kOpt, 0,
     false},
    {"builtin_lacking_the_access_is_refused", "basicuser", "portcfg", nullptr, Entry::kOpt, -1, false},
    {"builtin_request_n_is_refused_for_every_role", "fabadmin", "switchdisable", nullptr, Entry::kOpt, -1,
     false},
    {"builtin_request_om_needs_om", "fabadmin", "auditdump", nullptr, Entry::kOpt, -1, false},
    {"group_700_is_built_in", "auditor", "auditdump", nullptr, Entry::kOpt, 0, true},
    {"group_0_is_built_in", "root", "portcfg", nullptr, Entry::kOpt, 0, true},
    {"command_not_in_cli", "fabadmin", "nosuchcmd", nullptr, Entry::kOpt, -2, false},
    {"option_not_in_cli", "fabadmin", "portshow", "bogus", Entry::kOpt, -2, false},
    {"class_without_mof_row", "fabadmin", "orphan", nullptr, Entry::kOpt, -2, false},
    {"command_is_matched_exactly", "fabadmin", "portshow ", nullptr, Entry::kOpt, -2, false},
    {"role_not_a_mof_column", "zoneadmin", "portshow", nullptr, Entry::kOpt, -6, false},
    {"role_name_not_an_identifier", "'OM'", "portcfg", nullptr, Entry::kOpt, -6, false},
    {"role_without_group", "ghost", "portshow", nullptr, Entry::kOpt, -7, false},
    {"no_role_name", nullptr, "portshow", nullptr, Entry::kOpt, -7, false},
    {"empty_role_name", "", "portshow", nullptr, Entry::kOpt, -7, false},
    // Any option: one granting row is enough; the row without option counts.
    {"any_grant_with_privilege_wins", "switchadmin", "portcfg", nullptr, Entry::kAny, 0, true},
    {"any_all_rows_refused", "basicuser", "portcfg", nullptr, Entry::kAny, -1, false},
    {"any_over_three_rows", "auditor", "portshow", nullptr, Entry::kAny, 0, true},
    {"any_command_not_in_cli", "fabadmin", "nosuchcmd", nullptr, Entry::kAny, -2, false},
    {"any_role_not_a_mof_column", "zoneadmin", "portshow", nullptr, Entry::kAny, -6, false},
    {"any_role_without_group", "ghost", "portshow", nullptr, Entry::kAny, -7, false},
    // User-defined roles: column Role<gid - 700> of udrole.
    {"user_defined_refused", "udr_first", "portcfg", nullptr, Entry::kOpt, -1, false},
    {"user_defined_grant_elevates", "udr_second", "portcfg", nullptr, Entry::kOpt, 0, true},
    {"user_defined_grant_without_privilege", "udr_first", "portshow", nullptr, Entry::kOpt, 0, false},
    {"user_defined_705_reads_role5", "udr_fifth", "portshow", nullptr, Entry::kOpt, -1, false},
    {"user_defined_705_grant", "udr_fifth", "portcfg", nullptr, Entry::kOpt, 0, true},
    {"user_defined_without_udrole_row_elevates", "udr_first", "orphan", nullptr, Entry::kOpt, 0, true},
    {"user_defined_without_column", "udr_tenth", "portshow", nullptr, Entry::kOpt, -6, false},
    {"user_defined_not_in_cli", "udr_first", "nosuchcmd", nullptr, Entry::kOpt, -2, false},
    {"user_defined_any", "udr_first", "ud_any", nullptr, Entry::kAny, 0, false},
    {"user_defined_any_without_column", "udr_tenth", "portshow", nullptr, Entry::kAny, -6, false},
};
INSTANTIATE_TEST_SUITE_P(Callers, CheckTest, ::testing::ValuesIn(kChecks), rbac_test::case_name<CheckCase>);

class EntryTest : public authz_test::AuthzTest {};

TEST_F(EntryTest, NullCommandIsInvalidWithoutEventOrPlatformCall) {
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_opt_check(nullptr, "all"), -4);
  EXPECT_EQ(rbac_cli_cmd_check(nullptr), -4);
  EXPECT_EQ(rbac_cli_optchar_check(nullptr, 'a'), -4);
  EXPECT_EQ(rbac_cli_any_opt_check(nullptr), -4);
  EXPECT_EQ(rbac_cli_cmd_any_option_check(nullptr), -4);
  EXPECT_TRUE(kestos_sim::calls().empty());
}

TEST_F(EntryTest, PathInAnyCaseIsEvaluatedByLowerCaseBaseName) {
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_cmd_check("/USR/Bin/PortCfg"), 0);
  EXPECT_EQ(elevations(), 1u);
  EXPECT_EQ(rbac_cli_cmd_check("/usr/bin/PORTCFG//"), 0);
  EXPECT_EQ(rbac_cli_any_opt_check("Sbin/PortCfg"), 0);
  expect_no_event();
}

TEST_F(EntryTest, EventNamesTheCommandAsPassed) {
  set_role("basicuser");
  EXPECT_EQ(rbac_cli_cmd_check("/USR/Bin/PortCfg"), -1);
  expect_one_event("rbac_cli_opt_check", "/USR/Bin/PortCfg");
}

TEST_F(EntryTest, OptionIsMatchedExactly) {
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_opt_check("portshow", "ALL"), -2) << "options are not lower-cased";
  expect_one_event("rbac_cli_opt_check", "portshow");
}

struct ForwardCase {
  const char *name;
  int (*call)(const char *);
  const char *event_func;
};

class ForwardTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<ForwardCase> {};

// The forwarding entry points' events carry the name of the entry point they forward to.
TEST_P(ForwardTest, EventNamesTheEntryPointForwardedTo) {
  set_role("basicuser");
  EXPECT_EQ(GetParam().call("/bin/PortCfg"), -1);
  expect_one_event(GetParam().event_func, "/bin/PortCfg");
}

const ForwardCase kForwards[] = {
    {"cmd_check", rbac_cli_cmd_check, "rbac_cli_opt_check"},
    {"optchar_check", [](const char *cmd) { return rbac_cli_optchar_check(cmd, '\0'); },
     "rbac_cli_opt_check"},
    {"any_opt_check", rbac_cli_any_opt_check, "rbac_cli_any_opt_check"},
    {"cmd_any_option_check", rbac_cli_cmd_any_option_check, "rbac_cli_any_opt_check"},
};
INSTANTIATE_TEST_SUITE_P(Forwarders, ForwardTest, ::testing::ValuesIn(kForwards),
                         rbac_test::case_name<ForwardCase>);

// Option "a" is privileged, the command without option is not: the elevation tells them apart.
TEST_F(EntryTest, OptionCharacterIsAOneCharacterOption) {
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_optchar_check("portshow", 'a'), 0);
  EXPECT_EQ(elevations(), 1u);
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_cli_opt_check("portshow", "a"), 0);
  EXPECT_EQ(elevations(), 1u);
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_cli_optchar_check("portshow", '\0'), 0);
  EXPECT_EQ(elevations(), 0u) << "the zero character selects the command without option";
  EXPECT_EQ(rbac_cli_optchar_check("portshow", 'z'), -2);
  expect_one_event("rbac_cli_opt_check", "portshow");
}

TEST_F(EntryTest, ApiCheckAlwaysPermitsAndLooksAtNothing) {
  set_role(nullptr);
  EXPECT_EQ(rbac_api_check(), 0);
  EXPECT_TRUE(kestos_sim::calls().empty());
}

TEST_F(EntryTest, FailedElevationPrintsAndTheGrantStands) {
  set_role("fabadmin");
  kestos_sim::update([](kestos_sim::State &s) { s.setuid_result = 1; });
  int rc = -99;
  rbac_test::Output o = rbac_test::capture([&] { rc = rbac_cli_cmd_check("portcfg"); });
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(o.out, "ERROR: UID change error:1: Command may face permission issues on proceeding further\n");
  expect_no_event();
}

struct UidCase {
  const char *name;
  uid_t ruid, euid;
};

class UserId99Test : public authz_test::AuthzTest, public ::testing::WithParamInterface<UidCase> {};

TEST_P(UserId99Test, PrivilegedGrantMakesNoUserIdChange) {
  set_role("fabadmin");
  ScopedUids ids(GetParam().ruid, GetParam().euid);
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), 0);
  set_role("udr_second");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), 0);
  EXPECT_EQ(elevations(), 0u);
}

const UidCase kUids[] = {{"real_99", 99, 0}, {"effective_99", 0, 99}};
INSTANTIATE_TEST_SUITE_P(Uids, UserId99Test, ::testing::ValuesIn(kUids), rbac_test::case_name<UidCase>);

// ---- Service execution --------------------------------------------------------------------

class ServiceExecutionTest : public rbac_test::RbacTest {};  // no database written

TEST_F(ServiceExecutionTest, GrantsEverythingWithElevationAndOpensNothing) {
  ScopedEnv flag("SVCEXEC_FLAG", "1");
  set_role(nullptr);
  EXPECT_EQ(rbac_cli_cmd_check("/bin/NoSuchCmd"), 0);
  EXPECT_EQ(rbac_cli_any_opt_check("nosuchcmd"), 0);
  EXPECT_EQ(rbac_cli_check_permission(nullptr, nullptr, 0), 0) << "not even the command is examined";
  std::vector<kestos_sim::Call> want(3, kestos_sim::Call{"zorv_setuid", {"0"}});
  EXPECT_EQ(kestos_sim::calls(), want) << "only the elevations: no role, board or lock asked for";
  EXPECT_NE(access(db::paths::kStaticDb, F_OK), 0) << "no database was opened";
}

TEST_F(ServiceExecutionTest, FlagOtherThanOneIsIgnored) {
  ScopedEnv flag("SVCEXEC_FLAG", "01");
  set_role(nullptr);
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -7);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
}

// ---- Remote-domain callers ----------------------------------------------------------------

struct RemoteCase {
  const char *name, *role_id, *role;
  int want;
  bool elevated;
};

class RemoteCallerTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<RemoteCase> {};

// portcfg without option: Remote_Domain_Execution "Allowed", privileged.  remote_ops has no group.
TEST_P(RemoteCallerTest, PrefixMakesTheCaller) {
  const RemoteCase &c = GetParam();
  ScopedEnv role_id("ROLE_ID", c.role_id);
  set_role(c.role);
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), c.want);
  EXPECT_EQ(elevations(), c.elevated ? 1u : 0u);
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u) << "a remote-domain caller takes no lock";
}

const RemoteCase kRemoteCallers[] = {
    {"exact_prefix_without_group", "remotedomain", "remote_ops", 0, true},
    {"longer_value_without_group", "remotedomain_east", "remote_ops", 0, true},
    {"other_case_is_not_remote", "RemoteDomain", "remote_ops", -7, false},
    {"short_value_is_not_remote", "remotedomai", "remote_ops", -7, false},
    {"no_role_name_even_when_remote", "remotedomain", nullptr, -7, false},
    {"empty_role_name_even_when_remote", "remotedomain", "", -7, false},
    {"user_defined_role_is_judged_as_remote", "remotedomain", "udr_first", 0, true},
    {"built_in_role_is_judged_as_remote", "remotedomain", "basicuser", 0, true},
};
INSTANTIATE_TEST_SUITE_P(RoleIds, RemoteCallerTest, ::testing::ValuesIn(kRemoteCallers),
                         rbac_test::case_name<RemoteCase>);

TEST_F(EntryTest, RemoteDomainIgnoresTheRolesOwnPermissions) {
  ScopedEnv role_id("ROLE_ID", "remotedomain");
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_opt_check("portcfg", "speed"), -1) << "Remote_Domain_Execution is Denied";
  expect_one_event("rbac_cli_opt_check", "portcfg");
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_cli_any_opt_check("rdany2"), 0);
  EXPECT_EQ(elevations(), 1u);
}

// ---- Analytics platform -------------------------------------------------------------------

class AnalyticsTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<CheckCase> {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    kestos_sim::update([](kestos_sim::State &s) { s.board_model = 157; });
  }
};

TEST_P(AnalyticsTest, OnlyMarkedCommandsRun) {
  const CheckCase &c = GetParam();
  set_role(c.role);
  int rc = c.entry == Entry::kOpt ? rbac_cli_opt_check(c.cmd, c.opt) : rbac_cli_any_opt_check(c.cmd);
  EXPECT_EQ(rc, c.want);
  EXPECT_EQ(elevations(), c.elevated ? 1u : 0u);
  if (rc == -1) {
    EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u) << "refused before the role's permissions";
  }
}

const CheckCase kAnalytics[] = {
    {"marked_command_goes_on_to_the_role", "fabadmin", "portshow", nullptr, Entry::kOpt, 0, false},
    {"unmarked_command_is_refused", "fabadmin", "portcfg", nullptr, Entry::kOpt, -1, false},
    {"unmarked_refused_before_the_role_is_looked_up", "ghost", "portcfg", nullptr, Entry::kOpt, -1, false},
    {"null_mark_is_refused", "auditor", "auditdump", nullptr, Entry::kOpt, -1, false},
    {"option_reads_its_own_row", "fabadmin", "portcfg", "speed", Entry::kOpt, 0, false},
    {"any_option_reads_the_row_without_option", "fabadmin", "portcfg", nullptr, Entry::kAny, -1, false},
    {"any_option_without_a_row_without_option", "fabadmin", "zonecreate", nullptr, Entry::kAny, -2, false},
    {"command_not_in_cli", "fabadmin", "nosuchcmd", nullptr, Entry::kOpt, -2, false},
    {"user_defined_role_unmarked_is_refused", "udr_second", "portcfg", nullptr, Entry::kOpt, -1, false},
    {"user_defined_role_marked_goes_on", "udr_second", "portshow", "all", Entry::kOpt, 0, true},
};
INSTANTIATE_TEST_SUITE_P(Board157, AnalyticsTest, ::testing::ValuesIn(kAnalytics),
                         rbac_test::case_name<CheckCase>);

TEST_F(EntryTest, AnalyticsPlatformRestrictsRemoteDomainCallersToo) {
  kestos_sim::update([](kestos_sim::State &s) { s.board_model = 157; });
  ScopedEnv role_id("ROLE_ID", "remotedomain");
  set_role("remote_ops");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -1);
  EXPECT_EQ(rbac_cli_cmd_check("portshow"), 0);
}

// Without the column the analytics query fails: on board 157 that is reported; elsewhere the
// column is never read.
class NoAnalyticsColumnTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    rbac_test::Schema s = rbac_test::Schema::static_db().without_column("cli", "Analytics_Mode_Available");
    write_static(s.sql() +
                 s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property",
                                  "Requested_Access_Mode", "RBAC_Privileged_Mode"}) +
                 "('portcfg', '', 'Port', '', 'M', 'Y');" +
                 s.insert("mof", {"Class", "Property", "fabadmin"}) + "('Port', '', 'OM');");
    set_role("fabadmin");
  }
};

TEST_F(NoAnalyticsColumnTest, OtherBoardNeverReadsTheColumn) {
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), 0);
  EXPECT_EQ(elevations(), 1u);
}

TEST_F(NoAnalyticsColumnTest, FailedQueryOnBoard157IsReported) {
  kestos_sim::update([](kestos_sim::State &s) { s.board_model = 157; });
  int rc = 0;
  rbac_test::Output o = rbac_test::capture([&] { rc = rbac_cli_cmd_check("portcfg"); });
  EXPECT_EQ(rc, -6);
  EXPECT_EQ(o.out, "sqlite3_get_table error: 1 no such column: Analytics_Mode_Available\n");
  expect_one_event("rbac_cli_opt_check", "portcfg");
  EXPECT_EQ(elevations(), 0u);
}

// ---- The statements as run ----------------------------------------------------------------

struct JoinCase {
  const char *name;
  int board;
  const char *opt;
  int any;
  std::vector<std::string> want;
};

class StatementTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<JoinCase> {};

// The command and option are quoted; the role name (checked) and the table names are not.
TEST_P(StatementTest, StatementTexts) {
  const JoinCase &c = GetParam();
  kestos_sim::update([&c](kestos_sim::State &s) { s.board_model = c.board; });
  set_role("fabadmin");
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  rbac_cli_check_permission("it's", c.opt, c.any);
  EXPECT_EQ(log.texts(), c.want);
}

const JoinCase kStatements[] = {
    {"join_no_option",
     0,
     nullptr,
     0,
     {"SELECT Class,Property,Requested_Access_Mode,fabadmin,RBAC_Privileged_Mode FROM mof,cli WHERE "
      "Command_Name='it''s' AND Option='' AND Class=MOF_Class AND Property=MOF_Property;"}},
    {"join_option",
     0,
     "a'b",
     0,
     {"SELECT Class,Property,Requested_Access_Mode,fabadmin,RBAC_Privileged_Mode FROM mof,cli WHERE "
      "Command_Name='it''s' AND Option='a''b' AND Class=MOF_Class AND Property=MOF_Property;"}},
    {"join_empty_option_is_no_option",
     0,
     "",
     0,
     {"SELECT Class,Property,Requested_Access_Mode,fabadmin,RBAC_Privileged_Mode FROM mof,cli WHERE "
      "Command_Name='it''s' AND Option='' AND Class=MOF_Class AND Property=MOF_Property;"}},
    {"join_any_option",
     0,
     nullptr,
     1,
     {"SELECT Class,Property,Requested_Access_Mode,fabadmin,RBAC_Privileged_Mode FROM mof,cli WHERE "
      "Command_Name='it''s' AND  Class=MOF_Class AND Property=MOF_Property;"}},
    {"analytics_no_option",
     157,
     nullptr,
     0,
     {"SELECT Analytics_Mode_Available FROM cli WHERE Command_Name='it''s' AND Option='';"}},
    {"analytics_option",
     157,
     "a'b",
     0,
     {"SELECT Analytics_Mode_Available FROM cli WHERE Command_Name='it''s' AND Option='a''b';"}},
    {"analytics_any_option_reads_the_row_without_option",
     157,
     "a'b",
     1,
     {"SELECT Analytics_Mode_Available FROM cli WHERE Command_Name='it''s' AND Option='';"}},
};
INSTANTIATE_TEST_SUITE_P(Forms, StatementTest, ::testing::ValuesIn(kStatements),
                         rbac_test::case_name<JoinCase>);

// ---- Database failures --------------------------------------------------------------------

TEST_F(EntryTest, JoinThatCannotRunIsAQueryFailure) {
  // No mof to join, and a cli without the access and privilege columns.
  write_static(rbac_test::Schema::static_db()
                   .without_table("mof")
                   .only_columns("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property"})
                   .sql());
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_check_permission("portcfg", nullptr, 0), RBAC_EDB) << "a statement failure";
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -6);
  expect_one_event("rbac_cli_opt_check", "portcfg");
}

// The role name is placed as a column: one that is not a plain identifier would have granted
// everything here (the literal 'OM' as the cell), so it ends as a query that could not run.
TEST_F(EntryTest, RoleNameThatIsNotAnIdentifierIsNeverPlacedInTheStatement) {
  set_role("'OM'");
  EXPECT_EQ(authz::rbac_role_gid("'OM'"), 620) << "the group exists";
  EXPECT_EQ(rbac_cli_check_permission("switchdisable", nullptr, 0), RBAC_EDB);
  EXPECT_EQ(rbac_cli_check_permission("portcfg", nullptr, 1), RBAC_EDB);
  EXPECT_EQ(elevations(), 0u);
}

class NoStaticConnectionTest : public authz_test::AuthzTest {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    rbac_test::remove_file(db::paths::kStaticDb);
    ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  }
  void TearDown() override {
    AuthzTest::TearDown();
    rmdir(db::paths::kStaticDb);
  }
};

TEST_F(NoStaticConnectionTest, BuiltInUserDefinedAndAnalyticsEndWithNoConnection) {
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -5);
  expect_one_event("rbac_cli_opt_check", "portcfg");
  set_role("udr_second");
  EXPECT_EQ(rbac_cli_any_opt_check("portcfg"), -5);
  kestos_sim::update([](kestos_sim::State &s) { s.board_model = 157; });
  set_role("fabadmin");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -5);
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u);
  EXPECT_EQ(elevations(), 0u);
}

}  // namespace

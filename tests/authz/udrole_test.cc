// User-defined roles and remote-domain callers: the decisions over the fixture databases, the
// statements as run, the any-option loops, and the two locks around the dynamic database.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <ostream>
#include <string>

#include "authz/authz.h"
#include "authz_fixture.h"
#include "process.h"

namespace {

// A failing case is shown by its name.
template <class Case>
auto operator<<(std::ostream &os, const Case &c) -> decltype(c.name, os) {
  return os << c.name;
}

using authz_test::calls_of;
using authz_test::elevations;
using authz_test::lock_calls;
using kestos_sim::Call;
using rbac_test::ScopedEnv;
using rbac_test::StatementLog;

// Long enough for a waiting check to have finished had it not waited; a failure never waits longer.
constexpr int kMustWaitMs = 300;
constexpr int kPromptMs = 10000;

// The any-option decision of a role id with its elevation, as the command check applies it.
int rbac_udrole_any_opt_check(int role_id, const char *cmd) {
  return authz::apply(authz::udrole_command_decision(role_id, cmd, nullptr, true));
}

struct DecisionCase {
  const char *name;
  int role_id;
  const char *cmd, *opt;
  bool any;
  int want;
  bool elevated;
};

int decide(const DecisionCase &c) {
  return c.any ? rbac_udrole_any_opt_check(c.role_id, c.cmd)
               : rbac_udrole_check_permission(c.role_id, c.cmd, c.opt);
}

class UserDefinedTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(UserDefinedTest, RoleColumnOfUdroleDecides) {
  const DecisionCase &c = GetParam();
  EXPECT_EQ(decide(c), c.want);
  EXPECT_EQ(elevations(), c.elevated ? 1u : 0u);
  if (c.want != -2) {
    EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"0"}}}));
  } else {
    EXPECT_TRUE(lock_calls().empty()) << "no lock without a cli row";
  }
  EXPECT_TRUE(rbac_test::lock_released()) << "the file lock is released";
}

const DecisionCase kUserDefined[] = {
    {"role1_o_refuses_m", 701, "portcfg", nullptr, false, -1, false},
    {"role2_om_grants_m_with_elevation", 702, "portcfg", nullptr, false, 0, true},
    {"role_705_reads_role5_and_refuses_o", 705, "portshow", nullptr, false, -1, false},
    {"role_705_reads_role5_and_grants_m", 705, "portcfg", nullptr, false, 0, true},
    {"grant_without_privilege", 701, "portshow", nullptr, false, 0, false},
    {"option_row", 702, "portshow", "all", false, 0, true},
    {"empty_privilege_grants_without_elevation", 702, "portcfg", "speed", false, 0, false},
    {"no_udrole_row_permits_with_elevation", 701, "orphan", nullptr, false, 0, true},
    // A row that requests no access is run by no role, whether or not udrole lists its class.
    {"no_udrole_row_refuses_a_request_n", 701, "ghost_n", nullptr, false, -1, false},
    {"no_udrole_row_refuses_an_empty_request", 701, "ghost_empty", nullptr, false, -1, false},
    {"no_udrole_row_refuses_a_null_request", 701, "ghost_null", nullptr, false, -1, false},
    {"any_no_udrole_row_request_n_then_refused", 701, "ghost_any", nullptr, true, -1, false},
    {"request_n_is_refused", 701, "switchdisable", nullptr, false, -1, false},
    {"null_cell_refuses", 701, "auditdump", nullptr, false, -1, false},
    {"no_column_for_the_role", 710, "portshow", nullptr, false, -6, false},
    {"class_with_a_quote_is_found_and_refused", 701, "vendorcfg", nullptr, false, -1, false},
    {"class_with_a_quote_is_found_and_granted", 702, "vendorcfg", nullptr, false, 0, false},
    {"command_not_in_cli", 701, "nosuchcmd", nullptr, false, -2, false},
    {"option_not_in_cli", 701, "portshow", "bogus", false, -2, false},
    {"command_is_used_unchanged", 702, "PortCfg", nullptr, false, -2, false},
    // Any option: the first row that grants, with or without privilege, wins.
    {"any_refused_then_no_privilege_stops_there", 701, "ud_any", nullptr, true, 0, false},
    {"any_refused_then_no_udrole_row_elevates", 701, "ud_any2", nullptr, true, 0, true},
    {"any_all_refused", 701, "portcfg", nullptr, true, -1, false},
    {"any_first_row_grants", 702, "portcfg", nullptr, true, 0, true},
    {"any_no_column_for_the_role", 710, "ud_any", nullptr, true, -6, false},
    {"any_command_not_in_cli", 701, "nosuchcmd", nullptr, true, -2, false},
};
INSTANTIATE_TEST_SUITE_P(Roles, UserDefinedTest, ::testing::ValuesIn(kUserDefined),
                         rbac_test::case_name<DecisionCase>);

class RemoteDomainEvalTest : public authz_test::AuthzTest,
                             public ::testing::WithParamInterface<DecisionCase> {};

TEST_P(RemoteDomainEvalTest, RemoteDomainExecutionDecides) {
  const DecisionCase &c = GetParam();
  ScopedEnv role_id("ROLE_ID", "remotedomain_west");
  EXPECT_EQ(decide(c), c.want);
  EXPECT_EQ(elevations(), c.elevated ? 1u : 0u);
  EXPECT_TRUE(lock_calls().empty()) << "remote-domain callers take no lock";
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kDynamicDb), 0) << "nor open the dynamic database";
}

const DecisionCase kRemote[] = {
    {"allowed_and_privileged_elevates", -1, "portcfg", nullptr, false, 0, true},
    {"allowed_and_n_grants_without_elevation", -1, "rdcmd", nullptr, false, 0, false},
    {"allowed_and_empty_privilege", -1, "rdempty", nullptr, false, 0, false},
    {"allowed_and_null_privilege", -1, "rdnullpriv", nullptr, false, 0, false},
    {"denied_is_refused", -1, "portcfg", "speed", false, -1, false},
    {"null_execution_is_refused", -1, "auditdump", nullptr, false, -1, false},
    {"only_the_first_of_several_rows_counts", -1, "rddup", nullptr, false, -1, false},
    {"whatever_the_role_id", 705, "portcfg", nullptr, false, 0, true},
    {"command_not_in_cli", -1, "nosuchcmd", nullptr, false, -2, false},
    {"any_no_privilege_then_denied_is_refused", -1, "rdany", nullptr, true, -1, false},
    {"any_denied_then_privileged_elevates", -1, "rdany2", nullptr, true, 0, true},
    {"any_command_not_in_cli", -1, "nosuchcmd", nullptr, true, -2, false},
};
INSTANTIATE_TEST_SUITE_P(Rows, RemoteDomainEvalTest, ::testing::ValuesIn(kRemote),
                         rbac_test::case_name<DecisionCase>);

class UdroleEntryTest : public authz_test::AuthzTest {};

TEST_F(UdroleEntryTest, NullCommandIsInvalid) {
  EXPECT_EQ(rbac_udrole_check_permission(701, nullptr, nullptr), -4);
  EXPECT_EQ(rbac_udrole_any_opt_check(701, nullptr), -4);
  EXPECT_TRUE(kestos_sim::calls().empty());
}

// ---- The statements as run ----------------------------------------------------------------

struct StatementCase {
  const char *name;
  bool remote, any;
  const char *opt;
  const char *want;
};

class CliStatementTest : public authz_test::AuthzTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(CliStatementTest, CliStatementText) {
  const StatementCase &c = GetParam();
  ScopedEnv role_id("ROLE_ID", c.remote ? "remotedomain" : nullptr);
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  std::vector<std::string> texts;
  {
    StatementLog log(rec->db);
    if (c.any)
      rbac_udrole_any_opt_check(701, "it's");
    else
      rbac_udrole_check_permission(701, "it's", c.opt);
    texts = log.texts();
  }
  EXPECT_EQ(texts, std::vector<std::string>{c.want});
}

const StatementCase kCliStatements[] = {
    {"remote_option", true, false, "a'b",
     "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name='it''s' AND "
     "Option='a''b';"},
    {"remote_no_option", true, false, nullptr,
     "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name='it''s' AND "
     "Option='';"},
    {"remote_any", true, true, nullptr,
     "SELECT Remote_Domain_Execution, RBAC_Privileged_Mode FROM cli WHERE Command_Name='it''s';"},
    {"class_option", false, false, "a'b",
     "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
     "Command_Name='it''s' AND Option='a''b';"},
    {"class_no_option", false, false, nullptr,
     "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
     "Command_Name='it''s' AND Option='';"},
    {"class_any", false, true, nullptr,
     "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
     "Command_Name='it''s';"},
};
INSTANTIATE_TEST_SUITE_P(Forms, CliStatementTest, ::testing::ValuesIn(kCliStatements),
                         rbac_test::case_name<StatementCase>);

// A class read back from cli goes into the lookup quoted: the quote no longer breaks it.
TEST_F(UdroleEntryTest, UdroleLookupQuotesTheClassAndProperty) {
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  StatementLog log(rec->dyn_db);
  EXPECT_EQ(rbac_udrole_check_permission(705, "vendorcfg", nullptr), -1);
  EXPECT_EQ(log.texts(),
            std::vector<std::string>{"SELECT Role5 from udrole where Class='Vendor''s' and Property='';"});
}

// The any-option loop stops at the first grant: the third row's class is never looked up.
TEST_F(UdroleEntryTest, AnyOptionLoopLooksUpRowsInOrderUntilAGrant) {
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  StatementLog log(rec->dyn_db);
  EXPECT_EQ(rbac_udrole_any_opt_check(701, "ud_any"), 0);
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "SELECT Role1 from udrole where Class='Port' and Property='Speed';",
                             "SELECT Role1 from udrole where Class='Port' and Property='';",
                         }));
  EXPECT_EQ(elevations(), 0u);
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 1u) << "one lock around the whole loop";
}

// ---- Locks --------------------------------------------------------------------------------

TEST_F(UdroleEntryTest, SecurityAccountHandleIsGivenBack) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 7; });
  EXPECT_EQ(rbac_udrole_check_permission(702, "portcfg", nullptr), 0);
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"7"}}}));
  EXPECT_EQ(kestos_sim::call_names().back(), "zorv_setuid") << "elevated after the locks are released";
}

TEST_F(UdroleEntryTest, RefusedSecurityAccountLockTakesNothingElse) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  EXPECT_EQ(rbac_udrole_check_permission(702, "portcfg", nullptr), -3);
  EXPECT_EQ(rbac_udrole_any_opt_check(702, "portcfg"), -3);
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbLock", {"0"}}}));
  EXPECT_NE(access(db::paths::kLockFile, F_OK), 0) << "the file lock was never taken";
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kDynamicDb), 0);
  EXPECT_EQ(elevations(), 0u);
}

TEST_F(UdroleEntryTest, RefusedLockThroughTheEntryPointIsAudited) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  set_role("udr_second");
  EXPECT_EQ(rbac_cli_cmd_check("portcfg"), -3);
  authz_test::expect_one_event("rbac_cli_opt_check", "portcfg");
}

// The lock file cannot be opened (its path is a directory): the security-account lock taken
// first is released, and the check ends with -3.
class LockFileRefusedTest : public authz_test::AuthzTest {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    ASSERT_EQ(mkdir(db::paths::kLockFile, 0755), 0);
  }
  void TearDown() override {
    rmdir(db::paths::kLockFile);
    AuthzTest::TearDown();
  }
};

TEST_F(LockFileRefusedTest, SecurityAccountLockIsReleasedInReverse) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 3; });
  EXPECT_EQ(rbac_udrole_check_permission(702, "portcfg", nullptr), -3);
  std::vector<std::string> names;
  for (const Call &c : kestos_sim::calls())
    if (c.fn != "geps_role") names.push_back(c.fn);
  EXPECT_EQ(names, (std::vector<std::string>{"secAcctDbLock", "do_assert", "secAcctDbUnlock"}));
  EXPECT_EQ(calls_of("secAcctDbUnlock"), (std::vector<Call>{{"secAcctDbUnlock", {"3"}}}));
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_udrole_any_opt_check(702, "portcfg"), -3);
  EXPECT_EQ(kestos_sim::count("secAcctDbUnlock"), 1u);
  EXPECT_EQ(elevations(), 0u);
}

// The dynamic database cannot be opened (its path is a directory): both locks are released.
class NoDynamicConnectionTest : public authz_test::AuthzTest {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    rbac_test::remove_file(db::paths::kDynamicDb);
    ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);
  }
  void TearDown() override {
    AuthzTest::TearDown();
    rmdir(db::paths::kDynamicDb);
  }
};

TEST_F(NoDynamicConnectionTest, EndsWithNoConnectionAndReleasesBothLocks) {
  EXPECT_EQ(rbac_udrole_check_permission(702, "portcfg", nullptr), -5);
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"0"}}}));
  EXPECT_TRUE(rbac_test::lock_released());
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_udrole_any_opt_check(702, "portcfg"), -5);
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"0"}}}));
  EXPECT_TRUE(rbac_test::lock_released());
  // The file lock is free again: another process gets the exclusive lock at once.
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  EXPECT_TRUE(writer.holds_within(kPromptMs));
  EXPECT_TRUE(writer.release());
}

// ---- Waiting for a writer -----------------------------------------------------------------

// Runs `check` on a thread of its own (with its own connections).
std::future<int> start(int (*check)()) { return std::async(std::launch::async, check); }

TEST_F(UdroleEntryTest, UserDefinedCheckWaitsForTheWriterThenProceeds) {
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  ASSERT_TRUE(writer.holds_within(kPromptMs));
  std::future<int> check = start([] { return rbac_udrole_check_permission(702, "portcfg", nullptr); });
  EXPECT_EQ(check.wait_for(std::chrono::milliseconds(kMustWaitMs)), std::future_status::timeout)
      << "the check read the dynamic database while a writer held the lock";
  // It waits for the file lock while holding the security-account lock, taken first.
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}}));
  EXPECT_TRUE(writer.release());
  ASSERT_EQ(check.wait_for(std::chrono::milliseconds(kPromptMs)), std::future_status::ready);
  EXPECT_EQ(check.get(), 0);
  EXPECT_EQ(lock_calls(), (std::vector<Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"0"}}}));
  EXPECT_EQ(elevations(), 1u);
}

TEST_F(UdroleEntryTest, RemoteDomainCheckDoesNotWaitForTheWriter) {
  ScopedEnv role_id("ROLE_ID", "remotedomain");
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  ASSERT_TRUE(writer.holds_within(kPromptMs));
  std::future<int> check = start([] { return rbac_udrole_any_opt_check(-1, "rdany2"); });
  ASSERT_EQ(check.wait_for(std::chrono::milliseconds(kPromptMs)), std::future_status::ready)
      << "the remote-domain check waited for the writer";
  EXPECT_EQ(check.get(), 0);
  EXPECT_TRUE(writer.release()) << "the writer held its lock throughout";
}

}  // namespace

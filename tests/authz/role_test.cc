// Caller role resolution: group ids, the environment tests, privilege elevation and its
// exemptions, the lower-case copy, and the audit event's arguments.
#include <cstdlib>
#include <ostream>
#include <string>

#include "authz/authz.h"
#include "fixture.h"

namespace {

// A failing case is shown by its name.
template <class Case>
auto operator<<(std::ostream &os, const Case &c) -> decltype(c.name, os) {
  // The decltype makes this template drop out of overload resolution for types without a name
  // member; its comma expression has the type of os, so the function returns std::ostream &.
  return os << c.name;
}

using rbac_test::ScopedEnv;
using rbac_test::ScopedUids;

// A null role is a legal input, and -1 stands for every role that resolves to no group.
struct GidCase {
  const char *name, *role;
  int want;
};

class RoleGidTest : public ::testing::TestWithParam<GidCase> {};

TEST_P(RoleGidTest, GroupIdOfTheRoleName) {
  const GidCase &c = GetParam();
  EXPECT_EQ(authz::rbac_role_gid(c.role), c.want);
}

// Matching is exact: "fabadmin" gives 600 while "FabAdmin" gives -1. A lookup that gave up when
// its first buffer was too small would answer -1 for "bigrole" instead of 630.
const GidCase kGids[] = {
    {"root_is_zero", "root", 0},
    {"built_in_role", "fabadmin", 600},
    {"highest_built_in_role", "auditor", 700},
    {"first_user_defined_role", "udr_first", 701},
    {"user_defined_role", "udr_tenth", 710},
    {"group_larger_than_the_first_buffer", "bigrole", 630},
    {"no_such_group", "ghost", -1},
    {"case_matters", "FabAdmin", -1},
    {"empty_name", "", -1},
    {"null_name", nullptr, -1},
};
INSTANTIATE_TEST_SUITE_P(Groups, RoleGidTest, ::testing::ValuesIn(kGids), rbac_test::case_name<GidCase>);

struct EnvCase {
  const char *name, *value;  // null: unset
  bool want;
};

class RemoteDomainEnvTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(RemoteDomainEnvTest, RoleIdPrefix) {
  const EnvCase &c = GetParam();
  // env stays in scope until the test body ends, so the variable still holds the case's value when
  // the function reads it.
  ScopedEnv env("ROLE_ID", c.value);
  EXPECT_EQ(authz::rbac_is_remote_domain(), c.want);
}

// The test is a case-sensitive prefix match from the first character. All twelve characters of
// "remotedomain" must be there, so the eleven of "remotedomai" fail, and whatever follows the
// twelfth is ignored.
const EnvCase kRoleIds[] = {
    {"exact_prefix", "remotedomain", true},
    {"prefix_with_more_text", "remotedomain_east", true},
    {"prefix_with_blank", "remotedomain ", true},
    {"different_case", "RemoteDomain", false},
    {"upper_case", "REMOTEDOMAIN_EAST", false},
    {"eleven_characters", "remotedomai", false},
    {"leading_blank", " remotedomain", false},
    {"other_role", "fabadmin", false},
    {"empty", "", false},
    {"unset", nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Values, RemoteDomainEnvTest, ::testing::ValuesIn(kRoleIds),
                         rbac_test::case_name<EnvCase>);

class ServiceExecutionEnvTest : public ::testing::TestWithParam<EnvCase> {};

TEST_P(ServiceExecutionEnvTest, FlagIsExactlyOne) {
  const EnvCase &c = GetParam();
  ScopedEnv env("SVCEXEC_FLAG", c.value);
  EXPECT_EQ(authz::service_execution(), c.want);
}

// The flag is compared as text, not as a number: "01" and "1 " would both convert to 1, yet
// neither counts.
const EnvCase kFlags[] = {
    {"one", "1", true},           {"leading_zero", "01", false}, {"trailing_blank", "1 ", false},
    {"word_true", "true", false}, {"two", "2", false},           {"empty", "", false},
    {"unset", nullptr, false},
};
INSTANTIATE_TEST_SUITE_P(Values, ServiceExecutionEnvTest, ::testing::ValuesIn(kFlags),
                         rbac_test::case_name<EnvCase>);

// ---- Privilege elevation ------------------------------------------------------------------

class ElevateTest : public ::testing::Test {
 protected:
  // These tests compare exact call lists and counts, and some set setuid_result, so each must
  // start without the calls or the result code of the one before.
  void SetUp() override { kestos_sim::reset(); }
};

TEST_F(ElevateTest, RaisesToUserIdZeroSilently) {
  rbac_test::Output o = rbac_test::capture([] { authz::rbac_priv_elevate(); });
  EXPECT_EQ(kestos_sim::calls(), (std::vector<kestos_sim::Call>{{"zorv_setuid", {"0"}}}));
  EXPECT_EQ(o.out, "");
  EXPECT_EQ(o.err, "");
}

TEST_F(ElevateTest, FailedChangePrintsThePlatformsCode) {
  // A nonzero result makes the call fail. The message is expected on standard output, with
  // standard error left empty.
  kestos_sim::update([](kestos_sim::State &s) { s.setuid_result = 1; });
  rbac_test::Output o = rbac_test::capture([] { authz::rbac_priv_elevate(); });
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 1u);
  EXPECT_EQ(o.out, "ERROR: UID change error:1: Command may face permission issues on proceeding further\n");
  EXPECT_EQ(o.err, "");
}

TEST_F(ElevateTest, NegativeCodeIsPrintedAsIs) {
  kestos_sim::update([](kestos_sim::State &s) { s.setuid_result = -13; });
  rbac_test::Output o = rbac_test::capture([] { authz::rbac_priv_elevate(); });
  EXPECT_EQ(o.out, "ERROR: UID change error:-13: Command may face permission issues on proceeding further\n");
}

struct ExemptCase {
  const char *name;
  uid_t ruid, euid;
  bool elevates;
};

class ElevateExemptionTest : public ElevateTest, public ::testing::WithParamInterface<ExemptCase> {};

TEST_P(ElevateExemptionTest, UserId99IsNeverRaised) {
  const ExemptCase &c = GetParam();
  kestos_sim::update([](kestos_sim::State &s) { s.setuid_result = 1; });  // any call would print
  rbac_test::Output o;
  {
    // The inner block ends the changed ids before the expectations run. The two asserts prove that
    // the ids took effect; without them the 98/100 row could pass under the process's own ids.
    ScopedUids ids(c.ruid, c.euid);
    ASSERT_EQ(getuid(), c.ruid);
    ASSERT_EQ(geteuid(), c.euid);
    o = rbac_test::capture([] { authz::rbac_priv_elevate(); });
  }
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), c.elevates ? 1u : 0u);
  // Since every call is set to fail, output appears exactly when a call was made, which confirms
  // the count by a second route.
  EXPECT_EQ(o.out.empty(), !c.elevates) << o.out;
}

// One id equal to 99 is enough for the exemption, whichever it is. The pair 98 and 100 encloses 99
// without matching it, so a range check between the ids would fail here.
const ExemptCase kExempt[] = {
    {"real_99", 99, 0, false},
    {"effective_99", 0, 99, false},
    {"both_99", 99, 99, false},
    {"real_98_and_effective_100", 98, 100, true},
};
INSTANTIATE_TEST_SUITE_P(Uids, ElevateExemptionTest, ::testing::ValuesIn(kExempt),
                         rbac_test::case_name<ExemptCase>);

// ---- Lower-case copy ----------------------------------------------------------------------

TEST(StrToLowerTest, NewCopyInLowerCase) {
  const char *name = "/USR/Bin/PortCfg-2";
  char *copy = authz::rbac_str_tolower(name);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, name);
  EXPECT_STREQ(copy, "/usr/bin/portcfg-2");
  EXPECT_STREQ(name, "/USR/Bin/PortCfg-2") << "the original is left alone";
  // The copy is heap memory that the caller owns and releases with free.
  std::free(copy);
}

TEST(StrToLowerTest, BytesOutsideAsciiStayInTheCLocale) {
  // In Latin-1, 0xC9 would become 0xE9; in the C locale only the T changes. T also ends the hex
  // escape, which a letter from A to F would have extended.
  char *copy = authz::rbac_str_tolower("\xC9T\xE9");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "\xC9t\xE9");
  std::free(copy);
}

TEST(StrToLowerTest, NullAndEmpty) {
  EXPECT_EQ(authz::rbac_str_tolower(nullptr), nullptr);
  // Empty input still yields an allocated string, unlike null, so it has to be freed too.
  char *copy = authz::rbac_str_tolower("");
  ASSERT_NE(copy, nullptr);
  EXPECT_STREQ(copy, "");
  std::free(copy);
}

// ---- Audit event --------------------------------------------------------------------------

TEST(AuditTest, RefusalEventCarriesItsArgumentsInOrder) {
  kestos_sim::reset();
  audit::refusal("rbac_cli_opt_check", 321, "/USR/bin/PortCfg");
  // The handle is fetched before the event is logged. The number 321 arrives as text, and the
  // command path keeps its capitals.
  std::vector<kestos_sim::Call> want = {
      {"rasevt_gethndl_internal", {}},
      {"rasevt_log2",
       {"rbac_enf", "rbac_cli_opt_check", "321", "KTS", "handle", "0", "1", "0x005600fd",
        "/USR/bin/PortCfg"}},
  };
  EXPECT_EQ(kestos_sim::calls(), want);
}

}  // namespace

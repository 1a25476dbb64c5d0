// In a secure-execution process (here: set-user-ID root, run by an unprivileged user) the
// environment comes from the less privileged caller: SVCEXEC_FLAG and ROLE_ID must grant nothing
// there, while they do in an ordinary process.  The probe is a real program, copied, made
// set-user-ID root and run under a real unprivileged user id; uid_wrapper cannot fake this.
#include <string>
#include <vector>

#include "authz_fixture.h"
#include "setuid.h"

namespace {

using rbac_test::Report;

class SecureExecutionTest : public authz_test::AuthzTest {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    if (!probe_.skip_reason().empty()) GTEST_SKIP() << probe_.skip_reason();
  }

  // The plain copy runs in an ordinary process, the set-user-ID copy in secure-execution mode;
  // both checks must have run for the comparison to mean anything.
  void run_both(const std::vector<std::string> &env, const char *role, const char *cmd) {
    plain_report_ = probe_.run(false, env, {role, cmd});
    secure_report_ = probe_.run(true, env, {role, cmd});
    ASSERT_EQ(plain_report_["secure"], "0") << "the plain copy must run as an ordinary process";
    ASSERT_EQ(plain_report_["ids"], "65534 65534");
    ASSERT_EQ(secure_report_["secure"], "1") << "the set-user-ID copy did not run in secure-execution mode";
    ASSERT_EQ(secure_report_["ids"], "65534 0");
  }

  rbac_test::SetuidProbe probe_{AUTHZ_SECURE_PROBE};
  Report plain_report_, secure_report_;
};

TEST_F(SecureExecutionTest, ServiceExecutionFlagGrantsNothingThere) {
  run_both({"SVCEXEC_FLAG=1"}, "root", "nosuchcmd");
  EXPECT_EQ(plain_report_["service_execution"], "1");
  EXPECT_EQ(plain_report_["result"], "0") << "an ordinary process grants every command";
  EXPECT_EQ(plain_report_["elevations"], "1");

  EXPECT_EQ(secure_report_["getenv_SVCEXEC_FLAG"], "1") << "the loader leaves the variable in place";
  EXPECT_EQ(secure_report_["service_execution"], "0") << "but it must not count";
  EXPECT_EQ(secure_report_["result"], "-2") << "judged as the built-in role root: no such command";
  EXPECT_EQ(secure_report_["elevations"], "0");
}

TEST_F(SecureExecutionTest, RemoteDomainRoleIdGrantsNothingThere) {
  // rdcmd: allowed for remote-domain callers, refused to root's own cell.
  run_both({"ROLE_ID=remotedomain_east"}, "root", "rdcmd");
  EXPECT_EQ(plain_report_["remote_domain"], "1");
  EXPECT_EQ(plain_report_["result"], "0");

  EXPECT_EQ(secure_report_["getenv_ROLE_ID"], "remotedomain_east");
  EXPECT_EQ(secure_report_["remote_domain"], "0");
  EXPECT_EQ(secure_report_["result"], "-1") << "judged by the role's own permissions";
  EXPECT_EQ(secure_report_["elevations"], "0");
}

TEST_F(SecureExecutionTest, WithoutTheVariablesBothDecideAlike) {
  run_both({}, "root", "portcfg");
  EXPECT_EQ(plain_report_["result"], "0");
  EXPECT_EQ(plain_report_["elevations"], "1");
  EXPECT_EQ(secure_report_["result"], "0");
  EXPECT_EQ(secure_report_["elevations"], "1");
}

}  // namespace

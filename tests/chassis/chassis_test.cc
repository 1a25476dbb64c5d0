// Re-execution in chassis context, with real processes: each case runs the operation in a forked
// child whose argument vector names the process helper, which prints what the new image sees.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "fixture.h"
#include "setuid.h"

namespace {

using rbac_test::case_name;

enum class Op { kSet, kRbacSet };

struct ChildRun {
  bool returned = false;  // the operation returned (no exec took place)
  int rc = 0;
  std::string out, err;
  std::vector<std::string> trace;  // platform calls, from the simulator's trace file
  std::string env(const std::string &name) const {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
      if (line.rfind("env " + name + "=", 0) == 0) return line.substr(4 + name.size() + 1);
    return "<unset>";
  }
  bool printed(const std::string &line) const {
    return ("\n" + out).find("\n" + line + "\n") != std::string::npos;
  }
};

std::string slurp_fd(int fd) {
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  close(fd);
  return text;
}

class ChassisTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    rbac_test::Schema schema = rbac_test::Schema::static_db();
    write_static(
        schema.sql() + schema.insert("cli", {"Command_Name", "Option", "CONTEXT_Type"}) +
        "('fwload','','CHASSIS_CONTEXT'),('fwload','--now','CHASSIS_CONTEXT'),"
        "('fwload','--vf','VF_CONTEXT'),('zonelist','','VF_CONTEXT'),('portstats','','PERMIT_BOTH_CONTEXT'),"
        "('oldtool','','N/A');");
    trace_ = std::string(db::paths::kStaticDb) + ".trace";
    rbac_test::remove_file(trace_);
    kestos_sim::update([this](kestos_sim::State &s) {
      s.vf_enabled = 1;
      s.my_switch = 2;
      s.gid_roles[600] = "fabadmin";
      s.trace_path = trace_;
    });
  }
  void TearDown() override {
    rbac_test::remove_file(trace_);
    RbacTest::TearDown();
  }

  // Runs `op` in a child with `env` applied (null value: unset) and SIGUSR1 blocked.
  ChildRun run(Op op, const char *cmd, const char *opt,
               std::vector<std::pair<const char *, const char *>> env, std::vector<const char *> argv = {}) {
    if (argv.empty()) argv = {rbac_test::helper_program(), "first", "second arg"};
    argv.push_back(nullptr);
    int out[2], err[2], result[2];
    EXPECT_EQ(pipe(out), 0);
    EXPECT_EQ(pipe(err), 0);
    EXPECT_EQ(pipe2(result, O_CLOEXEC), 0);  // closed by a successful exec
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      dup2(err[1], STDERR_FILENO);
      close(out[0]);
      close(err[0]);
      close(result[0]);
      for (auto [name, value] : env) value ? setenv(name, value, 1) : unsetenv(name);
      sigset_t mask;
      sigemptyset(&mask);
      sigaddset(&mask, SIGUSR1);
      sigprocmask(SIG_BLOCK, &mask, nullptr);
      char **args = const_cast<char **>(argv.data());
      int rc =
          op == Op::kSet ? set_chassis_context(cmd, opt, 0, args) : rbac_set_chassis_context(cmd, 0, args);
      std::fflush(nullptr);
      // What the process looks like after a returning call.
      for (const char *name : {"CURRENT_VF", "KESTOS_SWITCHNO", "ROLE_ID", "CURRENT_SWITCH"}) {
        const char *v = getenv(name);
        if (v) std::printf("env %s=%s\n", name, v);
      }
      std::fflush(nullptr);
      if (write(result[1], &rc, sizeof rc) != sizeof rc) _exit(3);
      _exit(0);
    }
    close(out[1]);
    close(err[1]);
    close(result[1]);
    ChildRun r;
    // The helper's output can be larger than a pipe: read it before the result.
    r.out = slurp_fd(out[0]);
    r.err = slurp_fd(err[0]);
    std::string rc = slurp_fd(result[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child failed: " << status;
    if (rc.size() == sizeof(int)) {
      r.returned = true;
      std::memcpy(&r.rc, rc.data(), sizeof(int));
    }
    std::ifstream in(trace_);
    for (std::string line; std::getline(in, line);) r.trace.push_back(line);
    return r;
  }

  std::string trace_;
};

std::string env_value(const std::vector<std::pair<const char *, const char *>> &env,
                      const std::string &name) {
  std::string value = "<unset>";
  for (auto [n, v] : env)
    if (name == n) value = v ? v : "<unset>";
  return value;
}

const std::vector<std::pair<const char *, const char *>> kInFabric = {{"CURRENT_VF", "5"},
                                                                      {"CHASSIS_ROLEID", "600"},
                                                                      {"ROLE_ID", "zoneadmin"},
                                                                      {"CURRENT_SWITCH", nullptr},
                                                                      {"KESTOS_SWITCHNO", "3"}};

TEST_F(ChassisTest, ReexecutesFromAFabricWithTheChassisEnvironment) {
  struct Case {
    Op op;
    const char *cmd, *opt;
    std::vector<std::string> trace;
    std::string current_switch;
  };
  const Case cases[] = {
      {Op::kSet,
       "/usr/sbin/FWLoad",
       "--now",
       {"scf_get_vf", "getRoleFromGId 600", "getMySwitch", "ipcExit", "kestos_exit"},
       "2"},
      {Op::kRbacSet,
       "/usr/sbin/FWLoad",
       nullptr,
       {"scf_get_vf", "getRoleFromGId 600", "ipcExit", "kestos_exit"},
       "<unset>"},
  };
  for (const Case &c : cases) {
    rbac_test::remove_file(trace_);
    ChildRun r = run(c.op, c.cmd, c.opt, kInFabric);
    SCOPED_TRACE(c.op == Op::kSet ? "set_chassis_context" : "rbac_set_chassis_context");
    EXPECT_FALSE(r.returned) << "rc " << r.rc << "\n" << r.out << r.err;
    EXPECT_TRUE(r.printed(std::string("arg 0 ") + rbac_test::helper_program())) << r.out;
    EXPECT_TRUE(r.printed("arg 1 first"));
    EXPECT_TRUE(r.printed("arg 2 second arg"));
    EXPECT_TRUE(r.printed("sigmask empty")) << r.out;
    EXPECT_EQ(r.env("CURRENT_VF"), "255");
    EXPECT_EQ(r.env("KESTOS_SWITCHNO"), "-1");
    EXPECT_EQ(r.env("ROLE_ID"), "fabadmin");
    EXPECT_EQ(r.env("CURRENT_SWITCH"), c.current_switch);
    EXPECT_EQ(r.env("CHASSIS_ROLEID"), "600");
    EXPECT_EQ(r.trace, c.trace);
    EXPECT_EQ(r.err, "");
  }
}

TEST_F(ChassisTest, TheReexecutedRunIsLetThrough) {
  for (Op op : {Op::kSet, Op::kRbacSet}) {
    ChildRun first = run(op, "fwload", nullptr, kInFabric);
    ASSERT_FALSE(first.returned);
    // The new image calls the operation again with the environment it was given.
    ChildRun second = run(op, "fwload", nullptr,
                          {{"CURRENT_VF", "255"}, {"CHASSIS_ROLEID", "600"}, {"ROLE_ID", "fabadmin"}});
    EXPECT_TRUE(second.returned);
    EXPECT_EQ(second.rc, 0);
    EXPECT_EQ(second.err, "");
  }
}

struct CarryOnCase {
  const char *name;
  Op op;
  const char *cmd, *opt;
  std::vector<std::pair<const char *, const char *>> env;
  bool vf_enabled;
  int rc;
  std::string err;
};

class ChassisOutcomeTest : public ChassisTest, public ::testing::WithParamInterface<CarryOnCase> {};

// Every way the operation returns, with its result, its message and an unchanged environment.
TEST_P(ChassisOutcomeTest, ReturnsWithoutReexecuting) {
  const CarryOnCase &c = GetParam();
  if (!c.vf_enabled) kestos_sim::update([](kestos_sim::State &s) { s.vf_enabled = 0; });
  auto env = kInFabric;
  env.insert(env.end(), c.env.begin(), c.env.end());
  ChildRun r = run(c.op, c.cmd, c.opt, env);
  ASSERT_TRUE(r.returned) << r.out;
  EXPECT_EQ(r.rc, c.rc);
  EXPECT_EQ(r.err, c.err);
  EXPECT_EQ(r.env("CURRENT_VF"), env_value(env, "CURRENT_VF"));
  EXPECT_EQ(r.env("ROLE_ID"), env_value(env, "ROLE_ID"));
  EXPECT_EQ(r.env("KESTOS_SWITCHNO"), "3");
  EXPECT_EQ(r.env("CURRENT_SWITCH"), "<unset>");
  for (const std::string &call : r.trace) EXPECT_NE(call, "ipcExit");
}

const CarryOnCase kOutcomes[] = {
    {"vf_off_set", Op::kSet, "fwload", nullptr, {}, false, 0, ""},
    {"vf_off_rbac_set", Op::kRbacSet, "fwload", nullptr, {}, false, 0, ""},
    {"remote_domain_set", Op::kSet, "fwload", nullptr, {{"ROLE_ID", "remotedomain7"}}, true, 0, ""},
    {"vf_context_rule", Op::kSet, "fwload", "--vf", {}, true, 0, ""},
    {"permit_both_rule", Op::kRbacSet, "portstats", nullptr, {}, true, 0, ""},
    {"na_rule", Op::kSet, "oldtool", nullptr, {}, true, 0, ""},
    {"no_row", Op::kRbacSet, "unknown", nullptr, {}, true, 0, ""},
    {"already_chassis", Op::kSet, "fwload", nullptr, {{"CURRENT_VF", "255"}}, true, 0, ""},
    {"already_chassis_trailing_text",
     Op::kRbacSet,
     "fwload",
     nullptr,
     {{"CURRENT_VF", " 255abc"}},
     true,
     0,
     ""},
    {"current_vf_unset", Op::kSet, "fwload", nullptr, {{"CURRENT_VF", nullptr}}, true, -1, ""},
    {"role_id_missing_set",
     Op::kSet,
     "FWLoad",
     nullptr,
     {{"CHASSIS_ROLEID", nullptr}},
     true,
     -1,
     "FWLoad:Chassis RoleId environment variable missing.\n"},
    {"role_id_missing_rbac_set",
     Op::kRbacSet,
     "FWLoad",
     nullptr,
     {{"CHASSIS_ROLEID", nullptr}},
     true,
     -1,
     "Permission for chassis context doesn't exist\n"},
    {"role_id_negative_set",
     Op::kSet,
     "fwload",
     nullptr,
     {{"CHASSIS_ROLEID", "-3"}},
     true,
     -1,
     "fwload:Invalid Chassis Role.\n"},
    {"role_id_negative_rbac_set",
     Op::kRbacSet,
     "fwload",
     nullptr,
     {{"CHASSIS_ROLEID", "-3"}},
     true,
     -1,
     "Permission for chassis context doesn't exist\n"},
    {"role_id_without_role_set",
     Op::kSet,
     "fwload",
     nullptr,
     {{"CHASSIS_ROLEID", "605"}},
     true,
     -1,
     "fwload: Invalid Chassis Role Id.\n"},
    {"role_id_letters_read_as_zero",
     Op::kRbacSet,
     "fwload",
     nullptr,
     {{"CHASSIS_ROLEID", "abc"}},
     true,
     -1,
     "Invalid chassis role ID\n"},
    {"null_command_set", Op::kSet, nullptr, nullptr, {}, true, 0, "Error finding VF type: -4\n"},
    {"null_command_rbac_set", Op::kRbacSet, nullptr, nullptr, {}, true, 0, "Error finding VF type: -4\n"},
};
INSTANTIATE_TEST_SUITE_P(Cases, ChassisOutcomeTest, ::testing::ValuesIn(kOutcomes), case_name<CarryOnCase>);

TEST_F(ChassisTest, LettersInChassisRoleIdAskForGroupZero) {
  ChildRun r = run(Op::kSet, "fwload", nullptr, {{"CURRENT_VF", "5"}, {"CHASSIS_ROLEID", "abc"}});
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.trace, (std::vector<std::string>{"scf_get_vf", "getRoleFromGId 0"}));
}

TEST_F(ChassisTest, ChassisRoleIdBeyondAGroupIdIsNotWrappedOntoAnother) {
  // 4294967896 is 600 modulo 2^32: wrapped, it would name the chassis role of group 600.
  ChildRun r = run(Op::kSet, "fwload", nullptr, {{"CURRENT_VF", "5"}, {"CHASSIS_ROLEID", "4294967896"}});
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.err, "fwload: Invalid Chassis Role Id.\n");
  EXPECT_EQ(r.trace, (std::vector<std::string>{"scf_get_vf", "getRoleFromGId 2147483647"}));
}

TEST_F(ChassisTest, RemoteDomainCallerOfSetChassisContextMakesNoPlatformCall) {
  ChildRun r = run(Op::kSet, "fwload", nullptr, {{"CURRENT_VF", "5"}, {"ROLE_ID", "remotedomain"}});
  ASSERT_TRUE(r.returned);
  EXPECT_EQ(r.rc, 0);
  EXPECT_TRUE(r.trace.empty());
  // The other operation has no remote-domain exemption.
  ChildRun other = run(Op::kRbacSet, "fwload", nullptr,
                       {{"CURRENT_VF", "5"}, {"CHASSIS_ROLEID", "600"}, {"ROLE_ID", "remotedomain"}});
  EXPECT_FALSE(other.returned);
  EXPECT_EQ(other.env("ROLE_ID"), "fabadmin");
}

TEST_F(ChassisTest, FailedExecReportsAndKeepsTheChassisEnvironment) {
  const char *missing = "/nonexistent/fwload-helper";
  ChildRun set = run(Op::kSet, "fwload", nullptr, kInFabric, {missing});
  ASSERT_TRUE(set.returned);
  EXPECT_EQ(set.rc, -1);
  EXPECT_TRUE(set.printed("Command not found")) << set.out;
  EXPECT_EQ(set.env("CURRENT_VF"), "255");
  EXPECT_EQ(set.env("ROLE_ID"), "fabadmin");
  EXPECT_EQ(set.env("CURRENT_SWITCH"), "2");

  ChildRun rbac_set = run(Op::kRbacSet, "FWLoad", nullptr, kInFabric, {missing});
  ASSERT_TRUE(rbac_set.returned);
  EXPECT_EQ(rbac_set.rc, -1);
  EXPECT_TRUE(rbac_set.printed("cmd :FWLoad, Command not found, rc:-1, errno:2")) << rbac_set.out;
  EXPECT_EQ(rbac_set.env("KESTOS_SWITCHNO"), "-1");
}

TEST_F(ChassisTest, MissingArgumentVectorIsRefusedBeforeAnythingChanges) {
  for (Op op : {Op::kSet, Op::kRbacSet}) {
    ChildRun r = run(op, "fwload", nullptr, kInFabric, {nullptr});
    ASSERT_TRUE(r.returned);
    EXPECT_EQ(r.rc, RBAC_EINVAL);
    EXPECT_EQ(r.env("CURRENT_VF"), "5");
    EXPECT_EQ(r.env("ROLE_ID"), "zoneadmin");
    for (const std::string &call : r.trace) EXPECT_NE(call, "ipcExit");
  }
}

}  // namespace

namespace {

// In a set-user-ID process the caller's environment must not choose the chassis role nor claim a
// remote domain: CHASSIS_ROLEID and ROLE_ID read as unset there.
class ChassisSecureExecutionTest : public ChassisTest {
 protected:
  void SetUp() override {
    ChassisTest::SetUp();
    if (!probe_.skip_reason().empty()) GTEST_SKIP() << probe_.skip_reason();
  }
  rbac_test::SetuidProbe probe_{CHASSIS_PROBE};
};

TEST_F(ChassisSecureExecutionTest, ChassisRoleIsNotTakenFromTheCallersEnvironment) {
  const std::vector<std::string> env = {"CURRENT_VF=5", "CHASSIS_ROLEID=600", "PATH=/bin:/usr/bin"};
  rbac_test::Report plain = probe_.run(false, env, {"fwload"});
  ASSERT_EQ(plain["secure"], "0");
  EXPECT_EQ(plain["reexecuted"], "ROLE_ID=fabadmin") << "an ordinary process re-executes";

  rbac_test::Report secure = probe_.run(true, env, {"fwload"});
  ASSERT_EQ(secure["secure"], "1");
  EXPECT_EQ(secure.count("reexecuted"), 0u);
  EXPECT_EQ(secure["fwload:Chassis"], "RoleId environment variable missing.");
  EXPECT_EQ(secure["result"], "-1");
}

TEST_F(ChassisSecureExecutionTest, RemoteDomainIsNotTakenFromTheCallersEnvironment) {
  const std::vector<std::string> env = {"CURRENT_VF=5", "ROLE_ID=remotedomain", "PATH=/bin:/usr/bin"};
  rbac_test::Report plain = probe_.run(false, env, {"fwload"});
  EXPECT_EQ(plain["result"], "0") << "an ordinary remote-domain caller carries on";
  rbac_test::Report secure = probe_.run(true, env, {"fwload"});
  ASSERT_EQ(secure["secure"], "1");
  EXPECT_EQ(secure["result"], "-1") << "judged as any caller: no chassis role";
}

}  // namespace

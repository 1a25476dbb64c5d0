// In a secure-execution process (here: set-user-ID root, run by an unprivileged user) the
// environment comes from the less privileged caller: SVCEXEC_FLAG and ROLE_ID must grant nothing
// there, while they do in an ordinary process.  The probe is a real program, copied, made
// set-user-ID root and run under a real unprivileged user id; uid_wrapper cannot fake this.
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "authz_fixture.h"

namespace {

namespace fs = std::filesystem;

constexpr const char *kNobody = "65534";

// The kernel's real user id of this process, past uid_wrapper's fake one.
long kernel_real_uid() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Uid:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  return -1;
}

// Every directory from `dir` up to / can be searched by other users.
bool searchable_by_others(fs::path dir) {
  for (;; dir = dir.parent_path()) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || (st.st_mode & S_IXOTH) == 0) return false;
    if (dir == dir.root_path()) return true;
  }
}

// A fresh directory on a mount that honours set-user-ID bits, searchable by the unprivileged
// user; empty with the reasons in *why when there is none.
std::string make_setuid_dir(std::string *why) {
  std::vector<std::string> bases;
  if (const char *tmp = std::getenv("TMPDIR")) bases.push_back(tmp);
  bases.push_back("/tmp");
  bases.push_back(AUTHZ_TEST_BUILD_DIR);
  for (const std::string &base : bases) {
    struct statvfs vfs;
    if (statvfs(base.c_str(), &vfs) != 0) {
      *why += base + ": " + std::strerror(errno) + "; ";
      continue;
    }
    if (vfs.f_flag & ST_NOSUID) {
      *why += base + ": mounted nosuid; ";
      continue;
    }
    if (!searchable_by_others(base)) {
      *why += base + ": not searchable by other users; ";
      continue;
    }
    std::string templ = base + "/rbac-secure-XXXXXX";
    if (mkdtemp(templ.data()) == nullptr) {
      *why += base + ": " + std::strerror(errno) + "; ";
      continue;
    }
    chmod(templ.c_str(), 0711);
    return templ;
  }
  return "";
}

using Report = std::map<std::string, std::string>;

class SecureExecutionTest : public authz_test::AuthzTest {
 protected:
  void SetUp() override {
    AuthzTest::SetUp();
    if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1)
      GTEST_SKIP() << "no_new_privs is set: set-user-ID bits are not honoured in this process tree";
    if (kernel_real_uid() != 0)
      GTEST_SKIP() << "needs to run as the real root to install a set-user-ID helper";
    std::string why;
    dir_ = make_setuid_dir(&why);
    if (dir_.empty()) GTEST_SKIP() << "no directory that honours set-user-ID bits: " << why;
    plain_ = dir_ + "/probe";
    setuid_ = dir_ + "/probe-setuid";
    std::error_code ec;
    ASSERT_TRUE(fs::copy_file(AUTHZ_SECURE_PROBE, plain_, ec)) << ec.message();
    ASSERT_TRUE(fs::copy_file(AUTHZ_SECURE_PROBE, setuid_, ec)) << ec.message();
    ASSERT_EQ(chmod(plain_.c_str(), 0755), 0);
    ASSERT_EQ(chown(setuid_.c_str(), 0, 0), 0) << std::strerror(errno);
    ASSERT_EQ(chmod(setuid_.c_str(), 04755), 0) << std::strerror(errno);
  }
  void TearDown() override {
    if (!dir_.empty()) {
      unlink(setuid_.c_str());
      unlink(plain_.c_str());
      rmdir(dir_.c_str());
    }
    AuthzTest::TearDown();
  }

  // Runs `program` as the unprivileged user with only `env` as its environment (no preloaded
  // wrappers) and reads its report.
  Report run(const std::string &program, const std::vector<std::string> &env, const char *role,
             const char *cmd) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "pipe";
      return {};
    }
    std::vector<char *> envp;
    for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
    envp.push_back(nullptr);
    std::vector<char *> argv = {const_cast<char *>(AUTHZ_RUN_AS),
                                const_cast<char *>(kNobody),
                                const_cast<char *>(kNobody),
                                const_cast<char *>(program.c_str()),
                                const_cast<char *>(role),
                                const_cast<char *>(cmd),
                                nullptr};
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      execve(AUTHZ_RUN_AS, argv.data(), envp.data());
      _exit(127);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "probe status " << status << "\n" << text;
    Report report;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
      std::size_t blank = line.find(' ');
      if (blank != std::string::npos) report[line.substr(0, blank)] = line.substr(blank + 1);
    }
    return report;
  }

  // The plain copy runs in an ordinary process, the set-user-ID copy in secure-execution mode;
  // both checks must have run for the comparison to mean anything.
  void run_both(const std::vector<std::string> &env, const char *role, const char *cmd) {
    plain_report_ = run(plain_, env, role, cmd);
    secure_report_ = run(setuid_, env, role, cmd);
    ASSERT_EQ(plain_report_["secure"], "0") << "the plain copy must run as an ordinary process";
    ASSERT_EQ(plain_report_["ids"], "65534 65534");
    ASSERT_EQ(secure_report_["secure"], "1") << "the set-user-ID copy did not run in secure-execution mode";
    ASSERT_EQ(secure_report_["ids"], "65534 0");
  }

  std::string dir_, plain_, setuid_;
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

// In a secure-execution process (set-user-ID here) CURRENT_VF comes from a less privileged caller:
// it must not be able to claim chassis context.  Tested with a real set-user-ID copy of a probe
// program, run as an unprivileged user; the same probe without the bit reads the variable.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;

constexpr uid_t kNobody = 65534;

class SecureExecTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    // The kernel's ids, not uid_wrapper's: only real root can make a set-user-ID root program.
    if (real_euid() != 0) GTEST_SKIP() << "making a set-user-ID program needs root";
    char templ[] = "/tmp/rbac_secure_XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    ASSERT_EQ(chmod(dir_.c_str(), 0755), 0);
    write_cli({CliRow{"chassistool", "", "N/A", "N/A", "CHASSIS_CONTEXT"}});
    ASSERT_EQ(chmod(db::paths::kStaticDb, 0644), 0);
  }
  void TearDown() override {
    for (const std::string &p : copies_) unlink(p.c_str());
    if (!dir_.empty()) rmdir(dir_.c_str());
    ContextTest::TearDown();
  }

  // A copy of the probe with `mode`, owned by root.
  std::string copy_probe(const char *name, mode_t mode) {
    std::string path = dir_ + "/" + name;
    std::ifstream in(RBAC_VF_PROBE, std::ios::binary);
    std::ofstream out(path, std::ios::binary);
    out << in.rdbuf();
    out.close();
    EXPECT_TRUE(in.good() || in.eof()) << RBAC_VF_PROBE;
    EXPECT_EQ(chown(path.c_str(), 0, 0), 0);
    EXPECT_EQ(chmod(path.c_str(), mode), 0);
    copies_.push_back(path);
    return path;
  }

  // The effective user id as the kernel sees it (the preloaded uid_wrapper answers geteuid and
  // even syscall() with its own ids).
  static long real_euid() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long ruid = -1, euid = -1;
    while (status >> key)
      if (key == "Uid:") {
        status >> ruid >> euid;
        break;
      }
    return euid;
  }

  // Runs `program chassistool` as user nobody with CURRENT_VF=255; its standard output, and
  // "exit <status>" when it did not end with 0.  The probe itself drops to nobody, started with
  // an environment that preloads no wrapper, so the drop is real.
  static std::string run_as_nobody(const std::string &program) {
    // Everything the child needs is built before the fork.
    const std::string nobody = std::to_string(kNobody);
    char *const argv[] = {const_cast<char *>(RBAC_VF_PROBE),  const_cast<char *>("--as"),
                          const_cast<char *>(nobody.c_str()), const_cast<char *>(program.c_str()),
                          const_cast<char *>("chassistool"),  nullptr};
    char *const envp[] = {const_cast<char *>("CURRENT_VF=255"),
                          const_cast<char *>("ASAN_OPTIONS=detect_leaks=0:verify_asan_link_order=0"),
                          const_cast<char *>("PATH=/usr/bin:/bin"), nullptr};
    int out[2];
    if (pipe(out) != 0) return "pipe failed";
    pid_t pid = fork();
    if (pid == 0) {
      dup2(out[1], STDOUT_FILENO);
      close(out[0]);
      close(out[1]);
      execve(RBAC_VF_PROBE, argv, envp);
      _exit(4);
    }
    close(out[1]);
    std::string text;
    char buf[512];
    ssize_t n;
    while ((n = read(out[0], buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) text += "exit " + std::to_string(status) + "\n";
    return text;
  }

  std::string dir_;
  std::vector<std::string> copies_;
};

TEST_F(SecureExecTest, CurrentVfOfTheCallerIsNotBelievedInASetUserIdProgram) {
  std::string plain = run_as_nobody(copy_probe("plain_probe", 0755));
  ASSERT_EQ(plain, "secure=0\nrc=0\n") << "the probe cannot run as nobody";
  std::string setuid_out = run_as_nobody(copy_probe("setuid_probe", 04755));
  if (setuid_out.rfind("secure=0\n", 0) == 0) GTEST_SKIP() << "set-user-ID programs do not run securely here";
  EXPECT_EQ(setuid_out, "secure=1\nContext unavailable\nEnvironment information is not available\nrc=-1\n");
}

}  // namespace

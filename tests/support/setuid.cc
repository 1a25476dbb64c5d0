/*
 * Installs two copies of a probe program, one of them set-user-ID root, and runs either as an
 * unprivileged user through the run_as helper. The constructor first checks that the kernel would
 * honour the bit and that the process is really root, then picks a directory and copies. If a
 * check fails, it leaves the reason in why_, so callers look at skip_reason() before run(). run()
 * collects the child's output through a pipe and splits it into a Report, and the destructor
 * removes the copies.
 */
#include "setuid.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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
#include <sstream>

namespace rbac_test {

namespace {

namespace fs = std::filesystem;

constexpr const char *kNobody = "65534";

// The kernel's real user id of this process, past uid_wrapper's fake one.
long kernel_real_uid() {
  std::ifstream status("/proc/self/status");
  std::string line;
  // The first number after "Uid:" is the real id, and strtol() skips the tab before it:
  // "Uid:\t1000\t0" gives 1000. The -1 below never equals root's 0, so an unreadable status counts
  // as not root.
  while (std::getline(status, line))
    if (line.rfind("Uid:", 0) == 0) return std::strtol(line.c_str() + 4, nullptr, 10);
  return -1;
}

// Every directory from `dir` up to / can be searched by other users.
bool searchable_by_others(fs::path dir) {
  for (;; dir = dir.parent_path()) {
    struct stat st;
    // A relative path shrinks to an empty one, for which stat() fails, so the loop ends with
    // false.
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
  bases.push_back(RBAC_TEST_BUILD_DIR);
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
    // mkdtemp() creates the directory with mode 0700; 0711 lets the unprivileged user reach a copy
    // by name without listing the directory.
    chmod(templ.c_str(), 0711);
    return templ;
  }
  return "";
}

}  // namespace

SetuidProbe::SetuidProbe(const std::string &program) {
  if (prctl(PR_GET_NO_NEW_PRIVS, 0, 0, 0, 0) == 1) {
    why_ = "no_new_privs is set: set-user-ID bits are not honoured in this process tree";
    return;
  }
  if (kernel_real_uid() != 0) {
    why_ = "needs to run as the real root to install a set-user-ID helper";
    return;
  }
  dir_ = make_setuid_dir(&why_);
  if (dir_.empty()) {
    why_ = "no directory that honours set-user-ID bits: " + why_;
    return;
  }
  // A base rejected before a usable one leaves its reason in why_, which would otherwise read as a
  // reason to skip.
  why_.clear();
  plain_ = dir_ + "/probe";
  setuid_ = dir_ + "/probe-setuid";
  std::error_code ec;
  if (!fs::copy_file(program, plain_, ec) || !fs::copy_file(program, setuid_, ec)) {
    ADD_FAILURE() << "cannot copy " << program << ": " << ec.message();
    return;
  }
  EXPECT_EQ(chmod(plain_.c_str(), 0755), 0);
  EXPECT_EQ(chown(setuid_.c_str(), 0, 0), 0) << std::strerror(errno);
  // Set after chown(), because Linux clears the set-user-ID bit of an executable when its owner
  // changes.
  EXPECT_EQ(chmod(setuid_.c_str(), 04755), 0) << std::strerror(errno);
}

SetuidProbe::~SetuidProbe() {
  if (dir_.empty()) return;
  unlink(setuid_.c_str());
  unlink(plain_.c_str());
  rmdir(dir_.c_str());
}

Report SetuidProbe::run(bool setuid, const std::vector<std::string> &env,
                        const std::vector<std::string> &args) const {
  int out[2];
  if (pipe2(out, O_CLOEXEC) != 0) {
    ADD_FAILURE() << "pipe";
    return {};
  }
  std::vector<char *> envp;
  for (const std::string &e : env) envp.push_back(const_cast<char *>(e.c_str()));
  envp.push_back(nullptr);
  const std::string &program = setuid ? setuid_ : plain_;
  std::vector<char *> argv = {const_cast<char *>(RBAC_RUN_AS), const_cast<char *>(kNobody),
                              const_cast<char *>(kNobody), const_cast<char *>(program.c_str())};
  for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // The duplicates do not inherit O_CLOEXEC, so they survive execve() while the original pipe
    // ends close.
    dup2(out[1], STDOUT_FILENO);
    dup2(out[1], STDERR_FILENO);
    execve(RBAC_RUN_AS, argv.data(), envp.data());
    _exit(127);
  }
  // While the parent holds a write end, read() never reports the end of the output. Reading to
  // that end before waitpid() also keeps a child with much output from blocking on a full pipe.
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
    // Splits at the first blank, so "key a b" stores "a b" under key. Lines without a blank are
    // dropped, and a repeated key keeps its last value.
    if (blank != std::string::npos) report[line.substr(0, blank)] = line.substr(blank + 1);
  }
  return report;
}

}  // namespace rbac_test

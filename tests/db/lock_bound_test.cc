// The wait for the cross-process lock is bounded.  The lock file may be opened by every user, so
// another user's process that holds it for ever must not stop the calls that take it: each one
// gives up with RBAC_ELOCK once the wait has lasted the bound, however many signals arrive.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fixture.h"
#include "small_db.h"

namespace {

using Clock = std::chrono::steady_clock;

// Lets a signal interrupt whatever the thread waits in, doing nothing else.
extern "C" void ignore_signal(int) {}

// A process of user 65534 that holds the whole lock file (the peers' classic write lock).
class ForeignHolder {
 public:
  ForeignHolder() {
    int to_child[2], from_child[2];
    if (pipe2(to_child, O_CLOEXEC) != 0 || pipe2(from_child, O_CLOEXEC) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(to_child[0], STDIN_FILENO);
      dup2(from_child[1], STDOUT_FILENO);
      char *argv[] = {
          const_cast<char *>(RBAC_RUN_AS_PROGRAM), const_cast<char *>("65534"), const_cast<char *>("65534"),
          const_cast<char *>(RBAC_UPDATE_HELPER),  const_cast<char *>("hold"),  nullptr};
      execv(argv[0], argv);
      _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    command_ = to_child[1];
    char c = 0;
    held_ = read(from_child[0], &c, 1) == 1 && c == 'H';
    close(from_child[0]);
  }
  ~ForeignHolder() {
    if (command_ >= 0) close(command_);  // end of input: the holder lets go and exits
    int status;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  ForeignHolder(const ForeignHolder &) = delete;
  ForeignHolder &operator=(const ForeignHolder &) = delete;
  bool held() const { return held_; }

 private:
  pid_t pid_ = -1;
  int command_ = -1;
  bool held_ = false;
};


int help_walk() {
  rbac_cli_help_t help{};
  int pos = 0;
  int rc = rbac_cli_next_help_get(&help, &pos, 0);
  rbac_cli_free_help(&help);
  return rc;
}

int class_listing() {
  rbac_val_t *vals = nullptr;
  int nvals = 0;
  int rc = rbac_perms_class_query("Zone", &vals, &nvals);
  if (vals != nullptr) {
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  return rc;
}

// Every call that takes the lock, each as the user-defined role udr_first (Role1).
struct Family {
  const char *name;
  int (*ask)();
  int want;
};
const Family kFamilies[] = {
    {"user_defined_command_check", [] { return rbac_cli_cmd_check("zoneshow"); }, RBAC_ELOCK},
    {"user_defined_role_check", [] { return rbac_udrole_check_permission(701, "zoneshow", nullptr); },
     RBAC_ELOCK},
    {"user_defined_snmp_check", [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); }, RBAC_ELOCK},
    {"class_listing", class_listing, RBAC_ELOCK},
    {"user_defined_help_walk", help_walk, RBAC_ELOCK},
    {"lock_call", [] { return rbac_db_lock(0); }, RBAC_EDENIED},
};

class LockBoundTest : public rbac_test::RbacTest {};

TEST_F(LockBoundTest, EveryFamilyRefusesWithinTheBoundWhileAnotherUserHoldsTheLock) {
  write_static(db_test::zone_static_sql());
  write_dynamic(db_test::zone_dynamic_sql());
  set_role("udr_first");
  int fd = rbac_db_lock(0);  // creates the lock file (mode 0666) for the other user to open
  ASSERT_GE(fd, 0);
  rbac_db_unlock(fd);
  ForeignHolder holder;
  if (!holder.held()) GTEST_SKIP() << "no process of another user could take the lock here";

  struct sigaction sa {};
  // Restarted where the system restarts calls (a blocking record-lock wait among them), so that
  // the signals reach the lock's wait without failing the reads around it.
  sa.sa_handler = ignore_signal;
  sa.sa_flags = SA_RESTART;
  struct sigaction old {};
  ASSERT_EQ(sigaction(SIGUSR1, &sa, &old), 0);

  constexpr std::size_t kCount = std::size(kFamilies);
  int results[kCount];
  Clock::duration took[kCount];
  std::atomic<int> running{static_cast<int>(kCount)};
  // The lines the refusals print are kept out of the test's output.
  rbac_test::capture([&] {
    std::vector<std::thread> askers;
    for (std::size_t i = 0; i < kCount; ++i)
      askers.emplace_back([&, i] {
        Clock::time_point start = Clock::now();
        results[i] = kFamilies[i].ask();
        took[i] = Clock::now() - start;
        rbac_close();
        running.fetch_sub(1);
      });
    // Signals all along the wait: none of them may make it longer.
    std::vector<pthread_t> targets;
    for (std::thread &t : askers) targets.push_back(t.native_handle());
    while (running.load() > 0) {
      for (pthread_t t : targets) pthread_kill(t, SIGUSR1);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));  // pacing only, not synchronisation
    }
    for (std::thread &t : askers) t.join();
  });
  sigaction(SIGUSR1, &old, nullptr);

  const auto bound = std::chrono::milliseconds(db::kBusyTimeoutMs);
  for (std::size_t i = 0; i < kCount; ++i) {
    SCOPED_TRACE(kFamilies[i].name);
    EXPECT_EQ(results[i], kFamilies[i].want);
    EXPECT_GE(took[i], bound) << "gave up before the bound";
    EXPECT_LT(took[i], bound + std::chrono::seconds(2)) << "waited past the bound";
  }
}

}  // namespace

// The cross-process lock: sharing and exclusion between processes and threads, interplay with
// classic record locks, the lock file's safety and mode, and the lock order.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "fixture.h"
#include "process.h"

namespace {

using rbac_test::LockChild;
using rbac_test::LockKind;

// Long enough for a waiting child to have got a lock it could get; a failure never waits longer.
constexpr int kMustWaitMs = 300;
constexpr int kPromptMs = 10000;

class LockTest : public rbac_test::RbacTest {};

TEST_F(LockTest, TwoSharedHoldersDoNotWait) {
  int fd = rbac_db_lock(0);
  ASSERT_GE(fd, 0);
  LockChild other(LockKind::kShared);
  EXPECT_TRUE(other.holds_within(kPromptMs));
  EXPECT_TRUE(other.release());
  rbac_db_unlock(fd);
  EXPECT_TRUE(kestos_sim::calls().empty()) << "no report on the success path";
}

struct ExclusionCase {
  const char *name;
  LockKind holder, waiter;
};

class ExclusionTest : public LockTest, public ::testing::WithParamInterface<ExclusionCase> {};

// The holder runs in this process, the waiter in a child: the child gets its lock only after ours
// is released.
TEST_P(ExclusionTest, WaiterGetsTheLockOnlyAfterRelease) {
  const ExclusionCase &c = GetParam();
  int fd = rbac_test::take_lock(c.holder);
  ASSERT_GE(fd, 0);
  LockChild waiter(c.waiter);
  EXPECT_FALSE(waiter.holds_within(kMustWaitMs)) << "the waiter did not wait";
  if (c.holder == LockKind::kShared || c.holder == LockKind::kExclusive)
    rbac_db_unlock(fd);
  else
    close(fd);
  EXPECT_TRUE(waiter.holds_within(kPromptMs)) << "the waiter never got the lock";
  EXPECT_TRUE(waiter.release());
}

const ExclusionCase kExclusion[] = {
    {"exclusive_waits_for_shared", LockKind::kShared, LockKind::kExclusive},
    {"shared_waits_for_exclusive", LockKind::kExclusive, LockKind::kShared},
    {"classic_writer_waits_for_our_shared", LockKind::kShared, LockKind::kClassicWrite},
    {"our_shared_waits_for_classic_writer", LockKind::kClassicWrite, LockKind::kShared},
    {"our_exclusive_waits_for_classic_reader", LockKind::kClassicRead, LockKind::kExclusive},
};
INSTANTIATE_TEST_SUITE_P(Processes, ExclusionTest, ::testing::ValuesIn(kExclusion),
                         rbac_test::case_name<ExclusionCase>);

TEST_F(LockTest, ExclusiveLockExcludesAnotherThreadOfTheSameProcess) {
  int fd = rbac_db_lock(1);
  ASSERT_GE(fd, 0);
  std::promise<int> got;
  std::future<int> other = got.get_future();
  std::thread t([&] { got.set_value(rbac_db_lock(0)); });
  EXPECT_EQ(other.wait_for(std::chrono::milliseconds(kMustWaitMs)), std::future_status::timeout)
      << "a second thread took a shared lock while this thread held the exclusive one";
  rbac_db_unlock(fd);
  ASSERT_EQ(other.wait_for(std::chrono::milliseconds(kPromptMs)), std::future_status::ready);
  t.join();
  int theirs = other.get();
  EXPECT_GE(theirs, 0);
  rbac_db_unlock(theirs);
}

TEST_F(LockTest, OneThreadsReleaseKeepsAnotherThreadsLock) {
  int mine = rbac_db_lock(0);
  int theirs = -1;
  std::thread t([&] { theirs = rbac_db_lock(0); });
  t.join();
  ASSERT_GE(mine, 0);
  ASSERT_GE(theirs, 0);
  rbac_db_unlock(theirs);
  LockChild writer(LockKind::kExclusive);
  EXPECT_FALSE(writer.holds_within(kMustWaitMs)) << "releasing one descriptor dropped the other's lock";
  rbac_db_unlock(mine);
  EXPECT_TRUE(writer.holds_within(kPromptMs));
  EXPECT_TRUE(writer.release());
}

TEST_F(LockTest, LockFileIsWorldWritableWhateverTheMaskAndTheMaskIsKept) {
  mode_t old = umask(077);
  int fd = rbac_db_lock(0);
  mode_t during = umask(077);
  umask(old);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(during, 077u);
  struct stat st;
  ASSERT_EQ(stat(db::paths::kLockFile, &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0666u);
  EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0) << "the descriptor must not leak into exec'd programs";
  rbac_db_unlock(fd);
  // No temporary names left behind in the lock's directory.
  std::filesystem::path lock(db::paths::kLockFile);
  for (const auto &entry : std::filesystem::directory_iterator(lock.parent_path()))
    EXPECT_EQ(entry.path().filename().string().rfind(".__rbacdblock.", 0), std::string::npos)
        << entry.path();
}

TEST_F(LockTest, ExistingLockFileIsUsedAsItIs) {
  {
    std::ofstream f(db::paths::kLockFile);
    f << "keep";
  }
  chmod(db::paths::kLockFile, 0644);
  int fd = rbac_db_lock(0);
  ASSERT_GE(fd, 0);
  rbac_db_unlock(fd);
  std::ifstream f(db::paths::kLockFile);
  std::string content;
  f >> content;
  EXPECT_EQ(content, "keep");
}

struct PlantedCase {
  const char *name;
  void (*plant)(const std::string &lock, const std::string &target);
  int want_errno;
};

class PlantedPathTest : public LockTest, public ::testing::WithParamInterface<PlantedCase> {
 protected:
  std::string target() const { return std::string(db::paths::kLockFile) + ".target"; }
  void TearDown() override {
    rbac_test::remove_file(target());
    rmdir(db::paths::kLockFile);
    unlink(db::paths::kLockFile);
    LockTest::TearDown();
  }
};

// Whatever stands at the lock path and is not a regular file is refused, whatever the assertion
// service answers, and what it points to is left as it was.
TEST_P(PlantedPathTest, IsRefusedAndItsTargetUntouched) {
  const PlantedCase &c = GetParam();
  {
    std::ofstream f(target());
    f << "secret";
  }
  chmod(target().c_str(), 0600);
  c.plant(db::paths::kLockFile, target());
  for (int service : {0, 1}) {
    kestos_sim::reset();
    kestos_sim::update([service](kestos_sim::State &s) { s.assert_result = service; });
    EXPECT_EQ(rbac_db_lock(0), RBAC_EDENIED);
    auto calls = kestos_sim::calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].fn, "do_assert");
    EXPECT_EQ(calls[0].args[0], "lockfd >= 0");
    EXPECT_EQ(calls[0].args[2].substr(0, 4), "0x41");
    EXPECT_EQ(calls[0].args[3], std::to_string(c.want_errno));
  }
  struct stat st;
  ASSERT_EQ(stat(target().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  std::ifstream f(target());
  std::string content;
  f >> content;
  EXPECT_EQ(content, "secret");
}

const PlantedCase kPlanted[] = {
    {"symbolic_link", [](const std::string &lock, const std::string &t) { ASSERT_EQ(symlink(t.c_str(), lock.c_str()), 0); },
     ELOOP},
    {"dangling_symbolic_link",
     [](const std::string &lock, const std::string &t) {
       ASSERT_EQ(symlink((t + ".missing").c_str(), lock.c_str()), 0);
     },
     ELOOP},
    {"fifo", [](const std::string &lock, const std::string &) { ASSERT_EQ(mkfifo(lock.c_str(), 0666), 0); }, EINVAL},
    {"directory", [](const std::string &lock, const std::string &) { ASSERT_EQ(mkdir(lock.c_str(), 0777), 0); },
     EISDIR},
};
INSTANTIATE_TEST_SUITE_P(Paths, PlantedPathTest, ::testing::ValuesIn(kPlanted),
                         rbac_test::case_name<PlantedCase>);

TEST_F(LockTest, UnlockOfNegativeDescriptorDoesNothing) {
  errno = 0;
  rbac_db_unlock(-1);
  rbac_db_unlock(-7);
  EXPECT_EQ(errno, 0);
  EXPECT_TRUE(kestos_sim::calls().empty());
}

TEST_F(LockTest, FailedReleaseIsReportedAndTheDescriptorClosedAnyway) {
  int fd = open("/", O_PATH);  // a path-only descriptor takes no record lock
  ASSERT_GE(fd, 0);
  rbac_db_unlock(fd);
  EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "descriptor left open";
  auto calls = kestos_sim::calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args[0], "status >= 0");
  EXPECT_EQ(calls[0].args[2].substr(0, 4), "0x42");
  EXPECT_EQ(calls[0].args[3], "-1");
  EXPECT_EQ(calls[0].args[4], std::to_string(EBADF));
}

// ---- The lock order around reads of the dynamic database ----

TEST_F(LockTest, OrderTakesSecurityLockThenFileLockAndReleasesInReverse) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 7; });
  {
    db::DynamicReadLock lock;
    ASSERT_TRUE(lock.held());
    LockChild writer(LockKind::kExclusive);
    EXPECT_FALSE(writer.holds_within(kMustWaitMs)) << "the file lock is not held";
    lock.release();
    EXPECT_TRUE(writer.holds_within(kPromptMs));
    EXPECT_TRUE(writer.release());
  }
  EXPECT_EQ(kestos_sim::calls(), (std::vector<kestos_sim::Call>{{"secAcctDbLock", {"0"}},
                                                                {"secAcctDbUnlock", {"7"}}}));
}

TEST_F(LockTest, OrderStopsWhenTheSecurityLockIsRefused) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  db::DynamicReadLock lock;
  EXPECT_FALSE(lock.held());
  EXPECT_EQ(kestos_sim::call_names(), std::vector<std::string>{"secAcctDbLock"});
  struct stat st;
  EXPECT_NE(stat(db::paths::kLockFile, &st), 0) << "the file lock was attempted";
}

TEST_F(LockTest, OrderReleasesTheSecurityLockWhenTheFileLockFails) {
  ASSERT_EQ(symlink("/nonexistent", db::paths::kLockFile), 0);
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 3; });
  {
    db::DynamicReadLock lock;
    EXPECT_FALSE(lock.held());
    EXPECT_EQ(kestos_sim::call_names(),
              (std::vector<std::string>{"secAcctDbLock", "do_assert", "secAcctDbUnlock"}));
  }
  EXPECT_EQ(kestos_sim::count("secAcctDbUnlock"), 1u) << "released twice";
  EXPECT_EQ(kestos_sim::calls().back(), (kestos_sim::Call{"secAcctDbUnlock", {"3"}}));
}

}  // namespace

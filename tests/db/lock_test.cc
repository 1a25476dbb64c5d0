// The cross-process lock: sharing and exclusion between processes and threads, interplay with
// classic record locks, the lock file's safety and mode, the lock order, a writer's turn under
// load, and what a forked child may do with the descriptors it inherits.
#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <latch>
#include <thread>
#include <vector>

#include "fixture.h"
#include "process.h"

namespace {

using rbac_test::LockChild;
using rbac_test::LockKind;

// Long enough for a waiting child to have got a lock it could get; a failure never waits longer.
constexpr int kMustWaitMs = 300;
constexpr int kPromptMs = 10000;

class LockTest : public rbac_test::RbacTest {};

// A writer in another process gets in only once `fd` is unlocked (which this does).
void expect_held_until_unlocked(int fd, const char *why) {
  LockChild writer(LockKind::kExclusive);
  EXPECT_FALSE(writer.holds_within(kMustWaitMs)) << why;
  rbac_db_unlock(fd);
  EXPECT_TRUE(writer.holds_within(kPromptMs)) << "the writer never got the lock";
  EXPECT_TRUE(writer.release());
}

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
    {"classic_reader_waits_for_our_exclusive", LockKind::kExclusive, LockKind::kClassicRead},
    {"our_exclusive_waits_for_classic_writer", LockKind::kClassicWrite, LockKind::kExclusive},
    {"exclusive_waits_for_exclusive", LockKind::kExclusive, LockKind::kExclusive},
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
  expect_held_until_unlocked(mine, "releasing one descriptor dropped the other's lock");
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
    EXPECT_EQ(entry.path().filename().string().rfind(".__rbacdblock.", 0), std::string::npos) << entry.path();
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
    {"symbolic_link",
     [](const std::string &lock, const std::string &t) { ASSERT_EQ(symlink(t.c_str(), lock.c_str()), 0); },
     ELOOP},
    {"dangling_symbolic_link",
     [](const std::string &lock, const std::string &t) {
       ASSERT_EQ(symlink((t + ".missing").c_str(), lock.c_str()), 0);
     },
     ELOOP},
    {"fifo", [](const std::string &lock, const std::string &) { ASSERT_EQ(mkfifo(lock.c_str(), 0666), 0); },
     EINVAL},
    {"directory",
     [](const std::string &lock, const std::string &) { ASSERT_EQ(mkdir(lock.c_str(), 0777), 0); }, EISDIR},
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

// True while some process holds or waits with an exclusive lock on byte 0, the writers' turnstile.
bool turnstile_taken() {
  int fd = open(db::paths::kLockFile, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = F_RDLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 1;
  bool taken = fcntl(fd, F_OFD_GETLK, &fl) == 0 && fl.l_type == F_WRLCK;
  close(fd);
  return taken;
}

// The order of turns, shown with one reader at a time: a reader that asks while a writer waits is
// let in after that writer, not before it.
TEST_F(LockTest, ReaderArrivingWhileAWriterWaitsGoesAfterIt) {
  int first = rbac_db_lock(0);
  ASSERT_GE(first, 0);
  LockChild writer(LockKind::kExclusive);
  // The writer is seen at the turnstile (the child's pipe is polled in the meantime, so a writer
  // that wrongly got the lock at once ends the wait too).
  for (int i = 0; i < kPromptMs / 10 && !turnstile_taken(); ++i)
    ASSERT_FALSE(writer.holds_within(10)) << "the writer got in while a reader held the lock";
  ASSERT_TRUE(turnstile_taken());
  LockChild later(LockKind::kShared);
  EXPECT_FALSE(later.holds_within(kMustWaitMs)) << "a later reader overtook the waiting writer";
  rbac_db_unlock(first);
  EXPECT_TRUE(writer.holds_within(kPromptMs));
  EXPECT_FALSE(later.holds_within(kMustWaitMs)) << "the later reader shares the writer's lock";
  EXPECT_TRUE(writer.release());
  EXPECT_TRUE(later.holds_within(kPromptMs));
  EXPECT_TRUE(later.release());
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
  EXPECT_EQ(kestos_sim::calls(),
            (std::vector<kestos_sim::Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"7"}}}));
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

// ---- A writer's turn while many threads read ----

// For readers under load: one command that role 701 may run and one it may not, and in front of
// them 48 commands of a class that udrole does not list, which a help walk passes over, one udrole
// lookup each, before it hands back the first command (so a walk holds the lock for a while).
std::string reader_static() {
  rbac_test::Schema s =
      rbac_test::Schema::static_db().without_table("mof").without_table("snmp").only_columns(
          "cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                  "RBAC_Privileged_Mode", "Analytics_Mode_Available", "Standby_Available", "Platform_Type",
                  "Version", "Hidden", "Functional_Area", "Help"});
  return s.sql() + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 48) " +
         s.insert_into("cli") +
         "SELECT 'unlisted' || i, '', 'Unlisted', '', 'O', 'N', '', 'Y', '', '1', 'N', '', '' FROM n;\n" +
         s.insert("cli") +
         "('portshow', '', 'Port', '', 'O', 'N', '', 'Y', '', '1', 'N', '', 'Show ports'),"
         " ('portcfg', '', 'Port', 'Speed', 'M', 'N', '', 'Y', '', '1', 'N', '', 'Set speed');\n";
}
std::string reader_dynamic() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
  return s.sql() + s.insert("udrole") + "('Port', 'Port', '', 1, 'O'), ('Port', 'Port', 'Speed', 2, 'O');\n";
}

// One reader's question, by its number: a check of either command, or a help walk's first step.
// The answer as a number, so that it can be compared with the answer given without load.
int reader_question(long n) {
  switch (n % 3) {
    case 0:
      return rbac_udrole_check_permission(701, "portshow", nullptr);
    case 1:
      return rbac_udrole_check_permission(701, "portcfg", nullptr);
    default: {
      rbac_cli_help_t help{};
      int pos = 0;
      int rc = rbac_udrole_get_help("Role1", &help, &pos, 0);
      int answer = rc * 1000 + pos;
      if (help.command_name == nullptr || std::strcmp(help.command_name, "portshow") != 0) answer = -999;
      rbac_cli_free_help(&help);
      return answer;
    }
  }
}

// Reads a whole record from a pipe; false at end of file or on error.
template <class T>
bool read_record(int fd, T *out) {
  auto *p = reinterpret_cast<char *>(out);
  std::size_t got = 0;
  while (got < sizeof *out) {
    ssize_t n = read(fd, p + got, sizeof *out - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<std::size_t>(n);
  }
  return true;
}

template <class T>
bool write_record(int fd, const T &rec) {
  return write(fd, &rec, sizeof rec) == static_cast<ssize_t>(sizeof rec);
}

// The lock with the readers' databases in place, for tests that check through the library.
class LockUnderChecksTest : public LockTest {
 protected:
  void SetUp() override {
    LockTest::SetUp();
    write_static(reader_static());
    write_dynamic(reader_dynamic());
  }
};

// What the writer process reports for one turn, while it still holds the lock: whether it got the
// lock, and how many reader calls had finished when it did.
struct WriterTurn {
  int got;
  long calls_at_grant;
};

// 32 threads read the dynamic database without pause (checks and help walks of a user-defined
// role); a writer in another process asks for the exclusive lock again and again.  It must be let
// in while the load goes on, and once it holds the turnstile no reader gets past it: the reader
// calls that finish from then until the writer has the whole file are the ones already inside
// their lock or past the turnstile, at most one per thread (each call takes the lock once), never
// the stream of later arrivals, which without writer preference keeps it out until the load
// stops.  The count starts when this process sees the turnstile taken, so it holds however the
// machine schedules the writer; a late look only counts fewer calls.  No reader's answer changes.
TEST_F(LockUnderChecksTest, WriterIsLetInUnderLoadAndNoAnswerChanges) {
  constexpr int kReaders = 32;
  constexpr int kTurns = 9;
  constexpr long kWarmCalls = 8;     // each reader's calls before the first turn
  constexpr long kLoadCap = 20000;   // the load stops after this many calls in all
  constexpr long kBound = kReaders;  // calls that may finish while the writer holds the turnstile
  const int want[3] = {reader_question(0), reader_question(1), reader_question(2)};
  ASSERT_EQ(want[0], RBAC_OK);
  ASSERT_EQ(want[1], RBAC_EDENIED);
  ASSERT_EQ(want[2], 49) << "the walk hands back the 49th row and moves past it";
  rbac_close();

  // Reader calls finished, shared with the writer process.
  void *page =
      mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  ASSERT_NE(page, MAP_FAILED);
  auto *calls = new (page) std::atomic<long>(0);
  static_assert(std::atomic<long>::is_always_lock_free, "shared between processes");

  // To the writer: 'W' asks for the lock, 'R' releases it.  From the writer: a WriterTurn once it
  // has asked (holding the lock if it got it), then 'U' once it has let go.
  int go[2], report[2];
  ASSERT_EQ(pipe2(go, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  // The writer is forked before any reader thread exists.
  pid_t writer = fork();
  ASSERT_GE(writer, 0);
  if (writer == 0) {
    close(go[1]);
    close(report[0]);
    char c;
    while (read_record(go[0], &c)) {
      int fd = rbac_db_lock(1);
      WriterTurn turn{fd >= 0, calls->load()};
      // Held until this turn has been looked at, so that a late look still finds the writer there.
      if (!write_record(report[1], turn) || !read_record(go[0], &c) || c != 'R') _exit(3);
      rbac_db_unlock(fd);
      if (!write_record(report[1], 'U')) _exit(3);
    }
    _exit(0);
  }
  close(go[0]);
  close(report[1]);

  std::atomic<bool> stop{false};
  std::atomic<long> changed{0};
  std::latch warm(kReaders);
  std::vector<std::thread> readers;
  for (int t = 0; t < kReaders; ++t) {
    readers.emplace_back([&, t] {
      long n = 0;
      for (; !stop.load() && calls->load() < kLoadCap; ++n) {
        if (reader_question(n + t) != want[(n + t) % 3]) changed.fetch_add(1);
        long done = calls->fetch_add(1) + 1;
        if (n + 1 == kWarmCalls) warm.count_down();
        if (done % 1024 == 0) kestos_sim::clear_calls();  // the call log would grow without end
      }
      if (n < kWarmCalls) warm.count_down();  // the load ran out first: never leave main waiting
      rbac_close();
    });
  }
  warm.wait();
  // Per turn: what the writer reported, and the reader calls finished when its turnstile was seen.
  std::vector<WriterTurn> turns;
  std::vector<long> seen_at;
  for (int i = 0; i < kTurns; ++i) {
    if (!write_record(go[1], 'W')) break;
    long from = -1;
    struct pollfd answered = {report[0], POLLIN, 0};
    while (poll(&answered, 1, 0) == 0)
      if (from < 0 && turnstile_taken()) from = calls->load();
    WriterTurn turn{};
    if (!read_record(report[0], &turn)) break;
    if (from < 0 && turnstile_taken()) from = calls->load();  // the writer holds it still
    char released = 0;
    if (!write_record(go[1], 'R') || !read_record(report[0], &released) || released != 'U') break;
    turns.push_back(turn);
    seen_at.push_back(from);
  }
  bool load_ran_out = calls->load() >= kLoadCap;
  stop.store(true);
  for (std::thread &t : readers) t.join();
  close(go[1]);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  close(report[0]);
  munmap(page, sizeof(std::atomic<long>));

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(turns.size(), static_cast<std::size_t>(kTurns)) << "the writer stopped answering";
  EXPECT_FALSE(load_ran_out) << "the writer got its turns only once the readers had stopped";
  for (std::size_t i = 0; i < turns.size(); ++i) {
    EXPECT_TRUE(turns[i].got) << "turn " << i;
    if (!turns[i].got) continue;
    ASSERT_GE(seen_at[i], 0) << "turn " << i << ": the writer holds the lock but not the turnstile";
    long passed = turns[i].calls_at_grant - seen_at[i];
    EXPECT_LE(passed, kBound) << "turn " << i << ": " << passed
                              << " reader calls finished while the writer held the turnstile";
  }
  EXPECT_EQ(changed.load(), 0) << "answers changed under the writer's turns";
}

// ---- The descriptor a thread keeps between its locked reads ----

// The number of this process's descriptor of the lock file, or -1.
int lock_descriptor_number() {
  char want[PATH_MAX];
  if (realpath(db::paths::kLockFile, want) == nullptr) return -1;
  for (const auto &entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    std::filesystem::path target = std::filesystem::read_symlink(entry.path(), ec);
    if (!ec && target == want) return std::stoi(entry.path().filename().string());
  }
  return -1;
}

// Two checks of a user-defined role on one thread of their own (the thread keeps its lock
// descriptor from the first to the second), the test's thread doing what it likes in between.
class SameThreadChecks {
 public:
  SameThreadChecks()
      : thread_([this] {
          first_.set_value(check());
          go_.get_future().wait();
          second_.set_value(second_wanted_ ? check() : 0);
        }) {}
  ~SameThreadChecks() {
    if (!went_) go_.set_value();
    if (thread_.joinable()) thread_.join();
  }
  int first() { return first_future_.get(); }
  // Waits for the thread's end (after expect_second_waits_for_writer).
  void join() {
    if (thread_.joinable()) thread_.join();
  }
  // The thread ends without its second check.
  void end() {
    second_wanted_ = false;
    went_ = true;
    go_.set_value();
    thread_.join();
  }
  // The second check starts; it must wait for the exclusive lock another process holds, and
  // answer once that lock is released.
  void expect_second_waits_for_writer(const char *why) {
    LockChild writer(LockKind::kExclusive);
    ASSERT_TRUE(writer.holds_within(kPromptMs));
    went_ = true;
    go_.set_value();
    EXPECT_EQ(second_future_.wait_for(std::chrono::milliseconds(kMustWaitMs)), std::future_status::timeout)
        << why;
    EXPECT_TRUE(writer.release());
    EXPECT_EQ(second_future_.get(), RBAC_OK);
  }

 private:
  static int check() { return rbac_udrole_check_permission(701, "portshow", nullptr); }
  std::promise<int> first_, second_;
  std::future<int> first_future_ = first_.get_future(), second_future_ = second_.get_future();
  std::promise<void> go_;
  bool went_ = false;
  bool second_wanted_ = true;
  std::thread thread_;  // last: started once everything it uses exists
};

// What happens to the lock path between two checks of one thread.
enum class PathChange { kNone, kRemoved, kRenamedOver };

struct KeptCase {
  const char *name;
  PathChange change;
};

class KeptDescriptorTest : public LockUnderChecksTest, public ::testing::WithParamInterface<KeptCase> {};

// The second check locks the file the lock path names now, the one a writer in another process
// locks, not the file its thread's kept descriptor was opened on.
TEST_P(KeptDescriptorTest, NextCheckLocksTheFileThePathNamesNow) {
  SameThreadChecks checks;
  ASSERT_EQ(checks.first(), RBAC_OK);
  ASSERT_EQ(rbac_test::open_descriptors_of(db::paths::kLockFile), 1) << "no descriptor kept";
  const std::string fresh = std::string(db::paths::kLockFile) + ".new";
  switch (GetParam().change) {
    case PathChange::kNone:
      break;
    case PathChange::kRemoved:
      ASSERT_EQ(unlink(db::paths::kLockFile), 0);
      break;
    case PathChange::kRenamedOver: {
      int fd = open(fresh.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      ASSERT_GE(fd, 0);
      close(fd);
      ASSERT_EQ(rename(fresh.c_str(), db::paths::kLockFile), 0);
      break;
    }
  }
  checks.expect_second_waits_for_writer("the check did not wait for the writer of the file at the lock path");
}

const KeptCase kKeptCases[] = {
    {"unchanged", PathChange::kNone},
    {"removed", PathChange::kRemoved},
    {"renamed_over", PathChange::kRenamedOver},
};

INSTANTIATE_TEST_SUITE_P(LockPath, KeptDescriptorTest, ::testing::ValuesIn(kKeptCases),
                         [](const ::testing::TestParamInfo<KeptCase> &p) {
                           return std::string(p.param.name);
                         });

// A host that closes the library's kept descriptor and gets the number back for a file of its own:
// the next check neither locks that file in place of the lock file nor closes it.
TEST_F(LockUnderChecksTest, KeptDescriptorClosedByTheHostIsNeitherUsedNorClosedAgain) {
  SameThreadChecks checks;
  ASSERT_EQ(checks.first(), RBAC_OK);
  int kept = lock_descriptor_number();
  ASSERT_GE(kept, 0);
  ASSERT_EQ(close(kept), 0);
  const std::string own = std::string(db::paths::kLockFile) + ".host";
  int host_fd = open(own.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(host_fd, 0);
  if (host_fd != kept) {
    ASSERT_EQ(dup2(host_fd, kept), kept);
    close(host_fd);
    host_fd = kept;
  }
  checks.expect_second_waits_for_writer("the check locked the host's file in place of the lock file");
  EXPECT_NE(fcntl(host_fd, F_GETFD), -1) << "the host's descriptor was closed";
  close(host_fd);
  unlink(own.c_str());
}

// The host closes the library's kept descriptor and opens a file of its own at that number
// (`reuse_kept_number`); returns the file's inode, its descriptor left in *fd.
ino_t reuse_kept_number(int kept, const std::string &own, int *fd) {
  EXPECT_EQ(close(kept), 0);
  int host_fd = open(own.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  EXPECT_GE(host_fd, 0);
  if (host_fd != kept) {
    EXPECT_EQ(dup2(host_fd, kept), kept);
    close(host_fd);
  }
  *fd = kept;
  struct stat st;
  EXPECT_EQ(fstat(kept, &st), 0);
  return st.st_ino;
}

ino_t inode_of(int fd) {
  struct stat st;
  return fstat(fd, &st) == 0 ? st.st_ino : 0;
}

// Neither the kept descriptor's end with its thread nor a fork child's handler touches a number
// the host took back for a file of its own.
TEST_F(LockUnderChecksTest, HostsFileAtTheKeptNumberSurvivesThreadEndAndFork) {
  // Many lock files opened one after another before (each kept under another name, so that no two
  // share an inode number): telling the host's file from a lock file must not depend on how many
  // there were.
  std::vector<std::string> earlier;
  for (int i = 0; i < 20; ++i) {
    rbac_db_unlock(rbac_db_lock(0));
    earlier.push_back(std::string(db::paths::kLockFile) + ".earlier" + std::to_string(i));
    ASSERT_EQ(rename(db::paths::kLockFile, earlier.back().c_str()), 0);
  }
  const std::string own = std::string(db::paths::kLockFile) + ".host";
  int host_fd = -1;
  ino_t host_ino = 0;
  {
    SameThreadChecks checks;
    ASSERT_EQ(checks.first(), RBAC_OK);
    int kept = lock_descriptor_number();
    ASSERT_GE(kept, 0);
    host_ino = reuse_kept_number(kept, own, &host_fd);
    checks.end();
  }
  EXPECT_EQ(inode_of(host_fd), host_ino) << "the thread's end closed the host's descriptor";
  close(host_fd);

  ASSERT_EQ(rbac_udrole_check_permission(701, "portshow", nullptr), RBAC_OK);
  int kept = lock_descriptor_number();
  ASSERT_GE(kept, 0);
  host_ino = reuse_kept_number(kept, own, &host_fd);
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ino_t seen = inode_of(host_fd);
    _exit(write_record(report[1], seen) ? 0 : 3);
  }
  close(report[1]);
  ino_t seen_in_child = 0;
  ASSERT_TRUE(read_record(report[0], &seen_in_child));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_EQ(seen_in_child, host_ino) << "the fork handler replaced the host's descriptor";
  EXPECT_EQ(rbac_udrole_check_permission(701, "portshow", nullptr), RBAC_OK);
  EXPECT_EQ(inode_of(host_fd), host_ino);
  close(host_fd);
  unlink(own.c_str());
  for (const std::string &path : earlier) unlink(path.c_str());
}

// The host closes one thread's kept descriptor and the library opens that number again for another
// thread: the first thread's next check must not lock through the second's descriptor (their locks
// would be one, and either's release would drop the other's), so each ends with one of its own.
TEST_F(LockUnderChecksTest, KeptNumberReopenedForAnotherThreadIsNotShared) {
  // A number below the first thread's, freed with its kept one, for the second thread's static
  // database: open(2) takes the lowest free number, so the second's lock file gets the kept one.
  int spare = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(spare, 0);
  SameThreadChecks first;
  ASSERT_EQ(first.first(), RBAC_OK);
  int kept = lock_descriptor_number();
  ASSERT_GT(kept, spare);
  ASSERT_EQ(close(spare), 0);
  ASSERT_EQ(close(kept), 0);
  SameThreadChecks second;
  ASSERT_EQ(second.first(), RBAC_OK);
  struct stat lock_file, at_kept;
  ASSERT_EQ(stat(db::paths::kLockFile, &lock_file), 0);
  ASSERT_EQ(fstat(kept, &at_kept), 0);
  ASSERT_EQ(at_kept.st_ino, lock_file.st_ino) << "the library did not open the number again";
  first.expect_second_waits_for_writer("the check did not take the lock");
  first.join();  // had the first thread taken the number for its own, its end would close it
  struct stat after;
  ASSERT_EQ(fstat(kept, &after), 0) << "the second thread's descriptor was closed";
  EXPECT_EQ(after.st_ino, lock_file.st_ino);
  second.expect_second_waits_for_writer("the second thread's descriptor no longer locks");
}

TEST_F(LockUnderChecksTest, KeptDescriptorIsClosedByRbacCloseAndWhenItsThreadEnds) {
  ASSERT_EQ(rbac_udrole_check_permission(701, "portshow", nullptr), RBAC_OK);
  ASSERT_EQ(rbac_udrole_check_permission(701, "portshow", nullptr), RBAC_OK);
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kLockFile), 1) << "one descriptor per thread";
  rbac_close();
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kLockFile), 0) << "rbac_close kept it";

  std::thread reader([] { EXPECT_EQ(rbac_udrole_check_permission(701, "portshow", nullptr), RBAC_OK); });
  reader.join();
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kLockFile), 0) << "the ended thread's descriptor stays";
}

// ---- Fork: a child never releases, or keeps alive, what its parent holds ----

// What a forked child saw: its descriptors of the lock file before its own unlock, whether the
// inherited descriptor was closed by that unlock, and a check's answer.
struct ChildReport {
  int lock_descriptors;
  int closed_by_unlock;
  int answer;
};

TEST_F(LockUnderChecksTest, ChildsUnlockLeavesTheParentsLockHeldAndItsChecksAnswer) {
  int want = rbac_udrole_check_permission(701, "portshow", nullptr);
  ASSERT_EQ(want, RBAC_OK);
  int fd = rbac_db_lock(0);  // the host is in the middle of its own use of the lock
  ASSERT_GE(fd, 0);
  int report[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(report[0]);
    ChildReport r{};
    r.lock_descriptors = rbac_test::open_descriptors_of(db::paths::kLockFile);
    rbac_db_unlock(fd);
    r.closed_by_unlock = fcntl(fd, F_GETFD) == -1 && errno == EBADF;
    r.answer = rbac_udrole_check_permission(701, "portshow", nullptr);
    _exit(write_record(report[1], r) ? 0 : 3);
  }
  close(report[1]);
  ChildReport r{};
  ASSERT_TRUE(read_record(report[0], &r));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(r.lock_descriptors, 0) << "the child still shares the parent's lock descriptor";
  EXPECT_TRUE(r.closed_by_unlock);
  EXPECT_EQ(r.answer, want);

  expect_held_until_unlocked(fd, "the child's unlock released the parent's lock");
}

// A process takes the exclusive lock, forks a child that keeps everything it inherited, and dies
// without unlocking: the lock must die with it.
TEST_F(LockTest, ChildKeepingItsInheritedDescriptorsDoesNotKeepADeadParentsLock) {
  ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0);  // the grandchild is reaped here
  int report[2], command[2];
  ASSERT_EQ(pipe2(report, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(command, O_CLOEXEC), 0);
  pid_t parent = fork();
  ASSERT_GE(parent, 0);
  if (parent == 0) {
    close(report[0]);
    close(command[1]);
    int fd = rbac_db_lock(1);
    int forked[2];
    if (fd < 0 || pipe2(forked, O_CLOEXEC) != 0) _exit(2);
    pid_t child = fork();
    if (child == 0) {
      char c = 'K';
      if (!write_record(forked[1], c)) _exit(3);
      (void)read_record(command[0], &c);  // until the test process closes the pipe
      _exit(0);
    }
    char c;
    if (child < 0 || !read_record(forked[0], &c) || !write_record(report[1], child)) _exit(3);
    _exit(0);  // dies holding the lock
  }
  close(report[1]);
  close(command[0]);
  pid_t grandchild = -1;
  ASSERT_TRUE(read_record(report[0], &grandchild));
  int status = 0;
  ASSERT_EQ(waitpid(parent, &status, 0), parent);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  LockChild writer(LockKind::kExclusive);
  EXPECT_TRUE(writer.holds_within(kPromptMs)) << "the child kept its dead parent's lock alive";
  EXPECT_TRUE(writer.release());
  close(command[1]);
  close(report[0]);
  EXPECT_EQ(waitpid(grandchild, &status, 0), grandchild);
  prctl(PR_SET_CHILD_SUBREAPER, 0);
}

}  // namespace

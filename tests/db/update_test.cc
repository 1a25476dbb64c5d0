// A long-lived thread keeps asking the same questions while another process changes the databases
// in every way an administrator would; after each change its answers equal a fresh process's.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include <ctime>

#include "authz/authz.h"
#include "db/memo.h"
#include "fixture.h"
#include "update_questions.h"

namespace {

// Runs the helper with `args` and waits for it; its standard error goes to the test's.  With
// `answers`, the helper is asked for them and they are read from a pipe.  True when it exited 0.
bool run_helper(const std::vector<std::string> &args, std::string *answers = nullptr) {
  int pipe_fds[2] = {-1, -1};
  if (answers != nullptr && pipe2(pipe_fds, O_CLOEXEC) != 0) return false;
  std::vector<std::string> argv_text = {RBAC_UPDATE_HELPER};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  if (answers != nullptr) argv_text.push_back(std::to_string(pipe_fds[1]));
  std::vector<char *> argv;
  for (std::string &a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    // Only async-signal-safe calls until exec: this process has other threads.
    if (pipe_fds[1] >= 0) fcntl(pipe_fds[1], F_SETFD, 0);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (answers != nullptr) {
    close(pipe_fds[1]);
    char buf[4096];
    ssize_t n;
    while ((n = read(pipe_fds[0], buf, sizeof buf)) > 0) answers->append(buf, static_cast<std::size_t>(n));
    close(pipe_fds[0]);
  }
  int status = 0;
  if (pid < 0 || waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool write_all(int fd, const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool read_exact(int fd, char *to, std::size_t len) {
  std::size_t done = 0;
  while (done < len) {
    ssize_t n = read(fd, to + done, len - done);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// The long-lived thread: asks on every byte 'a' from the command pipe and sends the answers back,
// length first; ends at 'q' or end of file.  Its connections stay open from one round to the next.
class Asker {
 public:
  Asker() {
    if (pipe2(command_, O_CLOEXEC) != 0 || pipe2(reply_, O_CLOEXEC) != 0) return;
    thread_ = std::thread([this] { run(); });
  }
  ~Asker() {
    if (thread_.joinable()) {
      char q = 'q';
      if (write(command_[1], &q, 1) != 1) {
        // The thread is gone already; join below.
      }
      thread_.join();
    }
    for (int fd : {command_[0], command_[1], reply_[0], reply_[1]})
      if (fd >= 0) close(fd);
  }
  Asker(const Asker &) = delete;
  Asker &operator=(const Asker &) = delete;

  std::string ask() {
    char a = 'a';
    if (write(command_[1], &a, 1) != 1) return "<no thread>";
    std::size_t len = 0;
    if (!read_exact(reply_[0], reinterpret_cast<char *>(&len), sizeof len)) return "<no reply>";
    std::string answers(len, '\0');
    if (!read_exact(reply_[0], answers.data(), len)) return "<short reply>";
    return answers;
  }

 private:
  void run() {
    char c;
    while (read(command_[0], &c, 1) == 1 && c == 'a') {
      std::string answers;
      rbac_test::capture([&] { answers = update_test::ask_questions(); });
      std::size_t len = answers.size();
      if (!write_all(reply_[1], std::string(reinterpret_cast<char *>(&len), sizeof len) + answers)) break;
    }
    rbac_close();
  }

  int command_[2] = {-1, -1}, reply_[2] = {-1, -1};
  std::thread thread_;
};

void remove_database_files() {
  for (const char *db : {db::paths::kStaticDb, db::paths::kDynamicDb})
    for (const char *suffix : {"", "-wal", "-shm", "-journal", ".new", ".image"})
      rbac_test::remove_file(std::string(db) + suffix);
}

// How long after its last change a database may be memoized in this test: long against the
// file system's clock tick, short enough for a test of many changes.
constexpr long long kSettleNs = 200'000'000;

// Waits (for the clock, not for another process) until both databases were last changed
// kSettleNs ago, so that the next questions are memoized.
void wait_until_settled() {
  for (const char *db : {db::paths::kStaticDb, db::paths::kDynamicDb}) {
    struct stat st;
    if (stat(db, &st) != 0) continue;
    for (;;) {
      struct timespec now;
      clock_gettime(CLOCK_REALTIME, &now);
      long long age = (now.tv_sec - st.st_ctim.tv_sec) * 1'000'000'000LL + (now.tv_nsec - st.st_ctim.tv_nsec);
      if (age > kSettleNs) break;
      struct timespec rest = {0, static_cast<long>(kSettleNs - age + 1'000'000)};
      nanosleep(&rest, nullptr);
    }
  }
}

class UpdateTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    db::memo::clear();
    db::memo::set_enabled(true);
    db::memo::set_settle_ns(kSettleNs);
    remove_database_files();
    write_static(update_test::static_sql(0));
    write_dynamic(update_test::dynamic_sql(0));
    // Groups from the group file alone, which both processes then read directly.
    FILE *nss = std::fopen(db::paths::kNsswitch, "w");
    ASSERT_NE(nss, nullptr);
    ASSERT_GT(std::fputs("passwd: files\ngroup: files\n", nss), 0);
    ASSERT_EQ(std::fclose(nss), 0);
    authz::group_sources_changed();
    ASSERT_TRUE(run_helper({"change", "group_in_place", "0"}));
  }
  void TearDown() override {
    db::memo::set_settle_ns(2'000'000'000);
    db::memo::clear();
    RbacTest::TearDown();
    remove_database_files();
    rbac_test::remove_file(db::paths::kGroupFile);
    rbac_test::remove_file(db::paths::kNsswitch);
    authz::group_sources_changed();
  }
};

// One change by another process: the way, and the version both databases (or for a way
// "group_...", the group file) hold after it (-1: none); whether it changes the answers at all.
struct Change {
  const char *way;
  int version;
  bool changes_answers = true;
};

// In this order: each one changes the answers (all but the members-only changes of the group
// file), and leaves what the next one needs.
const Change kChanges[] = {
    {"in_place_under_lock", 1},  // SQLite's own update, seen by SQLite's own checks
    {"rename", 2},               // a new file renamed over the path
    {"delete_and_recreate", 3},  // the path unlinked, a new file written there
    {"rewrite_same_size", 4},    // new bytes over the same file: same size, time and counters
    {"to_wal", 5},               // switched to WAL mode and updated in place
    {"wal_in_place", 6},         // updated in place in WAL mode
    {"delete", -1},              // deleted: the calls cannot open it
    {"delete_and_recreate", 7},  // there again
    // The group file (udr_first and udr_second trade group ids, hence columns, with bit 0).
    {"group_in_place", 1},                 // the ids traded, in place
    {"group_same_size", 3, false},         // fabadmin's members only, same size and times
    {"group_same_size", 2},                // the ids back, same size and times: only ctime moves
    {"group_rename", 1},                   // a new file renamed over the path
    {"group_in_place", 5, false},          // fabadmin's members over 64 KiB
    {"group_now", 4},                      // just written: read afresh on every call
    {"in_place_under_lock", 8},            // the databases again, beside a long group line
};

// With the memo on: right after each change (the files unsettled, the memo holding the answers
// of the version before), then twice more once the files have settled (the answers stored, then
// given from the memo), the thread answers as a fresh process.
TEST_F(UpdateTest, LongLivedThreadAnswersAsAFreshProcessAfterEveryChange) {
  Asker asker;
  std::string fresh;
  ASSERT_TRUE(run_helper({"ask"}, &fresh));
  ASSERT_EQ(asker.ask(), fresh) << "before any change";
  wait_until_settled();
  ASSERT_EQ(asker.ask(), fresh) << "before any change, stored";
  unsigned long long hits = db::memo::hits();
  ASSERT_EQ(asker.ask(), fresh) << "before any change, from the memo";
  ASSERT_GT(db::memo::hits(), hits) << "the memo must answer once the files settled";
  for (const Change &c : kChanges) {
    SCOPED_TRACE(c.way);
    ASSERT_TRUE(run_helper({"change", c.way, std::to_string(c.version)}));
    std::string before = fresh;
    fresh.clear();
    ASSERT_TRUE(run_helper({"ask"}, &fresh));
    if (c.changes_answers)
      ASSERT_NE(fresh, before) << "the change must change the answers";
    else
      ASSERT_EQ(fresh, before) << "a change of members alone changes no answer";
    EXPECT_EQ(asker.ask(), fresh) << "right after the change";
    wait_until_settled();
    EXPECT_EQ(asker.ask(), fresh) << "settled";
    EXPECT_EQ(asker.ask(), fresh) << "settled, again";
    if (c.version < 0) {
      // Nothing is granted from a database that is gone: the opens fail (no connection).
      for (const char *role : {"fabadmin", "udr_first"})
        for (const char *family : {"udrole", "snmp_read", "class_cfg_o", "perms_class", "help_end"})
          EXPECT_NE(fresh.find(std::string(family) + " " + role + " -5\n"), std::string::npos)
              << family << " as " << role << " in\n" << fresh;
    }
  }
}

}  // namespace

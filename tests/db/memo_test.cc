// The memo of statement results: an answer from it is the answer SQLite gives, in both forms
// (rows through a callback, result tables), it is never used or kept when the file could have
// changed unseen, the trace bypasses it, a fork child starts without it, its memory stays within
// its bound however many questions are asked, and threads share it.
#include "db/memo.h"

#include <sched.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "small_db.h"

namespace {

// Every kind of cell: texts, a NULL, a number, a blob with a NUL inside, an empty text.
constexpr const char kCells[] =
    "SELECT Class, Property, fabadmin, length(Class), CAST(x'61006263' AS BLOB) FROM mof WHERE Class >= ? "
    "ORDER BY Class";
constexpr const char kOneValue[] = "SELECT ? AS v, Class FROM mof WHERE Class='Zone'";

std::string static_sql() {
  rbac_test::Schema s = db_test::static_schema();
  return s.sql() + s.insert("mof") + "('Zone','','OM','O'), ('Port','p','OM',NULL), ('Cfg','','OM','');";
}

// What the callback form delivered: each call's column count, names and values.
struct Seen {
  std::vector<std::string> calls;
  int stop_at = -1;  // a non-zero return on this call (0-based); -1: never
};

int seen_cb(void *ctx, int ncol, char **vals, char **names) {
  auto *seen = static_cast<Seen *>(ctx);
  std::string call = std::to_string(ncol) + ":";
  for (int c = 0; c < ncol; ++c)
    call += std::string(names[c]) + "=" + (vals == nullptr ? "<no row>" : vals[c] == nullptr ? "NULL" : vals[c]) + ";";
  if (vals != nullptr && vals[ncol] != nullptr) call += "<no terminator>";
  seen->calls.push_back(call);
  return static_cast<int>(seen->calls.size()) - 1 == seen->stop_at ? 1 : 0;
}

struct ExecResult {
  int rc;
  std::string err;
  std::vector<std::string> calls;
  bool operator==(const ExecResult &) const = default;
};

ExecResult run_exec(const char *bound, int stop_at) {
  Seen seen;
  seen.stop_at = stop_at;
  db::SqlText err;
  int rc = db::exec(rbac_get_db()->db, seen_cb, &seen, &err, {kCells}, {bound});
  return {rc, err ? err.get() : "", seen.calls};
}

// A table cell by cell, each with its size and kind as a later statement would bind it.
std::string run_table(const char *bound) {
  db::Table t;
  db::SqlText err;
  int rc = db::get_table(rbac_get_db()->db, t, &err, {kCells}, {bound});
  std::string out = std::to_string(rc) + " " + std::to_string(t.rows()) + "x" + std::to_string(t.cols()) + "\n";
  for (int c = 0; c < t.cols(); ++c) out += std::string(t.header(c)) + ",";
  for (int r = 0; r < t.rows(); ++r) {
    out += "\n";
    for (int c = 0; c < t.cols(); ++c) {
      // The cell bound into a statement that reports what it received.
      db::Table echo;
      db::get_table(rbac_get_db()->db, echo, nullptr, {"SELECT typeof(?1), length(CAST(?1 AS BLOB)), hex(?1)", nullptr, false},
                    {t.value(r, c)});
      out += t.at(r, c) == nullptr ? std::string("NULL") : std::string(t.at(r, c));
      out += std::string("[") + echo.at(0, 0) + " " + echo.at(0, 1) + " " + echo.at(0, 2) + "] ";
    }
  }
  // A table handed to a caller is released with sqlite3_free_table.
  sqlite3_free_table(t.release());
  return out;
}

class MemoTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(db_test::dynamic_schema().sql());
    db::memo::clear();
    db::memo::set_enabled(true);
    db::memo::set_settle_ns(0);  // the fixture's files are new: let them be memoized at once
  }
  void TearDown() override {
    db::memo::set_settle_ns(2'000'000'000);
    db::memo::set_enabled(true);
    db::memo::clear();
    RbacTest::TearDown();
  }
};

struct ReplayCase {
  const char *name;
  const char *bound;
  int stop_at;
};
const ReplayCase kReplay[] = {
    {"every_row", "", -1},
    {"no_row_gives_the_empty_result_call", "zzz", -1},
    {"a_callback_stopping_at_the_first_row", "", 0},
    {"a_callback_stopping_at_a_later_row", "", 1},
};

class MemoReplay : public MemoTest, public ::testing::WithParamInterface<ReplayCase> {};

TEST_P(MemoReplay, AnswersFromTheMemoEqualSQLitesInBothForms) {
  const ReplayCase &c = GetParam();
  db::memo::set_enabled(false);
  ExecResult want = run_exec(c.bound, c.stop_at);
  std::string want_table = run_table(c.bound);
  ASSERT_EQ(db::memo::entries(), 0u);
  db::memo::set_enabled(true);
  unsigned long long hits = db::memo::hits();
  // The first use computes (and keeps a complete result); the later ones replay it.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(run_exec(c.bound, c.stop_at), want) << "use " << i;
    EXPECT_EQ(run_table(c.bound), want_table) << "use " << i;
  }
  EXPECT_EQ(db::memo::entries(), 1u);
  // A result a callback cut short is not kept, but a table of the same question is.
  EXPECT_GE(db::memo::hits() - hits, 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoReplay, ::testing::ValuesIn(kReplay), rbac_test::case_name<ReplayCase>);

TEST_F(MemoTest, DistinctValuesAreDistinctQuestions) {
  // Values that bind differently never share an entry (a number and its text, a blob and a text,
  // a text with a NUL inside and its prefix); a null text binds as the empty text.
  const char nul_text[] = {'a', '\0', 'b'};
  struct Case {
    db::Value v;
    std::string want;
  };
  const Case cases[] = {
      {db::Value(7), "integer"},
      {db::Value("7"), "text"},
      {db::Value::read_back("ab", 2, true), "blob"},
      {db::Value::read_back(nul_text, 3, false), "text 3"},
      {db::Value::read_back(nul_text, 1, false), "text 1"},
  };
  for (int round = 0; round < 2; ++round) {
    for (const Case &c : cases) {
      db::Table t;
      ASSERT_EQ(db::get_table(rbac_get_db()->db, t, nullptr, {"SELECT typeof(?1) || ' ' || length(CAST(?1 AS BLOB)), ?1"},
                              {c.v}),
                SQLITE_OK);
      std::string got = t.at(0, 0);
      EXPECT_EQ(got.substr(0, c.want.size()), c.want) << "round " << round;
    }
  }
  EXPECT_EQ(db::memo::entries(), 5u);
}

TEST_F(MemoTest, AFileChangedWithinTheSettlingTimeIsNeverMemoized) {
  db::memo::set_settle_ns(2'000'000'000);  // the fixture just wrote the files
  unsigned long long hits = db::memo::hits();
  for (int i = 0; i < 3; ++i) run_exec("", -1);
  EXPECT_EQ(db::memo::entries(), 0u);
  EXPECT_EQ(db::memo::hits(), hits);
}

// A database's header says whether it is written through a -wal file; one whose header names a
// rollback journal is not, and a file of that name beside it is not one SQLite reads.
TEST_F(MemoTest, AFileNamedLikeAWalBesideARollbackDatabaseChangesNoAnswer) {
  db::memo::set_enabled(false);
  ExecResult want = run_exec("", -1);
  db::memo::set_enabled(true);
  rbac_close();
  rbac_test::write_database(std::string(db::paths::kStaticDb) + "-wal", "CREATE TABLE t(a);");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(run_exec("", -1), want) << "use " << i;
  EXPECT_EQ(db::memo::entries(), 1u);
  rbac_test::remove_file(std::string(db::paths::kStaticDb) + "-wal");
}

TEST_F(MemoTest, ADatabaseInWalModeIsNeverMemoized) {
  rbac_close();
  sqlite3 *writer = nullptr;
  ASSERT_EQ(sqlite3_open(db::paths::kStaticDb, &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "PRAGMA journal_mode=WAL;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(writer);  // the last connection: the -wal file is gone, the header still says WAL
  unsigned long long hits = db::memo::hits();
  ExecResult first = run_exec("", -1);
  EXPECT_EQ(first.rc, SQLITE_OK);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(run_exec("", -1), first) << "use " << i;
  EXPECT_EQ(db::memo::entries(), 0u);
  EXPECT_EQ(db::memo::hits(), hits);
  rbac_close();
}

// Waits (without sleeping on another process) until the coarse clock, which stamps a file's
// times, has passed the file's last change: any later write then changes them.  The two-second
// settling time guarantees this outside the tests, which memoize files at once.
void wait_past_last_change(const char *path) {
  struct stat st;
  ASSERT_EQ(stat(path, &st), 0);
  auto after = [](const struct timespec &a, const struct timespec &b) {
    return a.tv_sec > b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec > b.tv_nsec);
  };
  for (;;) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (after(now, st.st_mtim) && after(now, st.st_ctim)) return;
    sched_yield();
  }
}

std::string serialized(const ExecResult &r) {
  std::string out = std::to_string(r.rc) + "|" + r.err;
  for (const std::string &call : r.calls) out += "\n" + call;
  return out;
}

// The answer of a process that starts now: a fork child, with no connection and no memo of its
// own (as the fork handlers leave it) and the memo off, reporting through a pipe.
std::string fresh_answer() {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    db::memo::set_enabled(false);
    std::string answer = serialized(run_exec("", -1));
    bool ok = write(fds[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    _exit(ok ? 0 : 1);
  }
  close(fds[1]);
  std::string answer;
  char buf[512];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) answer.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "child failed";
  return answer;
}

// Another process turns the file to WAL and writes through the -wal file, leaving the main file's
// pages as they were; it keeps its connection open meanwhile, so the -wal file stays.  The
// header's rewrite changed the file's identity: the connection opens again, reads the header,
// and nothing is answered from the memo while the file is in WAL mode.
TEST_F(MemoTest, AFileAnotherProcessTurnsToWalBetweenChecksIsNotAnsweredFromTheMemo) {
  ExecResult before = run_exec("", -1);
  ASSERT_EQ(run_exec("", -1), before);
  ASSERT_EQ(db::memo::entries(), 1u);
  ASSERT_EQ(serialized(before), fresh_answer());
  wait_past_last_change(db::paths::kStaticDb);

  int ready[2], done[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(done), 0);
  pid_t writer = fork();
  if (writer == 0) {
    close(ready[0]);
    close(done[1]);
    sqlite3 *conn = nullptr;
    char result = 'x';
    if (sqlite3_open(db::paths::kStaticDb, &conn) == SQLITE_OK &&
        sqlite3_exec(conn, "PRAGMA wal_autocheckpoint=0; PRAGMA journal_mode=WAL;", nullptr, nullptr,
                     nullptr) == SQLITE_OK &&
        sqlite3_exec(conn, "UPDATE mof SET fabadmin='M' WHERE Class='Zone';", nullptr, nullptr, nullptr) ==
            SQLITE_OK)
      result = 'w';
    if (write(ready[1], &result, 1) != 1) _exit(1);
    char go;
    if (read(done[0], &go, 1) != 1) _exit(1);  // the checks are over
    sqlite3_close(conn);
    _exit(0);
  }
  close(ready[1]);
  close(done[0]);
  char result = 0;
  ASSERT_EQ(read(ready[0], &result, 1), 1);
  EXPECT_EQ(result, 'w');
  struct stat wal;
  EXPECT_EQ(stat((std::string(db::paths::kStaticDb) + "-wal").c_str(), &wal), 0)
      << "the update is in the -wal file";

  unsigned long long hits = db::memo::hits();
  std::string fresh = fresh_answer();
  for (int i = 0; i < 3; ++i) {
    rbac_get_db();  // as every call does first
    ExecResult now = run_exec("", -1);
    EXPECT_EQ(serialized(now), fresh) << "check " << i;
    EXPECT_NE(now, before) << "check " << i;
  }
  EXPECT_EQ(db::memo::hits(), hits) << "nothing answered from the memo in WAL mode";

  char go = 'g';
  ASSERT_EQ(write(done[1], &go, 1), 1);
  close(done[1]);
  close(ready[0]);
  int status = 0;
  ASSERT_EQ(waitpid(writer, &status, 0), writer);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  rbac_close();
}

TEST_F(MemoTest, AnEntryOfAnEarlierStateOfTheFileIsNotUsed) {
  ExecResult before = run_exec("", -1);
  ASSERT_EQ(run_exec("", -1), before);
  ASSERT_EQ(db::memo::entries(), 1u);
  // Another writer changes the file in place; this thread's connection is still open.
  sqlite3 *writer = nullptr;
  ASSERT_EQ(sqlite3_open(db::paths::kStaticDb, &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, "UPDATE mof SET fabadmin='M' WHERE Class='Zone';", nullptr, nullptr, nullptr),
            SQLITE_OK);
  sqlite3_close(writer);
  unsigned long long hits = db::memo::hits();
  rbac_get_db();  // as every call does first: the connection is opened again on the new state
  ExecResult after = run_exec("", -1);
  EXPECT_NE(after, before);
  EXPECT_EQ(db::memo::hits(), hits);
  db::memo::set_enabled(false);
  EXPECT_EQ(run_exec("", -1), after);
}

// Records nothing: only being set matters.
class NullSink : public trace::Sink {
 public:
  void record(const trace::Record &) override {}
};

TEST_F(MemoTest, TheTraceBypassesTheMemoAndAnswersAlike) {
  ExecResult want = run_exec("", -1);
  std::string want_table = run_table("");
  ASSERT_EQ(run_exec("", -1), want);
  unsigned long long hits = db::memo::hits();
  NullSink sink;
  {
    trace::Scope scope(&sink);
    EXPECT_EQ(run_exec("", -1), want);
    EXPECT_EQ(run_table(""), want_table);
    EXPECT_EQ(db::memo::hits(), hits);
  }
  EXPECT_EQ(run_exec("", -1), want);
  EXPECT_EQ(db::memo::hits(), hits + 1);
}

TEST_F(MemoTest, AForkChildStartsWithAnEmptyMemo) {
  run_exec("", -1);
  ASSERT_EQ(db::memo::entries(), 1u);
  pid_t pid = fork();
  if (pid == 0) {
    // Exit codes: 0 empty, then usable; 1 entries inherited; 2 not usable.
    if (db::memo::entries() != 0 || db::memo::bytes() != 0) _exit(1);
    rbac_close();
    ExecResult first = run_exec("", -1);
    ExecResult second = run_exec("", -1);
    _exit(first == second && db::memo::entries() == 1 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(db::memo::entries(), 1u);
}

TEST_F(MemoTest, AMillionDistinctQuestionsStayWithinTheBound) {
  sqlite3 *conn = rbac_get_db()->db;
  std::size_t most = 0;
  for (long long i = 0; i < 1'000'000; ++i) {
    db::Table t;
    ASSERT_EQ(db::get_table(conn, t, nullptr, {kOneValue}, {i}), SQLITE_OK);
    ASSERT_EQ(t.rows(), 1);
    ASSERT_EQ(std::string(t.at(0, 0)), std::to_string(i));
    if (i % 1000 == 0 && db::memo::bytes() > most) most = db::memo::bytes();
  }
  EXPECT_LE(most, db::memo::kBudgetBytes);
  EXPECT_LE(db::memo::bytes(), db::memo::kBudgetBytes);
  // Full, not empty: the bound is what limits it.
  EXPECT_GT(db::memo::bytes(), db::memo::kBudgetBytes / 2);
  // The newest questions are still there; the oldest went first.
  unsigned long long hits = db::memo::hits();
  db::Table t;
  ASSERT_EQ(db::get_table(conn, t, nullptr, {kOneValue}, {999'999LL}), SQLITE_OK);
  EXPECT_EQ(db::memo::hits(), hits + 1);
  ASSERT_EQ(db::get_table(conn, t, nullptr, {kOneValue}, {0LL}), SQLITE_OK);
  EXPECT_EQ(db::memo::hits(), hits + 1);
}

TEST_F(MemoTest, ThreadsShareTheMemoAndEachGetsItsOwnAnswer) {
  ExecResult want_all = run_exec("", -1);
  ExecResult want_none = run_exec("zzz", -1);
  std::vector<std::thread> threads;
  std::vector<int> wrong(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &wrong, &want_all, &want_none] {
      for (int i = 0; i < 300; ++i) {
        bool none = (i + t) % 2 == 0;
        if (run_exec(none ? "zzz" : "", -1) != (none ? want_none : want_all)) ++wrong[t];
        db::Table table;
        // Distinct questions per thread too, so that stores and evictions run beside lookups.
        db::get_table(rbac_get_db()->db, table, nullptr, {kOneValue}, {static_cast<long long>(t * 1000 + i % 50)});
        if (table.rows() != 1 || std::string(table.at(0, 0)) != std::to_string(t * 1000 + i % 50)) ++wrong[t];
      }
      rbac_close();
    });
  }
  for (std::thread &th : threads) th.join();
  for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
  EXPECT_GT(db::memo::hits(), 0u);
}

}  // namespace

namespace {

// ---- The checks with the memo: every platform call, printed line and elevation as without it ----

struct FamilyCase {
  const char *name;
  const char *role;
  int (*ask)();
  unsigned least_hits;  // statements answered from the memo per repeated check, at least
};

const FamilyCase kFamilies[] = {
    {"command", "fabadmin", [] { return rbac_cli_cmd_check("zoneshow"); }, 1},
    {"any_option", "fabadmin", [] { return rbac_cli_any_opt_check("zoneshow"); }, 1},
    {"user_defined_command", "udr_first", [] { return rbac_cli_cmd_check("zoneshow"); }, 2},
    {"user_defined_any_option", "udr_first", [] { return rbac_cli_any_opt_check("zoneshow"); }, 2},
    {"user_defined_check", "udr_first", [] { return rbac_udrole_check_permission(701, "zoneshow", nullptr); },
     2},
    {"snmp", "fabadmin", [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); }, 1},
    {"snmp_user_defined", "udr_first", [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); }, 2},
    {"class", "fabadmin", [] { return rbac_class_check("Zone", nullptr, 1, nullptr); }, 1},
};

// One check as the caller and the platform see it.
struct CheckSeen {
  int rc;
  std::vector<kestos_sim::Call> calls;
  std::string out, err;
  bool operator==(const CheckSeen &) const = default;
};

CheckSeen ask(const FamilyCase &c) {
  kestos_sim::clear_calls();
  int rc = 0;
  rbac_test::Output printed = rbac_test::capture([&] { rc = c.ask(); });
  return {rc, kestos_sim::calls(), printed.out, printed.err};
}

class MemoFamily : public MemoTest, public ::testing::WithParamInterface<FamilyCase> {
 protected:
  void SetUp() override {
    MemoTest::SetUp();
    write_static(db_test::zone_static_sql());
    write_dynamic(db_test::zone_dynamic_sql());
    db::memo::clear();
  }
};

TEST_P(MemoFamily, RepeatedChecksFromTheMemoSeeWhatChecksWithoutItSee) {
  const FamilyCase &c = GetParam();
  set_role(c.role);
  db::memo::set_enabled(false);
  CheckSeen want = ask(c);
  ASSERT_FALSE(want.calls.empty());
  db::memo::set_enabled(true);
  ASSERT_EQ(ask(c), want) << "the check that fills the memo";
  for (int i = 0; i < 3; ++i) {
    unsigned long long hits = db::memo::hits();
    EXPECT_EQ(ask(c), want) << "repeated check " << i;
    EXPECT_GE(db::memo::hits() - hits, c.least_hits) << "repeated check " << i;
  }
  rbac_close();
}

INSTANTIATE_TEST_SUITE_P(Cases, MemoFamily, ::testing::ValuesIn(kFamilies), rbac_test::case_name<FamilyCase>);

}  // namespace

// The memo of statement results: an answer from it is the answer SQLite gives, in both forms
// (rows through a callback, result tables), it is never used or kept when the file could have
// changed unseen, the trace bypasses it, a fork child starts without it, its memory stays within
// its bound however many questions are asked, and threads share it.
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "db/memo.h"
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

TEST_F(MemoTest, ADatabaseWithAWalFileBesideItIsNotMemoized) {
  rbac_test::write_database(std::string(db::paths::kStaticDb) + "-wal", "CREATE TABLE t(a);");
  unsigned long long hits = db::memo::hits();
  for (int i = 0; i < 3; ++i) run_exec("", -1);
  EXPECT_EQ(db::memo::entries(), 0u);
  EXPECT_EQ(db::memo::hits(), hits);
  rbac_test::remove_file(std::string(db::paths::kStaticDb) + "-wal");
  run_exec("", -1);
  EXPECT_EQ(db::memo::entries(), 1u);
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

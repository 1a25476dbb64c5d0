// Per-thread connection records: reuse, isolation between threads, release at thread exit, and
// the failure paths of opening.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "fixture.h"

namespace {

using rbac_test::open_descriptors_of;
using rbac_test::rows_of;

class ConnectionTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    // One cli row named "one"; udrole empty.
    rbac_test::Schema s = rbac_test::Schema::static_db();
    write_static(s.sql() + s.insert("cli", {"Command_Name"}) + "('one');");
    write_dynamic(rbac_test::Schema::dynamic_db().sql());
  }
};

int count_statements(unsigned, void *ctx, void *, void *) {
  ++*static_cast<int *>(ctx);
  return 0;
}

TEST_F(ConnectionTest, SecondRequestOnOneThreadReusesRecordWithoutOpeningOrPragma) {
  rbac_db_t *first = rbac_get_db();
  ASSERT_NE(first, nullptr);
  ASSERT_NE(first->db, nullptr);
  EXPECT_EQ(first->dyn_db, nullptr);
  EXPECT_TRUE(pthread_equal(first->owner, pthread_self()));
  sqlite3 *handle = first->db;
  int statements = 0;
  sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, count_statements, &statements);

  rbac_db_t *second = rbac_get_db();
  EXPECT_EQ(second, first);
  EXPECT_EQ(second->db, handle);
  EXPECT_EQ(statements, 0) << "the pragma ran again on an open connection";
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 1);
  sqlite3_trace_v2(handle, 0, nullptr, nullptr);
}

TEST_F(ConnectionTest, DynamicAfterStaticFillsTheSameRecord) {
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  sqlite3 *static_handle = rec->db;
  EXPECT_EQ(rbac_get_dyn_db(), rec);
  EXPECT_EQ(rec->db, static_handle);
  EXPECT_NE(rec->dyn_db, nullptr);
  EXPECT_NE(rec->dyn_db, rec->db);
}

TEST_F(ConnectionTest, EveryConnectionReportsAQueryWithoutRowsOnce) {
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  EXPECT_EQ(rows_of(rec->dyn_db, "SELECT Class FROM udrole;"),
            (std::vector<std::vector<std::string>>{{"<no row>"}}));
  ASSERT_NE(rbac_get_db(), nullptr);
  EXPECT_EQ(rows_of(rec->db, "SELECT Command_Name FROM cli WHERE Command_Name='none';"),
            (std::vector<std::vector<std::string>>{{"<no row>"}}));
  EXPECT_EQ(rows_of(rec->db, "SELECT Command_Name FROM cli;"),
            (std::vector<std::vector<std::string>>{{"one"}}));
}

TEST_F(ConnectionTest, TwoThreadsGetTwoRecordsWithTwoConnections) {
  rbac_db_t *mine = rbac_get_db();
  ASSERT_NE(mine, nullptr);
  rbac_db_t *theirs = nullptr;
  sqlite3 *their_handle = nullptr;
  std::thread t([&] {
    theirs = rbac_get_db();
    if (theirs) their_handle = theirs->db;
  });
  t.join();
  ASSERT_NE(their_handle, nullptr);
  EXPECT_NE(theirs, mine);
  EXPECT_NE(their_handle, mine->db);
}

TEST_F(ConnectionTest, ThreadExitClosesBothConnections) {
  int during_static = -1, during_dynamic = -1;
  std::thread t([&] {
    if (rbac_get_db() == nullptr || rbac_get_dyn_db() == nullptr) return;
    during_static = open_descriptors_of(db::paths::kStaticDb);
    during_dynamic = open_descriptors_of(db::paths::kDynamicDb);
  });
  t.join();
  EXPECT_EQ(during_static, 1);
  EXPECT_EQ(during_dynamic, 1);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kDynamicDb), 0);
}

TEST_F(ConnectionTest, CloseReleasesTheRecordAndAFreshOneFollows) {
  ASSERT_NE(rbac_get_db(), nullptr);
  ASSERT_NE(rbac_get_dyn_db(), nullptr);
  EXPECT_EQ(rbac_close(), 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kDynamicDb), 0);
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr);
  EXPECT_EQ(rbac_close(), 0) << "closing without a record only clears the slot";
  rbac_db_t *fresh = rbac_get_db();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh->db, nullptr);
  EXPECT_EQ(fresh->dyn_db, nullptr);
}

// What a child forked in the middle of use saw, sent to the parent over a pipe.
struct ChildView {
  int fresh_record;            // its first request gave a record other than the inherited one
  int fresh_connection;        // ... with a connection other than the inherited one
  int answer;                  // the answer of a query through its connection
  int static_during;           // descriptors of the static database while it held its own
  int static_after_close;      // ... after its rbac_close: the inherited one, still open
  int inherited_still_usable;  // not closed by the child: the inherited handle is still valid
};

// 1 when the statement helper reads the one row of cli on `conn` (the statement is kept in the
// calling thread's record).
int first_value(sqlite3 *conn) {
  static constexpr char kRow[] = "SELECT Command_Name FROM cli;";
  db::Table rows;
  if (db::get_table(conn, rows, nullptr, {kRow}) != SQLITE_OK) return 0;
  return rows.rows() == 1 && std::string(rows.at(0, 0)) == "one" ? 1 : 0;
}

TEST_F(ConnectionTest, ForkedChildOpensItsOwnConnectionsAndLeavesTheInheritedAlone) {
  rbac_db_t *parent = rbac_get_db();
  ASSERT_NE(parent, nullptr);
  ASSERT_EQ(first_value(parent->db), 1);
  sqlite3 *parent_handle = parent->db;
  sqlite3_stmt *kept = sqlite3_next_stmt(parent_handle, nullptr);
  ASSERT_NE(kept, nullptr);
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(report[0]);
    ChildView v{};
    rbac_db_t *mine = rbac_get_db();
    v.fresh_record = mine != nullptr && mine != parent;
    v.fresh_connection = mine != nullptr && mine->db != parent_handle;
    v.answer = mine != nullptr ? first_value(mine->db) : -1;
    v.static_during = open_descriptors_of(db::paths::kStaticDb);
    rbac_close();
    v.static_after_close = open_descriptors_of(db::paths::kStaticDb);
    v.inherited_still_usable = sqlite3_db_filename(parent_handle, "main") != nullptr;
    _exit(write(report[1], &v, sizeof v) == sizeof v ? 0 : 1);
  }
  close(report[1]);
  ASSERT_GT(pid, 0);
  ChildView v{};
  ASSERT_EQ(read(report[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
  close(report[0]);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(v.fresh_record, 1) << "the child forgot the inherited record";
  EXPECT_EQ(v.fresh_connection, 1);
  EXPECT_EQ(v.answer, 1) << "and reads through a connection of its own";
  EXPECT_EQ(v.static_during, 2) << "the inherited descriptor and its own";
  EXPECT_EQ(v.static_after_close, 1) << "its close left the inherited descriptor alone";
  EXPECT_EQ(v.inherited_still_usable, 1);
  // The parent goes on with its record, its connection and the statement it kept.
  EXPECT_EQ(rbac_get_db(), parent);
  EXPECT_EQ(parent->db, parent_handle);
  EXPECT_EQ(first_value(parent->db), 1);
  EXPECT_EQ(sqlite3_next_stmt(parent_handle, nullptr), kept);
}

TEST(InitTest, BoundIsFourComparedUnsigned) {
  struct Case {
    unsigned n;
    int want;
  };
  for (Case c : {Case{0, 0}, Case{2, 0}, Case{4, 0}, Case{5, RBAC_EINVAL},
                 Case{static_cast<unsigned>(-1), RBAC_EINVAL}}) {
    EXPECT_EQ(rbac_init(c.n), c.want) << c.n;
    EXPECT_EQ(rbac_check_init(c.n), c.want) << c.n;
  }
  EXPECT_NE(db::rbac_db_key, static_cast<pthread_key_t>(-1)) << "rbac_init creates the key";
}

// The dynamic database path is a directory: SQLite cannot open it (code 14).
class UnopenableDynamicTest : public ConnectionTest {
 protected:
  void SetUp() override {
    ConnectionTest::SetUp();
    rbac_test::remove_file(db::paths::kDynamicDb);
    ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);
  }
  void TearDown() override {
    ConnectionTest::TearDown();
    rmdir(db::paths::kDynamicDb);
  }
};

TEST_F(UnopenableDynamicTest, CantOpenReleasesTheOtherConnectionAndReports) {
  ASSERT_NE(rbac_get_db(), nullptr);
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_get_dyn_db(), nullptr);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0) << "the static connection stays open";
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr);
  auto calls = kestos_sim::calls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].fn, "do_assert");
  ASSERT_EQ(calls[0].args.size(), 4u);
  EXPECT_EQ(calls[0].args[0], "ret == SQLITE_OK");
  EXPECT_EQ(calls[0].args[1], "rbac_enf");
  EXPECT_EQ(calls[0].args[2].substr(0, 4), "0x41") << calls[0].args[2];
  EXPECT_EQ(calls[0].args[3], "14");
  // A later request starts again with a fresh record.
  rbac_db_t *fresh = rbac_get_db();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->dyn_db, nullptr);
}

// Told to go on after the failed open, the library runs the pragma on the handle SQLite left;
// that fails too, is reported, and the record is released all the same.
TEST_F(UnopenableDynamicTest, ServiceSayingGoOnStillEndsWithoutARecord) {
  kestos_sim::update([](kestos_sim::State &s) { s.assert_result = 1; });
  EXPECT_EQ(rbac_get_dyn_db(), nullptr);
  auto calls = kestos_sim::calls();
  ASSERT_EQ(calls.size(), 2u);
  for (const kestos_sim::Call &c : calls) {
    EXPECT_EQ(c.fn, "do_assert");
    EXPECT_EQ(c.args[0], "ret == SQLITE_OK");
    EXPECT_EQ(c.args[2].substr(0, 4), "0x41");
  }
  EXPECT_EQ(calls[0].args[3], "14");
  EXPECT_NE(calls[1].args[3], "0");
  EXPECT_NE(calls[0].args[2], calls[1].args[2]) << "both sites report the same line";
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr);
}

}  // namespace

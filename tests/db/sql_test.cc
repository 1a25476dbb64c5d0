// The statement helper: quoting, error messages, result tables.
#include <string>
#include <vector>

#include "db/record.h"
#include "fixture.h"

namespace {

class SqlTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    rbac_test::Schema s = rbac_test::Schema::static_db();
    write_static(s.sql() + s.insert("cli", {"Command_Name", "Option"}) +
                 "('zonecfg',''),('zonecfg','--add'),('it''s','');");
    rec_ = rbac_get_db();
    ASSERT_NE(rec_, nullptr);
  }
  rbac_db_t *rec_ = nullptr;
};

constexpr char kByName[] = "SELECT * FROM cli WHERE Command_Name=?;";
constexpr char kNoSuchColumn[] = "SELECT nope FROM cli;";
constexpr char kAll[] = "SELECT * FROM cli;";
constexpr char kOptions[] = "SELECT Option FROM cli WHERE Command_Name=? ORDER BY Option;";
constexpr char kMissingTable[] = "SELECT * FROM missing;";

int count_rows(void *ctx, int, char **val, char **) {
  auto *n = static_cast<int *>(ctx);
  if (val != nullptr) ++*n;
  return 0;
}

TEST_F(SqlTest, QuotedTextsMatchExactlyEvenWithQuotes) {
  struct Case {
    const char *value;
    int rows;
  };
  for (Case c : {Case{"zonecfg", 2}, Case{"it's", 1}, Case{"x' OR '1'='1", 0}, Case{"ZONECFG", 0}}) {
    int n = 0;
    EXPECT_EQ(db::exec(rec_->db, count_rows, &n, nullptr, {kByName}, {c.value}), SQLITE_OK);
    EXPECT_EQ(n, c.rows) << c.value;
  }
}

TEST_F(SqlTest, ErrorMessageIsHandedOutOnlyWhenAsked) {
  db::SqlText err;
  EXPECT_EQ(db::exec(rec_->db, nullptr, nullptr, &err, {kNoSuchColumn}), SQLITE_ERROR);
  ASSERT_TRUE(err);
  EXPECT_STREQ(err.get(), "no such column: nope");
  EXPECT_EQ(db::exec(rec_->db, nullptr, nullptr, nullptr, {kNoSuchColumn}), SQLITE_ERROR);
}

TEST_F(SqlTest, AbortingCallbackIsReported) {
  auto abort_cb = [](void *, int, char **, char **) -> int { return 1; };
  db::SqlText err;
  EXPECT_EQ(db::exec(rec_->db, abort_cb, nullptr, &err, {kAll}), SQLITE_ABORT);
  ASSERT_TRUE(err);
  EXPECT_STREQ(err.get(), "query aborted") << "the message sqlite3_exec gives";
}

TEST_F(SqlTest, TableHoldsRowsAndCanBeHandedOver) {
  db::Table t;
  ASSERT_EQ(db::get_table(rec_->db, t, nullptr, {kOptions}, {"zonecfg"}), SQLITE_OK);
  ASSERT_EQ(t.rows(), 2);
  ASSERT_EQ(t.cols(), 1);
  EXPECT_STREQ(t.header(0), "Option");
  EXPECT_STREQ(t.at(0, 0), "");
  EXPECT_STREQ(t.at(1, 0), "--add");
  char **raw = t.release();
  EXPECT_EQ(t.data(), nullptr);
  sqlite3_free_table(raw);  // the new owner frees it; the sanitizer build catches a double free
}

TEST_F(SqlTest, FailedTableLeavesNothingBehind) {
  db::Table t;
  db::SqlText err;
  EXPECT_EQ(db::get_table(rec_->db, t, &err, {kMissingTable}), SQLITE_ERROR);
  EXPECT_EQ(t.data(), nullptr);
  EXPECT_TRUE(err);
}

}  // namespace

namespace {

int statements_of(sqlite3 *conn) {
  int n = 0;
  for (sqlite3_stmt *s = sqlite3_next_stmt(conn, nullptr); s != nullptr; s = sqlite3_next_stmt(conn, s)) ++n;
  return n;
}

constexpr char kOptionsOf[] = "SELECT Option FROM cli WHERE Command_Name=? ORDER BY Option;";

// A row callback that asks the same statement again while it runs (as a callback calling back into
// the library would): the inner use gets a copy of its own, and both read their rows.
TEST_F(SqlTest, AStatementUsedWhileInUseGetsACopyOfItsOwn) {
  struct Nested {
    sqlite3 *conn;
    int outer = 0, inner = 0;
  } n{rec_->db};
  auto cb = [](void *ctx, int, char **val, char **) -> int {
    auto *s = static_cast<Nested *>(ctx);
    if (val == nullptr) return 0;
    ++s->outer;
    db::Table t;
    if (db::get_table(s->conn, t, nullptr, {kOptionsOf}, {"zonecfg"}) == SQLITE_OK) s->inner += t.rows();
    return 0;
  };
  ASSERT_EQ(db::exec(rec_->db, cb, &n, nullptr, {kOptionsOf}, {"zonecfg"}), SQLITE_OK);
  EXPECT_EQ(n.outer, 2);
  EXPECT_EQ(n.inner, 4);
  EXPECT_EQ(statements_of(rec_->db), 1) << "the copy was finalized, the kept statement stays";
}

// One statement text for many columns (roles): each column is a statement of its own, the least
// recently used are replaced once the connection keeps as many as it may, and every answer stays
// right.
TEST_F(SqlTest, ManyColumnsKeepABoundedNumberOfStatements) {
  constexpr int kColumns = 2 * db::kCachedStatements;
  // cli with the columns c0, c1, ... added, each read by a statement of its own.
  rbac_test::Schema s = rbac_test::Schema::static_db();
  std::vector<std::string> columns;
  std::string values;
  for (int c = 0; c < kColumns; ++c) {
    columns.push_back("c" + std::to_string(c));
    s.add_column("cli", columns.back());
    values += std::string(c ? "," : "") + "'v" + std::to_string(c) + "'";
  }
  rbac_close();
  write_static(s.sql() + s.insert("cli", columns) + "(" + values + ");");
  rec_ = rbac_get_db();
  ASSERT_NE(rec_, nullptr);
  static constexpr char kColumn[] = "SELECT %s FROM cli;";
  for (int round = 0; round < 2; ++round) {
    for (int c = 0; c < kColumns; ++c) {
      std::string column = "c" + std::to_string(c);
      db::Table t;
      ASSERT_EQ(db::get_table(rec_->db, t, nullptr, {kColumn, column.c_str()}), SQLITE_OK) << column;
      ASSERT_EQ(t.rows(), 1);
      EXPECT_EQ(std::string(t.at(0, 0)), "v" + std::to_string(c));
    }
  }
  EXPECT_EQ(statements_of(rec_->db), db::kCachedStatements);
}

// A statement's name goes in where its "%s" is; a text with any other '%' reads as sqlite3_mprintf
// makes it, its "%%" one '%'.
TEST_F(SqlTest, TheNameGoesWhereTheTextSaysAsSqlitePrintfPutsIt) {
  struct Case {
    const char *text;
    const char *want;
  };
  static constexpr char kPlain[] = "SELECT %s FROM cli WHERE Command_Name='zonecfg' AND Option='';";
  static constexpr char kPercent[] = "SELECT '%%', %s FROM cli WHERE Command_Name='zonecfg' AND Option='';";
  static constexpr char kPercentAfter[] =
      "SELECT %s, '100%%' FROM cli WHERE Command_Name='zonecfg' AND Option='';";
  for (const Case &c :
       {Case{kPlain, "zonecfg"}, Case{kPercent, "%|zonecfg"}, Case{kPercentAfter, "zonecfg|100%"}}) {
    db::Table t;
    ASSERT_EQ(db::get_table(rec_->db, t, nullptr, {c.text, "Command_Name"}), SQLITE_OK) << c.text;
    ASSERT_EQ(t.rows(), 1) << c.text;
    std::string got;
    for (int col = 0; col < t.cols(); ++col) got += (col ? "|" : "") + std::string(t.at(0, col));
    EXPECT_EQ(got, c.want) << c.text;
  }
}

}  // namespace

// The statement helper: quoting, error messages, result tables.
#include "fixture.h"

namespace {

class SqlTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(
        "CREATE TABLE cli(Command_Name TEXT, Option TEXT);"
        "INSERT INTO cli VALUES('zonecfg',''),('zonecfg','--add'),('it''s','');");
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

// Listings: the row callbacks on their own, the four queries on small fixtures, their messages,
// and who owns what on every path (the sanitizer build catches leaks and double frees).
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fixture.h"
#include "introspect/introspect.h"
#include "statement_log.h"

namespace {

// A record as text, for exact comparisons: "class|property|role|mode", "-" for a null field.
std::string show(const rbac_val_t &v) {
  auto f = [](const char *s) { return s != nullptr ? std::string(s) : std::string("-"); };
  return f(v.class_name) + "|" + f(v.property) + "|" + f(v.role) + "|" + std::to_string(v.mode);
}

std::vector<std::string> show_all(const rbac_val_t *vals, int n) {
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(show(vals[i]));
  return out;
}

bool all_zero(const rbac_val_t &v) {
  return v.class_name == nullptr && v.property == nullptr && v.role == nullptr && v.mode == 0;
}

void release(rbac_val_list &list) {
  rbac_val_t *vals = nullptr;
  int nvals = 0;
  list.release(&vals, &nvals);
  if (vals != nullptr) {
    EXPECT_EQ(rbac_val_clean(vals, nvals), 0);
    std::free(vals);
  }
}

// ---- rbac_val_cb -----------------------------------------------------------------------------

TEST(ValCallback, OneRecordPerColumnAfterTheFirstTwo) {
  rbac_val_list list;
  char c0[] = "CLASS", c1[] = "property", c2[] = "fabadmin", c3[] = "basicuser";
  char *names[] = {c0, c1, c2, c3};
  char v0[] = "Zone", v2[] = "OM", v3[] = "X";
  char *row1[] = {v0, nullptr, v2, v3};
  ASSERT_EQ(introspect::rbac_val_cb(&list, 4, row1, names), 0) << "column names are compared ignoring case";
  char v0b[] = "Port", v1b[] = "speed", v2b[] = "", v3b[] = "M";
  char *row2[] = {v0b, v1b, v2b, v3b};
  ASSERT_EQ(introspect::rbac_val_cb(&list, 4, row2, names), 0);
  EXPECT_EQ(show_all(list.vals, list.nvals),
            (std::vector<std::string>{"Zone|-|fabadmin|3", "Zone|-|basicuser|0", "Port|speed|fabadmin|0",
                                      "Port|speed|basicuser|2"}));
  release(list);
}

TEST(ValCallback, AbortsOnEmptyResultShortRowsAndOtherLayouts) {
  rbac_val_list list;
  char c0[] = "Class", c1[] = "Property", c2[] = "fabadmin", bad[] = "Klass";
  char v[] = "x";
  char *names[] = {c0, c1, c2}, *wrong[] = {bad, c1, c2}, *swapped[] = {c1, c0, c2};
  char *row[] = {v, v, v};
  EXPECT_NE(introspect::rbac_val_cb(&list, 3, nullptr, names), 0) << "the empty-result call";
  EXPECT_NE(introspect::rbac_val_cb(&list, 2, row, names), 0);
  EXPECT_NE(introspect::rbac_val_cb(&list, 3, row, wrong), 0);
  EXPECT_NE(introspect::rbac_val_cb(&list, 3, row, swapped), 0);
  EXPECT_NE(introspect::rbac_val_cb(nullptr, 3, row, names), 0);
  EXPECT_EQ(list.nvals, 0);
  EXPECT_EQ(list.vals, nullptr);
}

TEST(ValCallback, NullCellAbortsWithTheRowCountedAndLaterRecordsZeroed) {
  rbac_val_list list;
  char c0[] = "Class", c1[] = "Property", c2[] = "a", c3[] = "b", c4[] = "c";
  char *names[] = {c0, c1, c2, c3, c4};
  char v0[] = "Zone", v1[] = "", v2[] = "O";
  char *row[] = {v0, v1, v2, nullptr, v2};
  EXPECT_NE(introspect::rbac_val_cb(&list, 5, row, names), 0);
  ASSERT_EQ(list.nvals, 3);
  EXPECT_EQ(show(list.vals[0]), "Zone||a|1");
  EXPECT_TRUE(all_zero(list.vals[1]));
  EXPECT_TRUE(all_zero(list.vals[2]));
  release(list);
}

// ---- rbac_udrole_val_cb ------------------------------------------------------------------------

TEST(UdroleCallback, SkipsInoEntryCellsAndMissingGroupsAndPacksTheRecords) {
  rbac_val_list list;
  char n0[] = "class_name", n1[] = "CLASS", n2[] = "Property", n3[] = "Class_ID", r9[] = "Role9",
       r1[] = "Role1", r2[] = "Role2", r10[] = "Role10";
  char *names[] = {n0, n1, n2, n3, r9, r1, r2, r10};
  char v0[] = "zone", v1[] = "Zone", v2[] = "", v3[] = "1", o[] = "O", i[] = "I", om[] = "OM", m[] = "M";
  // Role9: group 709 does not exist; Role1 "I"; Role2 "OM"; Role10 "M".
  char *row[] = {v0, v1, v2, v3, o, i, om, m};
  ASSERT_EQ(introspect::rbac_udrole_val_cb(&list, 8, row, names), 0);
  ASSERT_EQ(list.nvals, 2) << "three records announced, one lowered for the missing group";
  EXPECT_EQ(show_all(list.vals, list.nvals),
            (std::vector<std::string>{"Zone||udr_second|3", "Zone||udr_tenth|2"}));
  EXPECT_TRUE(all_zero(list.vals[2])) << "the unused record sits zeroed past the count";
  release(list);
}

TEST(UdroleCallback, NumberIsReadFromTheFifthCharacterOn) {
  rbac_val_list list;
  char n0[] = "Class_Name", n1[] = "Class", n2[] = "Property", n3[] = "Class_ID", short_name[] = "Ro",
       letters[] = "RoleX", other_prefix[] = "Colm2";
  char *names[] = {n0, n1, n2, n3, short_name, letters, other_prefix};
  char v[] = "x", o[] = "O";
  char *row[] = {v, v, v, v, o, o, o};
  ASSERT_EQ(introspect::rbac_udrole_val_cb(&list, 7, row, names), 0);
  // No digits read as 0: group 700 (auditor); the prefix itself is not checked.
  EXPECT_EQ(show_all(list.vals, list.nvals),
            (std::vector<std::string>{"x|x|auditor|1", "x|x|auditor|1", "x|x|udr_second|1"}));
  release(list);
}

TEST(UdroleCallback, AbortsOnEmptyResultLayoutAndNullCells) {
  rbac_val_list list;
  char n0[] = "Class_Name", n1[] = "Class", n2[] = "Property", n3[] = "Class_ID", r1[] = "Role1",
       bad[] = "Class_Key";
  char *names[] = {n0, n1, n2, n3, r1}, *wrong[] = {n0, n1, n2, bad, r1};
  char v[] = "x", o[] = "O";
  char *row[] = {v, v, v, v, o}, *null_cell[] = {v, v, v, v, nullptr};
  EXPECT_NE(introspect::rbac_udrole_val_cb(&list, 5, nullptr, names), 0);
  EXPECT_NE(introspect::rbac_udrole_val_cb(&list, 3, row, names), 0);
  EXPECT_NE(introspect::rbac_udrole_val_cb(&list, 5, row, wrong), 0);
  EXPECT_NE(introspect::rbac_udrole_val_cb(&list, 5, null_cell, names), 0);
  EXPECT_EQ(list.nvals, 0);
  EXPECT_EQ(list.vals, nullptr);
  // A row of the right layout with only "I" cells, or no role columns at all, adds nothing.
  char i[] = "I";
  char *only_i[] = {v, v, v, v, i};
  EXPECT_EQ(introspect::rbac_udrole_val_cb(&list, 5, only_i, names), 0);
  EXPECT_EQ(introspect::rbac_udrole_val_cb(&list, 4, row, names), 0);
  EXPECT_EQ(list.nvals, 0);
  release(list);
}

// ---- rbac_val_clean ------------------------------------------------------------------------------

TEST(ValClean, FreesTextsKeepsModesAndIsHarmlessTwice) {
  auto *vals = static_cast<rbac_val_t *>(std::calloc(2, sizeof(rbac_val_t)));
  ASSERT_NE(vals, nullptr);
  vals[0] = {strdup("Zone"), strdup(""), strdup("fabadmin"), 3};
  vals[1] = {nullptr, strdup("speed"), nullptr, 2};
  EXPECT_EQ(rbac_val_clean(vals, 2), 0);
  EXPECT_TRUE(vals[0].class_name == nullptr && vals[0].property == nullptr && vals[0].role == nullptr);
  EXPECT_TRUE(vals[1].class_name == nullptr && vals[1].property == nullptr && vals[1].role == nullptr);
  EXPECT_EQ(vals[0].mode, 3);
  EXPECT_EQ(vals[1].mode, 2);
  EXPECT_EQ(rbac_val_clean(vals, 2), 0);
  EXPECT_EQ(rbac_val_clean(vals, 0), 0);
  EXPECT_EQ(rbac_val_clean(vals, -3), 0);
  EXPECT_EQ(rbac_val_clean(nullptr, 2), RBAC_EINVAL);
  std::free(vals);
}

// ---- The queries on fixtures ------------------------------------------------------------------

// The listings walk whole rows: mof's role columns are these four (nogroup names no group).
std::string mof_sql() {
  rbac_test::Schema s =
      rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin", "basicuser", "nogroup"});
  return s.sql() + s.insert("mof") +
         " ('Zone',  '',       'OM','OM','O', 'M'),"
         " ('Zone',  'members','M', 'OM','N', 'O'),"
         " ('Port',  '',       '',  'O', 'M', ''),"
         " ('Fabric','',       'XO','N', 'OM','OM'),"
         " ('Fabric','name',   'O', 'O', 'O', 'O'),"
         " ('it''s', '',       'O', 'M', 'M', 'M'),"
         " ('Broken','',       'OM','O', NULL,'O');";
}

// Role9 (group 709 does not exist) comes first.  Role1 udr_first, Role2 udr_second, Role3 udr_third.
std::string udrole_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role9", "Role1", "Role2", "Role3"});
  return s.sql() + s.insert("udrole") +
         " ('zone',  'Zone',  '',       1, 'O', 'I', 'OM','M'),"
         " ('zone',  'Zone',  'members',2, 'M', 'O', 'I', 'I'),"
         " ('port',  'Port',  '',       3, 'I', 'I', 'I', 'O'),"
         " ('its',   'it''s', '',       4, 'I', 'M', 'I', 'I'),"
         " ('broken','Broken','',       5, 'O', NULL,'O', 'O');";
}

const std::vector<std::string> kZoneMof = {
    "Zone||Root|3",        "Zone||fabadmin|3",        "Zone||basicuser|1",        "Zone||nogroup|2",
    "Zone|members|Root|2", "Zone|members|fabadmin|3", "Zone|members|basicuser|0", "Zone|members|nogroup|1"};

class ListingTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(mof_sql());
    write_dynamic(udrole_sql());
  }
  void TearDown() override {
    if (vals_ != kUntouched && vals_ != nullptr) {
      EXPECT_EQ(rbac_val_clean(vals_, nvals_), 0);
      std::free(vals_);
    }
    RbacTest::TearDown();
  }
  // Marks the outputs, so a test can see whether a call wrote them.
  static inline rbac_val_t *const kUntouched = reinterpret_cast<rbac_val_t *>(0x1);
  static constexpr int kUntouchedCount = -77;
  bool untouched() const { return vals_ == kUntouched && nvals_ == kUntouchedCount; }
  std::vector<std::string> got() const { return show_all(vals_, nvals_); }
  rbac_val_t *vals_ = kUntouched;
  int nvals_ = kUntouchedCount;
};

TEST_F(ListingTest, RoleRetrieveListsTheColumnsOfRowOne) {
  EXPECT_EQ(rbac_role_retrieve(&vals_, &nvals_), 0);
  EXPECT_EQ(got(),
            (std::vector<std::string>{"-|-|Root|3", "-|-|fabadmin|3", "-|-|basicuser|1", "-|-|nogroup|2"}));
}

TEST_F(ListingTest, ClassRetrieveListsClassRowsWithTheRootCell) {
  EXPECT_EQ(rbac_class_retrieve(&vals_, &nvals_), 0);
  // "XO" is no mode text and decodes as 0, like the empty cell.
  EXPECT_EQ(got(), (std::vector<std::string>{"Zone|-|-|3", "Port|-|-|0", "Fabric|-|-|0", "it's|-|-|1",
                                             "Broken|-|-|3"}));
}

TEST_F(ListingTest, RoleQueryForABuiltInRoleReadsItsMofColumn) {
  EXPECT_EQ(rbac_perms_role_query("fabadmin", &vals_, &nvals_), 0);
  EXPECT_EQ(got(),
            (std::vector<std::string>{"Zone||fabadmin|3", "Zone|members|fabadmin|3", "Port||fabadmin|1",
                                      "Fabric||fabadmin|0", "Fabric|name|fabadmin|1", "it's||fabadmin|2",
                                      "Broken||fabadmin|1"}));
}

TEST_F(ListingTest, RoleQueryForAUserDefinedRoleReadsItsUdroleColumnWithoutLocks) {
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->dyn_db);
  EXPECT_EQ(rbac_perms_role_query("udr_third", &vals_, &nvals_), 0);  // group 703
  // "I" is not special here: it decodes as 0.
  EXPECT_EQ(got(), (std::vector<std::string>{"Zone||Role3|2", "Zone|members|Role3|0", "Port||Role3|1",
                                             "it's||Role3|0", "Broken||Role3|1"}));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"SELECT Class,Property,Role3 FROM udrole;"});
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u);
  EXPECT_TRUE(rbac_test::lock_released());
}

TEST_F(ListingTest, RoleQueryForANameWithoutAGroupReadsTheMofColumnOfThatName) {
  EXPECT_EQ(rbac_perms_role_query("nogroup", &vals_, &nvals_), 0);
  ASSERT_EQ(nvals_, 7);
  EXPECT_EQ(show(vals_[0]), "Zone||nogroup|2");
}

TEST_F(ListingTest, RoleQueryForARoleWithoutAColumnFailsWithTheMessage) {
  auto out =
      rbac_test::capture([&] { EXPECT_EQ(rbac_perms_role_query("switchadmin", &vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error: 1 no such column: switchadmin\n");
  EXPECT_TRUE(untouched());
}

TEST_F(ListingTest, RoleQueryRefusesBadArgumentsBeforeAnyConnection) {
  rbac_val_t *vals = kUntouched;
  int n = kUntouchedCount;
  EXPECT_EQ(rbac_perms_role_query("", &vals, &n), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_role_query(nullptr, &vals, &n), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_role_query("fabadmin", nullptr, &n), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_role_query("fabadmin", &vals, nullptr), RBAC_EINVAL);
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kStaticDb), 0);
  EXPECT_EQ(rbac_test::open_descriptors_of(db::paths::kDynamicDb), 0);
  // A name without a group that could not be a column is refused, not placed into the statement.
  auto out = rbac_test::capture([&] {
    EXPECT_EQ(rbac_perms_role_query("fabadmin FROM mof --", &vals, &n), RBAC_EINVAL);
    EXPECT_EQ(rbac_perms_role_query("'x'", &vals, &n), RBAC_EINVAL);
  });
  EXPECT_EQ(out.out, "");
  EXPECT_EQ(vals, kUntouched);
  EXPECT_EQ(n, kUntouchedCount);
}

TEST_F(ListingTest, ClassQueryAppendsUserDefinedRolesPackedAfterTheMofRecords) {
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->dyn_db);
  EXPECT_EQ(rbac_perms_class_query("Zone", &vals_, &nvals_), 0);
  std::vector<std::string> want = kZoneMof;
  // Row '': Role9 "O" has no group, Role1 "I", Role2 "OM", Role3 "M".  Row 'members': Role9 no
  // group, Role1 "O", the rest "I".
  want.insert(want.end(), {"Zone||udr_second|3", "Zone||udr_third|2", "Zone|members|udr_first|1"});
  EXPECT_EQ(got(), want);
  // The last row announced two records and made one; the spare sits zeroed past the count.
  EXPECT_TRUE(all_zero(vals_[nvals_]));
  EXPECT_EQ(log.texts(), std::vector<std::string>{"SELECT * FROM udrole WHERE Class='Zone';"});
  EXPECT_EQ(kestos_sim::calls(),
            (std::vector<kestos_sim::Call>{{"secAcctDbLock", {"0"}}, {"secAcctDbUnlock", {"0"}}}));
  EXPECT_TRUE(rbac_test::lock_released()) << "the file lock was not released";
}

TEST_F(ListingTest, ClassQueryQuotesTheClassName) {
  EXPECT_EQ(rbac_perms_class_query("it's", &vals_, &nvals_), 0);
  EXPECT_EQ(got(), (std::vector<std::string>{"it's||Root|1", "it's||fabadmin|2", "it's||basicuser|2",
                                             "it's||nogroup|2", "it's||udr_first|2"}));
}

TEST_F(ListingTest, ClassQueryWithoutMofRowsFailsWithTheFirstMessage) {
  auto out =
      rbac_test::capture([&] { EXPECT_EQ(rbac_perms_class_query("Nope", &vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error: 4 query aborted\n");
  EXPECT_TRUE(untouched());
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u);
}

TEST_F(ListingTest, ClassQueryWithANullMofCellFreesItsPartialRecords) {
  auto out =
      rbac_test::capture([&] { EXPECT_EQ(rbac_perms_class_query("Broken", &vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error: 4 query aborted\n");
  EXPECT_TRUE(untouched());
}

TEST_F(ListingTest, ClassQueryWithoutUdroleRowsFreesEverythingAndClearsTheOutputs) {
  auto out =
      rbac_test::capture([&] { EXPECT_EQ(rbac_perms_class_query("Fabric", &vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error111: 4 query aborted\n");
  EXPECT_EQ(vals_, nullptr);
  EXPECT_EQ(nvals_, 0);
  EXPECT_EQ(kestos_sim::call_names(), (std::vector<std::string>{"secAcctDbLock", "secAcctDbUnlock"}));
  EXPECT_TRUE(rbac_test::lock_released());
}

TEST_F(ListingTest, ClassQueryWithANullUdroleCellAfterGrowingFreesEverything) {
  // Broken's mof row has a null cell too; give it a clean one so the udrole statement runs.
  // mof's only role column is Root, udrole's only Role1.
  rbac_test::Schema st = rbac_test::Schema::static_db().roles("mof", {"Root"});
  write_static(st.sql() + st.insert("mof") + "('Zone','','OM'),('Broken','','O');");
  rbac_test::Schema dy = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
  write_dynamic(dy.sql() + dy.insert("udrole") +
                "('broken','Broken','',1,'O'),('broken','Broken','x',2,NULL);");
  auto out =
      rbac_test::capture([&] { EXPECT_EQ(rbac_perms_class_query("Broken", &vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error111: 4 query aborted\n");
  EXPECT_EQ(vals_, nullptr);
  EXPECT_EQ(nvals_, 0);
}

TEST_F(ListingTest, ClassQueryLockNotTakenLeavesTheMofRecordsWithTheCaller) {
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -1; });
  EXPECT_EQ(rbac_perms_class_query("Zone", &vals_, &nvals_), RBAC_ELOCK);
  EXPECT_EQ(got(), kZoneMof);
  EXPECT_EQ(kestos_sim::call_names(), std::vector<std::string>{"secAcctDbLock"});
}

TEST_F(ListingTest, ClassQueryFileLockNotTakenReleasesTheSecurityLock) {
  ASSERT_EQ(symlink("/nonexistent", db::paths::kLockFile), 0);  // refused: never opened through a link
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 4; });
  EXPECT_EQ(rbac_perms_class_query("Zone", &vals_, &nvals_), RBAC_ELOCK);
  EXPECT_EQ(got(), kZoneMof);
  EXPECT_EQ(kestos_sim::call_names(),
            (std::vector<std::string>{"secAcctDbLock", "do_assert", "secAcctDbUnlock"}));
  EXPECT_EQ(kestos_sim::calls().back(), (kestos_sim::Call{"secAcctDbUnlock", {"4"}}));
}

TEST_F(ListingTest, ClassQueryWithoutADynamicConnectionReleasesBothLocks) {
  rbac_test::remove_file(db::paths::kDynamicDb);
  ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);
  EXPECT_EQ(rbac_perms_class_query("Zone", &vals_, &nvals_), RBAC_ENOCONN);
  EXPECT_EQ(got(), kZoneMof);
  std::vector<std::string> names = kestos_sim::call_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "secAcctDbLock");
  EXPECT_EQ(names.back(), "secAcctDbUnlock");
  EXPECT_TRUE(rbac_test::lock_released());
  rmdir(db::paths::kDynamicDb);
}

TEST_F(ListingTest, ClassQueryRefusesBadArguments) {
  EXPECT_EQ(rbac_perms_class_query(nullptr, &vals_, &nvals_), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_class_query("", &vals_, &nvals_), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_class_query("Zone", nullptr, &nvals_), RBAC_EINVAL);
  EXPECT_EQ(rbac_perms_class_query("Zone", &vals_, nullptr), RBAC_EINVAL);
  EXPECT_TRUE(untouched());
}

TEST_F(ListingTest, EmptyOrMissingTablesFailWithTheMessage) {
  write_static(rbac_test::Schema::static_db().roles("mof", {"Root"}).sql());
  auto out = rbac_test::capture([&] {
    EXPECT_EQ(rbac_role_retrieve(&vals_, &nvals_), RBAC_EDB);
    EXPECT_EQ(rbac_class_retrieve(&vals_, &nvals_), RBAC_EDB);
  });
  EXPECT_EQ(out.out, "sqlite3_exec error: 4 query aborted\nsqlite3_exec error: 4 query aborted\n");
  EXPECT_TRUE(untouched());
  rbac_close();
  write_static(rbac_test::Schema::static_db().without_table("mof").sql());
  out = rbac_test::capture([&] { EXPECT_EQ(rbac_role_retrieve(&vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error: 1 no such table: mof\n");
  EXPECT_TRUE(untouched());
}

TEST_F(ListingTest, RoleRetrieveWithANullCellInRowOneFreesItsPartialRecords) {
  rbac_test::Schema s = rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin", "basicuser"});
  write_static(s.sql() + s.insert("mof") + "('Zone','','OM',NULL,'O');");
  auto out = rbac_test::capture([&] { EXPECT_EQ(rbac_role_retrieve(&vals_, &nvals_), RBAC_EDB); });
  EXPECT_EQ(out.out, "sqlite3_exec error: 4 query aborted\n");
  EXPECT_TRUE(untouched());
}

TEST_F(ListingTest, MofListingsWithoutAConnectionReportItBeforeArguments) {
  rbac_test::remove_file(db::paths::kStaticDb);
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  EXPECT_EQ(rbac_role_retrieve(nullptr, nullptr), RBAC_ENOCONN);
  EXPECT_EQ(rbac_class_retrieve(nullptr, nullptr), RBAC_ENOCONN);
  EXPECT_EQ(rbac_perms_class_query(nullptr, nullptr, nullptr), RBAC_ENOCONN);
  EXPECT_EQ(rbac_perms_role_query("fabadmin", &vals_, &nvals_), RBAC_ENOCONN);
  EXPECT_TRUE(untouched());
  rmdir(db::paths::kStaticDb);
}

TEST_F(ListingTest, NullOutputPointersAreRefused) {
  int n = 0;
  rbac_val_t *vals = nullptr;
  EXPECT_EQ(rbac_role_retrieve(nullptr, &n), RBAC_EINVAL);
  EXPECT_EQ(rbac_role_retrieve(&vals, nullptr), RBAC_EINVAL);
  EXPECT_EQ(rbac_class_retrieve(nullptr, &n), RBAC_EINVAL);
  EXPECT_EQ(rbac_class_retrieve(&vals, nullptr), RBAC_EINVAL);
}

TEST_F(ListingTest, UserDefinedRoleQueryWithoutADynamicConnection) {
  rbac_test::remove_file(db::paths::kDynamicDb);
  ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);
  EXPECT_EQ(rbac_perms_role_query("udr_first", &vals_, &nvals_), RBAC_ENOCONN);
  EXPECT_TRUE(untouched());
  rmdir(db::paths::kDynamicDb);
}

TEST_F(ListingTest, StatementsAreTheListingsOwn) {
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  auto take = [this](int rc) {
    EXPECT_EQ(rc, 0);
    if (rc != 0) return;
    EXPECT_EQ(rbac_val_clean(vals_, nvals_), 0);
    std::free(vals_);
    vals_ = kUntouched;
  };
  take(rbac_role_retrieve(&vals_, &nvals_));
  take(rbac_class_retrieve(&vals_, &nvals_));
  take(rbac_perms_role_query("fabadmin", &vals_, &nvals_));
  EXPECT_EQ(log.texts(), (std::vector<std::string>{"SELECT * FROM mof WHERE ROWID=1;",
                                                   "SELECT Class,Property,Root FROM mof WHERE Property='';",
                                                   "SELECT Class,Property,fabadmin FROM mof;"}));
}

}  // namespace

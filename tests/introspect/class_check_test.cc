// Class and property checks: the mode letters, the cell callback on its own, and rbac_class_check
// over property lists against a small `mof` table.
#include <sys/stat.h>
#include <unistd.h>

#include "fixture.h"
#include "introspect/introspect.h"
#include "statement_log.h"

namespace {

using rbac_test::case_name;

// ---- Mode letters ------------------------------------------------------------------------------

TEST(ModeStr, LettersForZeroToThreeAndNullAbove) {
  // The mode is a pair of bits, 1 for "O" and 2 for "M", so 3 gives both letters in the order
  // "OM".
  EXPECT_STREQ(rbac_mode_str(0), "N");
  EXPECT_STREQ(rbac_mode_str(1), "O");
  EXPECT_STREQ(rbac_mode_str(2), "M");
  EXPECT_STREQ(rbac_mode_str(3), "OM");
  EXPECT_EQ(rbac_mode_str(4), nullptr);
  EXPECT_EQ(rbac_mode_str(static_cast<unsigned>(-1)), nullptr);
  // EXPECT_EQ on two char pointers compares addresses, not text, so this holds only if repeated
  // calls return the same storage.
  EXPECT_EQ(rbac_mode_str(1), rbac_mode_str(1)) << "the letters are the library's constants";
}

// ---- The cell callback, without a database ---------------------------------------------------

struct CellCase {
  const char *name;
  const char *cell;  // null: a NULL cell
  const char *mode_str;
  int want;
};

// A cell grants when it contains the requested letters, is not led by N, and matches in case. "MO"
// therefore grants "O", while "NO" refuses it although the letter is there. A null cell or null
// mode letters refuse rather than crash.
const CellCase kCells[] = {
    {"om_grants_read", "OM", "O", RBAC_OK},
    {"om_grants_write", "OM", "M", RBAC_OK},
    {"o_grants_read", "O", "O", RBAC_OK},
    {"o_refuses_write", "O", "M", RBAC_EDENIED},
    {"m_grants_write", "M", "M", RBAC_OK},
    {"m_refuses_read", "M", "O", RBAC_EDENIED},
    {"mo_contains_o", "MO", "O", RBAC_OK},
    {"empty_refuses", "", "O", RBAC_EDENIED},
    {"null_refuses", nullptr, "O", RBAC_EDENIED},
    {"n_refuses", "N", "O", RBAC_EDENIED},
    {"leading_n_refuses_though_it_holds_o", "NO", "O", RBAC_EDENIED},
    {"lower_case_does_not_grant", "om", "O", RBAC_EDENIED},
    {"no_mode_letters_refuse", "OM", nullptr, RBAC_EDENIED},
};

class CellCallback : public ::testing::TestWithParam<CellCase> {};

TEST_P(CellCallback, JudgesTheThirdValue) {
  const CellCase &c = GetParam();
  // The callback has the shape sqlite3_exec expects, with values as plain char pointers, hence the
  // writable arrays and the const_cast on the cell.
  char cls[] = "Zone", prop[] = "";
  char *val[] = {cls, prop, const_cast<char *>(c.cell)};
  // 99 is a start value that the callback has to overwrite, so a result left unset fails the
  // comparison below.
  rbac_class_ctx ctx{99, c.mode_str};
  // The return value stays 0 even for a refusal, because a nonzero return would make sqlite3_exec
  // abort the statement. The verdict travels in ctx.result alone.
  EXPECT_EQ(introspect::rbac_class_cb(&ctx, 3, val, nullptr), 0);
  EXPECT_EQ(ctx.result, c.want);
}

INSTANTIATE_TEST_SUITE_P(Cells, CellCallback, ::testing::ValuesIn(kCells), case_name<CellCase>);

TEST(CellCallbackRows, EmptyResultCallMeansNoRowAndLastRowDecides) {
  rbac_class_ctx ctx{RBAC_OK, "O"};
  // A null value array stands for a query that matched nothing. The context starts at RBAC_OK, so
  // RBAC_ENOENT shows that an earlier grant does not survive it.
  EXPECT_EQ(introspect::rbac_class_cb(&ctx, 3, nullptr, nullptr), 0);
  EXPECT_EQ(ctx.result, RBAC_ENOENT);

  char a[] = "Zone", b[] = "", grant[] = "OM", refuse[] = "M";
  char *first[] = {a, b, grant}, *second[] = {a, b, refuse};
  // The context asks for "O". The row "OM" grants it and the row "M" then refuses it, so neither a
  // first grant nor a first refusal is sticky.
  introspect::rbac_class_cb(&ctx, 3, first, nullptr);
  introspect::rbac_class_cb(&ctx, 3, second, nullptr);
  EXPECT_EQ(ctx.result, RBAC_EDENIED) << "the last row delivered decides";
  introspect::rbac_class_cb(&ctx, 3, first, nullptr);
  EXPECT_EQ(ctx.result, RBAC_OK);

  // This array really has only two elements, so the callback must look at the column count before
  // it reads index 2. The preceding result was RBAC_OK, so the refusal is newly written.
  char *short_row[] = {a, b};
  introspect::rbac_class_cb(&ctx, 2, short_row, nullptr);
  EXPECT_EQ(ctx.result, RBAC_EDENIED) << "a row without a third value has no cell to grant";
  EXPECT_EQ(introspect::rbac_class_cb(nullptr, 3, first, nullptr), 0);
}

// ---- rbac_class_check over a `mof` table ---------------------------------------------------------

// Role columns Root, fabadmin, basicuser (not a shipped role) and zoneadmin.
std::string mof_sql() {
  // The order of the roles fixes the order of the cells in each row below, after Class and
  // Property. An empty Property marks the row for the class as a whole, so basicuser's cell for
  // Zone itself is 'O'.
  rbac_test::Schema s =
      rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin", "basicuser", "zoneadmin"});
  return s.sql() + s.insert("mof") +
         " ('Zone','',       'OM','OM','O', 'M'),"
         " ('Zone','members','OM','OM','O', ''),"
         " ('Zone','alias',  'OM','O', 'N', 'OM'),"
         " ('Zone','owner',  'OM','M', NULL,'N'),"
         " ('it''s','',      'OM','OM','O', 'O'),"
         " ('Port','speed',  'OM','OM','OM','OM');";
}

class ClassCheckTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(mof_sql());
  }
};

struct CheckCase {
  const char *name;
  const char *role;
  const char *cls;
  const char *prop;  // null: the class as a whole
  unsigned mode;
  int want;
};

// Mode 1 asks the cell for "O" and mode 2 for "M": fabadmin's alias cell 'O' refuses mode 2. The
// quote cases would match other rows if pasted in raw: "x' OR '1'='1" would reach the class rows,
// where fabadmin holds 'OM'. The role stands where a column name goes, so "'OM'" would select a
// constant that grants, and "fabadmin FROM mof --" would comment out the WHERE clause. Both must
// end in RBAC_EDB.
const CheckCase kChecks[] = {
    {"class_row_grants_read", "fabadmin", "Zone", nullptr, 1, RBAC_OK},
    {"class_row_grants_write", "fabadmin", "Zone", nullptr, 2, RBAC_OK},
    {"class_row_o_refuses_write", "basicuser", "Zone", nullptr, 2, RBAC_EDENIED},
    {"class_row_m_refuses_read", "zoneadmin", "Zone", nullptr, 1, RBAC_EDENIED},
    {"property_o_refuses_write", "fabadmin", "Zone", "alias", 2, RBAC_EDENIED},
    {"property_m_grants_write", "fabadmin", "Zone", "owner", 2, RBAC_OK},
    {"empty_cell_refuses", "zoneadmin", "Zone", "members", 1, RBAC_EDENIED},
    {"n_cell_refuses", "basicuser", "Zone", "alias", 1, RBAC_EDENIED},
    {"null_cell_refuses", "basicuser", "Zone", "owner", 1, RBAC_EDENIED},
    {"unknown_property_has_no_row", "fabadmin", "Zone", "colour", 1, RBAC_ENOENT},
    {"unknown_class_has_no_row", "fabadmin", "Switch", nullptr, 1, RBAC_ENOENT},
    {"class_without_class_row_has_no_row", "fabadmin", "Port", nullptr, 1, RBAC_ENOENT},
    {"class_with_quote_matches_literally", "zoneadmin", "it's", nullptr, 1, RBAC_OK},
    {"quote_cannot_widen_the_match", "fabadmin", "x' OR '1'='1", nullptr, 1, RBAC_ENOENT},
    {"property_with_quote_cannot_widen_the_match", "fabadmin", "Zone", "x' OR Property<>'", 1, RBAC_ENOENT},
    {"role_without_column_fails", "switchadmin", "Zone", nullptr, 1, RBAC_EDB},
    {"quoted_role_is_no_column", "'OM'", "Zone", "alias", 2, RBAC_EDB},
    {"role_with_blank_is_no_column", "fabadmin FROM mof --", "Zone", nullptr, 1, RBAC_EDB},
    {"no_role", nullptr, "Zone", nullptr, 1, RBAC_ENOROLE},
    {"empty_role", "", "Zone", nullptr, 1, RBAC_ENOROLE},
};

class ClassCheckCases : public ClassCheckTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ClassCheckCases, OneProperty) {
  const CheckCase &c = GetParam();
  set_role(c.role);
  if (c.prop == nullptr) {
    // Without a list there is no results array or index to fill, so the return value is the only
    // report.
    EXPECT_EQ(rbac_class_check(c.cls, nullptr, c.mode, nullptr), c.want);
  } else {
    char *props[] = {const_cast<char *>(c.prop)};
    // 77 and 55 are marker values that tell a written slot from an untouched one.
    int results[] = {77};
    rbac_props_t list{1, props, results};
    int index = 55;
    EXPECT_EQ(rbac_class_check(c.cls, &list, c.mode, &index), c.want);
    EXPECT_EQ(results[0], c.want);
    // The index is written only on failure, and then holds the position of the failing entry,
    // which is 0 in a list of one.
    EXPECT_EQ(index, c.want == RBAC_OK ? 55 : 0);
  }
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), 0u);
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 0u) << "the check takes no lock";
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), 0u) << "the check raises no event";
}

INSTANTIATE_TEST_SUITE_P(Checks, ClassCheckCases, ::testing::ValuesIn(kChecks), case_name<CheckCase>);

// For basicuser the cells are 'O' for members, 'N' for alias and NULL for owner. Owner would be
// refused too, so the kept 33 shows that the walk ended at alias.
TEST_F(ClassCheckTest, SecondOfThreeRefusedStopsTheWalk) {
  set_role("basicuser");
  char members[] = "members", alias[] = "alias", owner[] = "owner";
  char *props[] = {members, alias, owner};
  int results[] = {11, 22, 33};
  rbac_props_t list{3, props, results};
  int index = -9;
  EXPECT_EQ(rbac_class_check("Zone", &list, 1, &index), RBAC_EDENIED);
  EXPECT_EQ(results[0], RBAC_OK);
  EXPECT_EQ(results[1], RBAC_EDENIED);
  EXPECT_EQ(results[2], 33) << "entries after the refusal keep the caller's values";
  EXPECT_EQ(index, 1);
}

TEST_F(ClassCheckTest, EveryPropertyGrantedLeavesTheIndexAlone) {
  set_role("fabadmin");
  // An empty property name inside a list selects the class row, which is 'OM' for fabadmin.
  char members[] = "members", alias[] = "alias", empty[] = "";
  char *props[] = {members, alias, empty};
  int results[] = {11, 22, 33};
  rbac_props_t list{3, props, results};
  int index = -9;
  EXPECT_EQ(rbac_class_check("Zone", &list, 1, &index), RBAC_OK);
  EXPECT_EQ(results[0], RBAC_OK);
  EXPECT_EQ(results[1], RBAC_OK);
  EXPECT_EQ(results[2], RBAC_OK);
  EXPECT_EQ(index, -9);
  // Without an index pointer a refusal is still reported through the results.
  EXPECT_EQ(rbac_class_check("Zone", &list, 2, nullptr), RBAC_EDENIED);
  // Mode 2 passes members ('OM') and stops at alias ('O'), so the refusal lands in the second
  // slot.
  EXPECT_EQ(results[1], RBAC_EDENIED);
}

TEST_F(ClassCheckTest, EmptyOrNegativeListChecksTheClassRow) {
  set_role("basicuser");
  // The arrays are not looked at: null arrays must not be touched.
  for (int n : {0, -1}) {
    // A count of 0 or less acts like a null list: basicuser's class cell 'O' grants mode 1 and
    // refuses mode 2.
    rbac_props_t list{n, nullptr, nullptr};
    EXPECT_EQ(rbac_class_check("Zone", &list, 1, nullptr), RBAC_OK) << n;
    EXPECT_EQ(rbac_class_check("Zone", &list, 2, nullptr), RBAC_EDENIED) << n;
  }
  EXPECT_EQ(rbac_class_check("Port", nullptr, 1, nullptr), RBAC_ENOENT) << "Port has only a property row";
}

TEST_F(ClassCheckTest, ModeThreePassesTheFirstTestAndIsRefusedByThePropertyCheck) {
  set_role("fabadmin");
  // The cell is 'OM' and would contain both letters, so RBAC_EINVAL comes from the mode and not
  // from the rights.
  EXPECT_EQ(rbac_class_check("Zone", nullptr, 3, nullptr), RBAC_EINVAL);
  char members[] = "members", alias[] = "alias";
  char *props[] = {members, alias};
  int results[] = {11, 22};
  rbac_props_t list{2, props, results};
  int index = -9;
  EXPECT_EQ(rbac_class_check("Zone", &list, 3, &index), RBAC_EINVAL);
  // Because the property check is what refuses, the error is recorded like any failing entry: the
  // first slot and the index are written and the second slot is not.
  EXPECT_EQ(results[0], RBAC_EINVAL);
  EXPECT_EQ(results[1], 22);
  EXPECT_EQ(index, 0);
}

TEST_F(ClassCheckTest, ModesOutsideOneToThreeAndNullClassWriteNothing) {
  set_role("fabadmin");
  char members[] = "members";
  char *props[] = {members};
  int results[] = {11};
  rbac_props_t list{1, props, results};
  int index = -9;
  // Unlike mode 3, these values are turned away before the list is walked, so the markers 11 and
  // -9 must survive all the calls.
  for (unsigned mode : {0u, 4u, static_cast<unsigned>(-1)}) {
    EXPECT_EQ(rbac_class_check("Zone", &list, mode, &index), RBAC_EINVAL) << mode;
  }
  EXPECT_EQ(rbac_class_check(nullptr, &list, 1, &index), RBAC_EINVAL);
  EXPECT_EQ(results[0], 11);
  EXPECT_EQ(index, -9);
  EXPECT_EQ(kestos_sim::count("geps_role"), 0u) << "refused before the role was asked for";
}

TEST_F(ClassCheckTest, StatementsQuoteClassAndPropertyAndNameTheRoleColumn) {
  set_role("zoneadmin");
  // The log attaches to an open connection, so the connection is fetched first; the checks below
  // then run on that same handle.
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  rbac_test::StatementLog log(rec->db);
  char prop[] = "it's";
  char *props[] = {prop};
  int results[] = {0};
  rbac_props_t list{1, props, results};
  rbac_class_check("Zone", &list, 1, nullptr);
  rbac_class_check("it's", nullptr, 2, nullptr);
  // The mode does not appear in the SQL, since the letters are compared in the callback.
  // Apostrophes are doubled inside the literals, and a null list becomes Property=''.
  EXPECT_EQ(log.texts(),
            (std::vector<std::string>{
                "SELECT Class,Property,zoneadmin FROM mof WHERE Class='Zone' AND Property='it''s';",
                "SELECT Class,Property,zoneadmin FROM mof WHERE Class='it''s' AND Property='';"}));
}

TEST_F(ClassCheckTest, NoConnectionComesBeforeEverythingElse) {
  // The open connection is dropped first so that the next call has to open the path again. A
  // directory in the file's place makes that open fail.
  rbac_close();
  rbac_test::remove_file(db::paths::kStaticDb);
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);
  set_role("fabadmin");
  EXPECT_EQ(introspect::rbac_class_prop_check("Zone", nullptr, 1), RBAC_ENOCONN);
  // The null class and mode 7 are both invalid, yet the missing connection is what gets reported,
  // which pins the order of the tests inside this function.
  EXPECT_EQ(introspect::rbac_class_prop_check(nullptr, nullptr, 7), RBAC_ENOCONN);
  char members[] = "members";
  char *props[] = {members};
  int results[] = {11};
  rbac_props_t list{1, props, results};
  int index = -9;
  EXPECT_EQ(rbac_class_check("Zone", &list, 1, &index), RBAC_ENOCONN);
  EXPECT_EQ(results[0], RBAC_ENOCONN);
  EXPECT_EQ(index, 0);
  rbac_close();
  // The directory has to go, or a later test could not create its database file at this path.
  rmdir(db::paths::kStaticDb);
}

TEST(PropsInitClean, ReturnZeroAndTouchNothing) {
  int results[] = {5};
  // The count claims one entry while props is null, so following the array would crash; both calls
  // must leave the struct as it is.
  rbac_props_t list{1, nullptr, results};
  EXPECT_EQ(rbac_props_init(&list), 0);
  EXPECT_EQ(rbac_props_clean(&list), 0);
  EXPECT_EQ(list.nprops, 1);
  EXPECT_EQ(list.props, nullptr);
  EXPECT_EQ(list.results, results);
  EXPECT_EQ(results[0], 5);
  EXPECT_EQ(rbac_props_init(nullptr), 0);
  EXPECT_EQ(rbac_props_clean(nullptr), 0);
}

}  // namespace

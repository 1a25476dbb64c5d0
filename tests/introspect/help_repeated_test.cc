// The help walk over a `mof` that repeats a class and property: each `cli` row is judged by the
// `mof` row that the one-row statement of the walk ("... FROM cli,mof WHERE MOF_Class=Class AND
// MOF_Property=Property AND cli.ROWID=<n>") delivers first, the one stored first, whatever plan
// SQLite picks for the one-pass statement; and that statement stays a single ordered pass.
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fixture.h"
#include "introspect/introspect.h"

namespace {

// cli and mof (no snmp); the texts the walk hands back are the defaults.
rbac_test::Schema static_schema() {
  return rbac_test::Schema::static_db()
      .roles("mof", {"Root", "fabadmin"})
      .column_default("cli", "Help", "help")
      .column_default("cli", "Standby_Available", "Yes")
      .column_default("cli", "Platform_Type", "all")
      .column_default("cli", "Version", "1.0")
      .column_default("cli", "Analytics_Mode_Available", "A");
}
const std::string kCliTable = static_schema().sql("cli");
const std::string kMofTable = static_schema().sql("mof");
const std::string kMofRow = static_schema().insert("mof", {"rowid", "Class", "Property", "Root", "fabadmin"});
// The shipped index's columns; not unique here, since the rows under test repeat its key.
constexpr const char *kMofIndex = "CREATE INDEX mof_class_property ON mof (Class, Property);";

struct RepeatCase {
  const char *name;
  const char *role;
  const char *requested, *privileged;
  // fabadmin's cells of the repeated Rep rows, in the order they are stored (ascending ROWID).
  std::vector<std::string> cells;
  std::vector<std::string> want;  // "command@position" for each command handed back
  std::size_t elevations;
};

void PrintTo(const RepeatCase &c, std::ostream *os) { *os << c.name; }

// Row 1 ("pick") is on the repeated class; row 2 ("next") on a class with one row that every
// caller here may run, so the walk goes on past row 1 either way.  Where the cells' sorted order
// differs from their stored order, an automatic index on mof delivers a later row first.
const RepeatCase kRepeats[] = {
    {"refusing_first_privileged", "fabadmin", "M", "Y", {"O", "M"}, {"next@2"}, 0},
    {"refusing_first_unprivileged", "fabadmin", "M", "N", {"O", "M"}, {"next@2"}, 0},
    {"refusing_first_of_three", "fabadmin", "M", "Y", {"O", "OM", "M"}, {"next@2"}, 0},
    {"permitting_first_privileged", "fabadmin", "M", "Y", {"OM", "O"}, {"pick@1", "next@2"}, 1},
    {"permitting_first_unprivileged", "fabadmin", "M", "N", {"OM", "O"}, {"pick@1", "next@2"}, 0},
    {"permitting_first_then_n", "fabadmin", "O", "Y", {"O", "N"}, {"pick@1", "next@2"}, 1},
    {"n_first_privileged", "fabadmin", "M", "Y", {"N", "M"}, {"next@2"}, 0},
    {"n_first_unprivileged", "fabadmin", "M", "N", {"N", "M", "O"}, {"next@2"}, 0},
    {"requested_n_whatever_the_cells", "fabadmin", "N", "Y", {"OM", "NM"}, {"next@2"}, 0},
    // A remote-domain caller is judged by cli alone: the repeats hand the row back once.
    {"remote_domain_once", "remotedomain", "M", "Y", {"O", "M"}, {"pick@1", "next@2"}, 1},
};

class RepeatedMofRows : public rbac_test::RbacTest,
                        public ::testing::WithParamInterface<std::tuple<RepeatCase, bool>> {
 protected:
  void TearDown() override {
    rbac_cli_free_help(&cursor_);
    RbacTest::TearDown();
  }
  // The Rep rows at ROWIDs 10, 20, ... with the one-row class stored between the first two.
  void write_fixture(const RepeatCase &c, bool indexed) {
    std::string sql =
        kCliTable +
        static_schema().insert(
            "cli", {"rowid", "Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                    "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Hidden", "Functional_Area"}) +
        "(1,'pick','','Rep','','" + c.requested + "','" + c.privileged +
        "','A','N','Zoning'), (2,'next','','One','','O','N','A','N','Zoning');" + kMofTable;
    int rowid = 10;
    for (const std::string &cell : c.cells) {
      sql += kMofRow + "(" + std::to_string(rowid) + ",'Rep','','OM','" + cell + "');";
      if (rowid == 10) sql += kMofRow + "(15,'One','','OM','OM');";
      rowid += 10;
    }
    if (indexed) sql += kMofIndex;
    write_static(sql);
  }
  std::vector<std::string> walk() {
    std::vector<std::string> seen;
    int pos = 0;
    for (int guard = 0; guard < 10; ++guard) {
      int rc = rbac_cli_next_help_get(&cursor_, &pos, 0);
      EXPECT_EQ(rc, 0);
      if (rc != 0 || cursor_.command_name == nullptr) break;
      seen.push_back(std::string(cursor_.command_name) + "@" + std::to_string(pos));
      rbac_cli_free_help(&cursor_);
    }
    return seen;
  }
  rbac_cli_help_t cursor_{};
};

TEST_P(RepeatedMofRows, WalkJudgesTheRowTheOneRowStatementDeliversFirst) {
  const auto &[c, indexed] = GetParam();
  write_fixture(c, indexed);
  set_role(c.role);
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  // The one-row statement's own first row is the one stored first.
  auto first = rbac_test::rows_of(
      rec->db,
      "SELECT fabadmin FROM cli,mof WHERE MOF_Class=Class AND MOF_Property=Property AND cli.ROWID=1");
  ASSERT_EQ(first.size(), c.cells.size());
  EXPECT_EQ(first[0][0], c.cells[0]);
  EXPECT_EQ(walk(), c.want);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), c.elevations);
}

INSTANTIATE_TEST_SUITE_P(Cases, RepeatedMofRows,
                         ::testing::Combine(::testing::ValuesIn(kRepeats), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<RepeatCase, bool>> &p) {
                           return std::string(std::get<0>(p.param).name) +
                                  (std::get<1>(p.param) ? "_indexed" : "_no_index");
                         });

// The plan of the walk's statements, with the shipped index and without: one search of cli by
// ROWID as the outer loop, mof looked up per row, and no sort (no temporary b-tree) over the join.
class WalkPlan : public rbac_test::RbacTest, public ::testing::WithParamInterface<bool> {};

TEST_P(WalkPlan, IsOneOrderedPassWithoutASort) {
  std::string sql = kCliTable + kMofTable + static_schema().insert("mof") +
                    "('Rep','','OM','O'), ('Rep','','OM','M');" +
                    static_schema().insert("cli", {"rowid", "Command_Name", "MOF_Class", "MOF_Property"}) +
                    "(1,'pick','Rep','');";
  if (GetParam()) sql += kMofIndex;
  write_static(sql);
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  for (const char *format : {introspect::kBuiltinRows, introspect::kRemoteRows}) {
    db::SqlText text(sqlite3_mprintf(format, "fabadmin"));
    ASSERT_TRUE(text);
    std::string plan;
    for (const auto &row : rbac_test::rows_of(rec->db, std::string("EXPLAIN QUERY PLAN ") + text.get()))
      plan += row.back() + "\n";
    EXPECT_NE(plan.find("SEARCH cli USING INTEGER PRIMARY KEY (rowid>?)"), std::string::npos) << plan;
    EXPECT_NE(plan.find("SEARCH mof USING"), std::string::npos) << plan;
    EXPECT_EQ(plan.find("TEMP B-TREE"), std::string::npos) << plan;
  }
}

INSTANTIATE_TEST_SUITE_P(Index, WalkPlan, ::testing::Bool(), [](const ::testing::TestParamInfo<bool> &p) {
  return p.param ? "indexed" : "no_index";
});

}  // namespace

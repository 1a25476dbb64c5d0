// Attribute lookups: decoding of the name lists and yes/no columns, the statements they run, how
// a command and option find their row, and the failure results.
#include <string>

#include "context/context.h"
#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::kOxliColumn;
using context_test::StatementLog;

// Writes small command tables to the test database and checks what the five attribute lookups
// return for them, which statement text they run and how they fail. A Column value ties a case
// together: row_with puts the test value in that column's field, and lookup calls the function
// that reads the same column. The tables have to be written before the lookup under test runs,
// because the answer comes from the rows found there. The row callbacks and base_name are also
// called directly, without a table.
enum class Column { kContext, kVf, kAd, kAg, kOxli };

// The enumerators do not follow the function names: kContext goes through rbac_vf_type_get and
// reads CONTEXT_Type, while kVf goes through rbac_switch_type_get and reads VF_Type, as
// kStatements shows. The kOxli lookup is the one that takes its column name from the caller.
int lookup(Column c, const char *cmd, const char *opt) {
  switch (c) {
    case Column::kContext:
      return rbac_vf_type_get(cmd, opt);
    case Column::kVf:
      return rbac_switch_type_get(cmd, opt);
    case Column::kAd:
      return rbac_ad_type_get(cmd, opt);
    case Column::kAg:
      return rbac_ag_get(cmd, opt);
    case Column::kOxli:
      return rbac_oxli_get(cmd, opt, kOxliColumn);
  }
  // Reached only for a value outside the enumeration, since each enumerator returns above. 99
  // equals no want in kDecode, so a decode case that ended here would fail.
  return 99;
}

// A row of command "tool" without option whose `column` holds `value`.
CliRow row_with(Column c, const char *value) {
  // The other columns keep the defaults of CliRow, so a case differs from its neighbours in the
  // tested column alone.
  CliRow r{"tool", ""};
  switch (c) {
    case Column::kContext:
      r.ctx = value;
      break;
    case Column::kVf:
      r.vf = value;
      break;
    case Column::kAd:
      r.ad = value;
      break;
    case Column::kAg:
      r.ag = value;
      break;
    case Column::kOxli:
      r.oxli = value;
      break;
  }
  return r;
}

struct DecodeCase {
  const char *name;
  Column column;
  bool has_row;
  // Ignored when has_row is false; a null pointer together with has_row stands for a row that
  // exists but holds no value.
  const char *value;
  int want;
};
// googletest finds this overload by argument type and prints the case name instead of the raw
// bytes of the struct.
void PrintTo(const DecodeCase &c, std::ostream *os) { *os << c.name; }

// In the name lists the code is the position of the name, and null, empty or unknown text falls
// back to 0, the code of N/A. The yes/no columns look at the first character only: "Yes" starts
// with Y and gives 1, while "y" and " Y" give 2. There a null value (2) differs from a missing
// row, which is 0 for AG_Available and 4 for the Oxli column.
const DecodeCase kDecode[] = {
    {"context_na", Column::kContext, true, "N/A", 0},
    {"context_disallowed", Column::kContext, true, "DISALLOWED", 1},
    {"context_vf_context", Column::kContext, true, "VF_CONTEXT", 2},
    {"context_chassis_context", Column::kContext, true, "CHASSIS_CONTEXT", 3},
    {"context_permit_both", Column::kContext, true, "PERMIT_BOTH_CONTEXT", 4},
    {"context_deprecated", Column::kContext, true, "DEPRECATED", 5},
    {"context_null", Column::kContext, true, nullptr, 0},
    {"context_empty", Column::kContext, true, "", 0},
    {"context_lower_case_vf_context", Column::kContext, true, "vf_context", 0},
    {"context_trailing_blank", Column::kContext, true, "VF_CONTEXT ", 0},
    {"context_name_of_other_list", Column::kContext, true, "ALL_SWITCHES", 0},
    {"context_no_row", Column::kContext, false, nullptr, 0},
    {"switch_na", Column::kVf, true, "N/A", 0},
    {"switch_base_only", Column::kVf, true, "BASE_SWITCH_ONLY", 1},
    {"switch_default_only", Column::kVf, true, "DEFAULT_SWITCH_ONLY", 2},
    {"switch_all", Column::kVf, true, "ALL_SWITCHES", 3},
    {"switch_null", Column::kVf, true, nullptr, 0},
    {"switch_empty", Column::kVf, true, "", 0},
    {"switch_lower_case", Column::kVf, true, "all_switches", 0},
    {"switch_unknown", Column::kVf, true, "SOME_SWITCHES", 0},
    {"switch_no_row", Column::kVf, false, nullptr, 0},
    {"ad_na", Column::kAd, true, "N/A", 0},
    {"ad_switch_member", Column::kAd, true, "SwitchMember", 1},
    {"ad_port_member", Column::kAd, true, "PortMember", 2},
    {"ad_allowed", Column::kAd, true, "Allowed", 3},
    {"ad_disallowed", Column::kAd, true, "Disallowed", 4},
    {"ad_phys_fabric_only", Column::kAd, true, "PhysFabricOnly", 5},
    {"ad_special", Column::kAd, true, "Special", 6},
    {"ad_ad0_disallowed", Column::kAd, true, "AD0Disallowed", 7},
    {"ad_ad0_only", Column::kAd, true, "AD0Only", 8},
    {"ad_null", Column::kAd, true, nullptr, 0},
    {"ad_empty", Column::kAd, true, "", 0},
    {"ad_upper_case", Column::kAd, true, "ALLOWED", 0},
    {"ad_unknown", Column::kAd, true, "Everywhere", 0},
    {"ad_no_row", Column::kAd, false, nullptr, 0},
    {"ag_y", Column::kAg, true, "Y", 1},
    {"ag_yes", Column::kAg, true, "Yes", 1},
    {"ag_lower_y", Column::kAg, true, "y", 2},
    {"ag_n", Column::kAg, true, "N", 2},
    {"ag_empty", Column::kAg, true, "", 2},
    {"ag_null", Column::kAg, true, nullptr, 2},
    {"ag_blank_then_y", Column::kAg, true, " Y", 2},
    {"ag_no_row", Column::kAg, false, nullptr, 0},
    {"oxli_y", Column::kOxli, true, "Y", 1},
    {"oxli_yes", Column::kOxli, true, "Yes", 1},
    {"oxli_lower_y", Column::kOxli, true, "y", 2},
    {"oxli_empty", Column::kOxli, true, "", 2},
    {"oxli_null", Column::kOxli, true, nullptr, 2},
    {"oxli_no_row", Column::kOxli, false, nullptr, 4},
};

class DecodeTest : public ContextTest, public ::testing::WithParamInterface<DecodeCase> {};

TEST_P(DecodeTest, StoredValueGivesCode) {
  const DecodeCase &c = GetParam();
  // Without a matching row the table is still not empty: it has a "tool" row with option -x, which
  // a lookup without option must not pick up.
  if (c.has_row)
    write_cli({row_with(c.column, c.value), CliRow{"other", ""}});
  else
    write_cli({CliRow{"other", ""}, CliRow{"tool", "-x"}});
  EXPECT_EQ(lookup(c.column, "tool", nullptr), c.want);
  EXPECT_EQ(kestos_sim::calls().size(), 0u) << "a lookup asks nothing of the platform";
}

INSTANTIATE_TEST_SUITE_P(Lookups, DecodeTest, ::testing::ValuesIn(kDecode), rbac_test::case_name<DecodeCase>);

// The callbacks as other statements use them: the no-row call, and a context they cannot use.
TEST(DecodeCallbacks, NoRowCallAndMissingContext) {
  struct Cb {
    const char *name;
    db::RowCallback cb;
    int no_row;
  };
  // The last member is the code the callback has to store when the statement found no row; only
  // the Oxli callback uses something other than 0.
  const Cb kCallbacks[] = {{"context", context::rbac_context_type_cb, 0},
                           {"switch", context::rbac_switch_type_cb, 0},
                           {"ad", context::rbac_ad_type_cb, 0},
                           {"ag", context::rbac_ag_available_cb, 0},
                           {"oxli", context::rbac_oxli_available_cb, 4}};
  char *names[] = {const_cast<char *>("col")};
  for (const Cb &c : kCallbacks) {
    // 77 is none of the expected codes, so a callback that returned without storing anything would
    // be noticed.
    int code = 77;
    // A null value array is the no-row call. It has to return 0, because finding no row is an
    // ordinary result for these lookups and must not fail the statement.
    EXPECT_EQ(c.cb(&code, 1, nullptr, names), 0) << c.name;
    EXPECT_EQ(code, c.no_row) << c.name;
    // The value itself is valid, which leaves the null context as the only difference from an
    // ordinary row call.
    char *value[] = {const_cast<char *>("Yes")};
    EXPECT_NE(c.cb(nullptr, 1, value, names), 0) << c.name << ": a null context must stop the statement";
  }
}

// The statements, character for character: the context and switch lookups without an option
// carry two blanks before AND.
struct StatementCase {
  const char *name;
  Column column;
  const char *opt;
  // The whole text, including blanks and the closing semicolon.
  const char *want;
};
void PrintTo(const StatementCase &c, std::ostream *os) { *os << c.name; }

// Null options become Option='' rather than a statement without an option condition. A quote
// inside a value is written twice, so it's appears as 'it''s' and the literal does not end early.
const StatementCase kStatements[] = {
    {"context_with_option", Column::kContext, "-x",
     "SELECT CONTEXT_Type FROM cli WHERE Command_Name='tool' AND Option='-x';"},
    {"context_without_option", Column::kContext, nullptr,
     "SELECT CONTEXT_Type FROM cli WHERE Command_Name='tool'  AND Option='';"},
    {"switch_with_option", Column::kVf, "-x",
     "SELECT VF_Type FROM cli WHERE Command_Name='tool' AND Option='-x';"},
    {"switch_without_option", Column::kVf, nullptr,
     "SELECT VF_Type FROM cli WHERE Command_Name='tool'  AND Option='';"},
    {"ad_with_option", Column::kAd, "-x",
     "SELECT AD_Type FROM cli WHERE Command_Name='tool' AND Option='-x';"},
    {"ad_without_option", Column::kAd, nullptr,
     "SELECT AD_Type FROM cli WHERE Command_Name='tool' AND Option='';"},
    {"ag_with_option", Column::kAg, "-x",
     "SELECT AG_Available FROM cli WHERE Command_Name='tool' AND Option='-x';"},
    {"ag_without_option", Column::kAg, nullptr,
     "SELECT AG_Available FROM cli WHERE Command_Name='tool' AND Option='';"},
    {"oxli_with_option", Column::kOxli, "-x",
     "SELECT Oxli_Ready FROM cli WHERE Command_Name='tool' AND Option='-x';"},
    {"oxli_without_option", Column::kOxli, nullptr,
     "SELECT Oxli_Ready FROM cli WHERE Command_Name='tool' AND Option='';"},
    {"quote_in_option_is_doubled", Column::kAd, "it's",
     "SELECT AD_Type FROM cli WHERE Command_Name='tool' AND Option='it''s';"},
};

class StatementTest : public ContextTest, public ::testing::WithParamInterface<StatementCase> {};

TEST_P(StatementTest, RunsExactlyThisStatement) {
  const StatementCase &c = GetParam();
  write_cli({CliRow{"tool", ""}});
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  // The log watches one connection, so it has to be attached to the handle of this thread before
  // the lookup runs.
  StatementLog log(rec->db);
  // The path and the capitals check the command name on the way: /Usr/Bin/TOOL is cut to TOOL and
  // lower-cased, which is why the expected texts all say 'tool'. The returned code does not matter
  // here, as some options have no row.
  lookup(c.column, "/Usr/Bin/TOOL", c.opt);
  // Comparing the complete list also proves that one lookup runs one statement and no more.
  EXPECT_EQ(log.texts(), std::vector<std::string>{c.want});
}

INSTANTIATE_TEST_SUITE_P(Lookups, StatementTest, ::testing::ValuesIn(kStatements),
                         rbac_test::case_name<StatementCase>);

class MatchTest : public ContextTest {
 protected:
  // Different AD_Type values let the returned code tell which row was chosen: 3 is the row without
  // option, 4 is --show, 6 is the quoted option, 1 and 8 are the two dup rows, and 5 is the row
  // stored with capitals.
  void SetUp() override {
    ContextTest::SetUp();
    write_cli({CliRow{"zonetool", "", "Allowed"}, CliRow{"zonetool", "--show", "Disallowed"},
               CliRow{"zonetool", "it's", "Special"}, CliRow{"zonetool", "dup", "SwitchMember"},
               CliRow{"zonetool", "dup", "AD0Only"}, CliRow{"ZoneTool", "", "PhysFabricOnly"}});
  }
};

// The argument is lower-cased but the stored name is not, so the ZoneTool row (5) is never the
// answer. For bin/zonetool/ the trailing slash is dropped first and zonetool remains, giving 3.
// zonetool/extra becomes extra, which has no row and gives 0.
TEST_F(MatchTest, CommandFindsRowOfItsLowerCasedBaseName) {
  struct Case {
    const char *cmd;
    int want;
  };
  for (Case c :
       {Case{"zonetool", 3}, Case{"ZONETOOL", 3}, Case{"/usr/sbin/ZoneTool", 3}, Case{"bin/zonetool/", 3},
        Case{"/zonetool//", 3}, Case{"zonetool/extra", 0}, Case{"/", 0}, Case{"", 0}})
    EXPECT_EQ(rbac_ad_type_get(c.cmd, nullptr), c.want) << "'" << c.cmd << "'";
}

TEST_F(MatchTest, NullAndEmptyOptionSelectTheRowWithoutOption) {
  EXPECT_EQ(rbac_ad_type_get("zonetool", nullptr), 3);
  EXPECT_EQ(rbac_ad_type_get("zonetool", ""), 3);
  EXPECT_EQ(rbac_ad_type_get("zonetool", "--show"), 4);
  EXPECT_EQ(rbac_ad_type_get("zonetool", "--SHOW"), 0) << "options match exactly";
}

// If the quote ended the literal, the second option would select the --show row and return 4.
// Taken as plain text it matches no row, hence 0, and the same goes for the command name.
TEST_F(MatchTest, QuoteInOptionIsMatchedLiterally) {
  EXPECT_EQ(rbac_ad_type_get("zonetool", "it's"), 6);
  EXPECT_EQ(rbac_ad_type_get("zonetool", "x' OR Option='--show"), 0);
  EXPECT_EQ(rbac_ad_type_get("zonetool' OR '1'='1", nullptr), 0);
}

// Both dup rows reach the callback, SwitchMember (1) and then AD0Only (8), and the later code
// replaces the earlier one. The statement has no ORDER BY, so this relies on rows coming back in
// the order they were written.
TEST_F(MatchTest, LastOfSeveralRowsDecides) { EXPECT_EQ(rbac_ad_type_get("zonetool", "dup"), 8); }

TEST(BaseName, LastComponentWithoutTrailingSlashes) {
  struct Case {
    const char *path, *want;
  };
  for (Case c :
       {Case{"tool", "tool"}, Case{"/usr/bin/tool", "tool"}, Case{"bin/tool/", "tool"},
        Case{"a//tool///", "tool"}, Case{"/", "/"}, Case{"///", "/"}, Case{"", "."}, Case{"/tool", "tool"}}) {
    // base_name takes a non-const buffer, so it gets a copy rather than the literal. The result is
    // compared while buf is alive, since it may point into it.
    std::string buf = c.path;
    EXPECT_STREQ(authz::base_name(buf.data()), c.want) << "'" << c.path << "'";
  }
}

// ---- Failures -------------------------------------------------------------------------------

const Column kAllColumns[] = {Column::kContext, Column::kVf, Column::kAd, Column::kAg, Column::kOxli};

// The table has a row for "tool", so the error can come only from the missing command name.
TEST_F(ContextTest, NullCommandIsInvalidArgument) {
  write_cli({CliRow{"tool", ""}});
  for (Column c : kAllColumns) EXPECT_EQ(lookup(c, nullptr, "-x"), RBAC_EINVAL);
}

TEST_F(ContextTest, NoConnectionForThisThread) {
  make_static_unopenable();
  for (Column c : kAllColumns) EXPECT_EQ(lookup(c, "tool", nullptr), RBAC_ENOCONN);
  // The connection check comes before the column name is looked at.
  EXPECT_EQ(rbac_oxli_get("tool", nullptr, "bad name"), RBAC_ENOCONN);
}

// The cli table and its "tool" row exist but the attribute columns do not. The query therefore
// fails while it is prepared, which must be told apart from a row that is not found.
TEST_F(ContextTest, FailedQueryIsDbError) {
  rbac_test::Schema s = schema_without_attributes();
  write_static(s.sql() + s.insert("cli") + "('tool','');");
  for (Column c : kAllColumns) EXPECT_EQ(lookup(c, "tool", nullptr), RBAC_EDB);
}

TEST_F(ContextTest, MissingTableIsDbError) {
  write_static(rbac_test::Schema::static_db().without_table("cli").sql());
  for (Column c : kAllColumns) EXPECT_EQ(lookup(c, "tool", "-x"), RBAC_EDB);
}

TEST_F(ContextTest, CallerNamedColumnMustBePlainIdentifier) {
  write_cli({CliRow{"tool", "", "N/A", "N/A", "N/A", "Y", "Y"}});
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  StatementLog log(rec->db);
  // A column name becomes part of the statement as an identifier, where doubling quotes as for
  // values does not help, so anything but a plain identifier is refused. The cast gives the list
  // one element type; a bare nullptr beside the string literals would not compile.
  for (const char *bad : {static_cast<const char *>(nullptr), "", "Oxli Ready", "Oxli_Ready;",
                          "AG_Available,Help", "1 FROM cli; --", "col-1", "Oxli\xc3\xa9", "\"Oxli_Ready\""})
    EXPECT_EQ(rbac_oxli_get("tool", nullptr, bad), RBAC_EINVAL) << (bad ? bad : "(null)");
  EXPECT_TRUE(log.texts().empty()) << "a refused column name reached a statement";
  // The command name is checked first.
  EXPECT_EQ(rbac_oxli_get(nullptr, nullptr, "bad name"), RBAC_EINVAL);
  // A well-formed name that is not a column makes the query fail.
  EXPECT_EQ(rbac_oxli_get("tool", nullptr, "No_Such_Column"), RBAC_EDB);
  // Any column of cli can be named; the first character decides.
  EXPECT_EQ(rbac_oxli_get("tool", nullptr, "AG_Available"), 1);
  // AD_Type holds "N/A" here, which does not start with Y and so counts as no.
  EXPECT_EQ(rbac_oxli_get("tool", nullptr, "AD_Type"), 2);
}

}  // namespace

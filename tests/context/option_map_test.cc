// The option-context map: one record per option row, appended behind earlier records, the list
// always ended by a null pointer and grown for commands with many options.
#include <cstdlib>
#include <cstring>
#include <string>

#include "context/context.h"
#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::StatementLog;

// A caller's map, released as the contract says: each record, then the list.
struct Map {
  // Zero-initialised, so entries is null and count is 0: the first call starts with no list.
  rbac_opt_ctx_map m{};
  // Copies at most one byte less than the field holds; the last byte stays zero from the
  // initialiser, so cmd is terminated however long the argument is.
  explicit Map(const char *cmd) { std::strncpy(m.cmd, cmd, sizeof m.cmd - 1); }
  ~Map() {
    // A call that fails before it allocates leaves entries null, and then there is nothing to
    // release.
    if (m.entries == nullptr) return;
    // The walk ends at the null pointer and does not use count. Records are separate allocations
    // and must go before the list that points to them.
    for (rbac_opt_ctx_entry **e = m.entries; *e != nullptr; ++e) std::free(*e);
    std::free(m.entries);
  }
  // A copy would share the pointers, and both destructors would free them.
  Map(const Map &) = delete;
  Map &operator=(const Map &) = delete;
  // The records up to the first null pointer, as "option=context".
  std::vector<std::string> records() const {
    std::vector<std::string> out;
    // Unlike the destructor this accepts a null list within the loop condition, giving an empty
    // result.
    for (rbac_opt_ctx_entry **e = m.entries; e != nullptr && *e != nullptr; ++e)
      out.push_back(std::string((*e)->option) + "=" + std::to_string((*e)->context));
    return out;
  }
};

using Records = std::vector<std::string>;

// A null option or a null context drops just that row: the --show row behind the null one is still
// recorded. The empty option is a real value and is kept as "=2".
TEST_F(ContextTest, RowsWithNullValuesAreSkipped) {
  write_cli({CliRow{"cfgtool", "", "N/A", "N/A", "VF_CONTEXT"},
             CliRow{"cfgtool", "--save", "N/A", "N/A", nullptr},
             CliRow{"cfgtool", "--show", "N/A", "N/A", "CHASSIS_CONTEXT"}, CliRow{"cfgtool", nullptr},
             CliRow{"other", "-x", "N/A", "N/A", "DISALLOWED"}});
  Map map("cfgtool");
  EXPECT_EQ(rbac_get_option_context_map(&map.m), 0);
  EXPECT_EQ(map.records(), (Records{"=2", "--show=3"}));
  EXPECT_EQ(map.m.count, 2);
  ASSERT_NE(map.m.entries, nullptr);
  EXPECT_EQ(map.m.entries[2], nullptr);
}

// Unknown and empty names still produce a record, with context 0; only null values lead to no
// record at all.
TEST_F(ContextTest, EveryContextNameDecodesAndUnknownGivesZero) {
  write_cli({CliRow{"t", "a", "N/A", "N/A", "N/A"}, CliRow{"t", "b", "N/A", "N/A", "DISALLOWED"},
             CliRow{"t", "c", "N/A", "N/A", "VF_CONTEXT"}, CliRow{"t", "d", "N/A", "N/A", "CHASSIS_CONTEXT"},
             CliRow{"t", "e", "N/A", "N/A", "PERMIT_BOTH_CONTEXT"},
             CliRow{"t", "f", "N/A", "N/A", "DEPRECATED"}, CliRow{"t", "g", "N/A", "N/A", "vf_context"},
             CliRow{"t", "h", "N/A", "N/A", ""}});
  Map map("t");
  EXPECT_EQ(rbac_get_option_context_map(&map.m), 0);
  EXPECT_EQ(map.records(), (Records{"a=0", "b=1", "c=2", "d=3", "e=4", "f=5", "g=0", "h=0"}));
}

TEST_F(ContextTest, SecondCallAppendsBehindTheFirst) {
  write_cli({CliRow{"cfgtool", "-a", "N/A", "N/A", "VF_CONTEXT"},
             CliRow{"cfgtool", "-b", "N/A", "N/A", "DEPRECATED"}});
  Map map("cfgtool");
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  // Keeps the address of a record, not of the list: the list may move when it grows, but the
  // records it points to must not.
  rbac_opt_ctx_entry *first = map.m.entries[0];
  // Nothing is merged: the same two rows are added again, so the count goes from 2 to 4.
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  EXPECT_EQ(map.records(), (Records{"-a=2", "-b=5", "-a=2", "-b=5"}));
  EXPECT_EQ(map.m.count, 4);
  EXPECT_EQ(map.m.entries[0], first) << "earlier records stay where they were";
}

// The 300 characters are cut to 255 and a terminating null, and the row is kept with its context
// instead of being refused.
TEST_F(ContextTest, LongOptionIsCutAt255Characters) {
  const std::string option(300, 'o');
  write_cli({CliRow{"cfgtool", option.c_str(), "N/A", "N/A", "PERMIT_BOTH_CONTEXT"}});
  Map map("cfgtool");
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  ASSERT_EQ(map.m.count, 1);
  EXPECT_EQ(std::string(map.m.entries[0]->option), option.substr(0, 255));
  EXPECT_EQ(map.m.entries[0]->context, 4);
}

// 70 options do not fit 63 records: the list grows and the command is listed whole, across
// several calls too (the sanitizer build catches a write past the list).
TEST_F(ContextTest, CommandWithManyOptionsIsListedWhole) {
  std::vector<std::string> options;
  // The strings are complete before any c_str() is taken below; growing the vector afterwards
  // could move them and leave the rows with dangling pointers.
  for (int i = 0; i < 70; ++i) options.push_back("--opt" + std::to_string(i));
  std::vector<CliRow> rows;
  Records want;
  for (const std::string &o : options) {
    rows.push_back(CliRow{"bigtool", o.c_str(), "N/A", "N/A", "VF_CONTEXT"});
    want.push_back(o + "=2");
  }
  write_cli(rows);
  Map map("bigtool");
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  EXPECT_EQ(map.records(), want);
  EXPECT_EQ(map.m.count, 70);
  EXPECT_EQ(map.m.entries[70], nullptr);
  // The totals go through 140, 210 and 280. count and the distance to the null pointer are checked
  // separately, because either could be wrong on its own.
  for (int call = 2; call <= 4; ++call) {
    ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
    EXPECT_EQ(map.m.count, 70 * call);
    EXPECT_EQ(map.records().size(), static_cast<std::size_t>(70 * call));
  }
  EXPECT_EQ(map.records().back(), "--opt69=2");
}

// Exactly at the edge: 63 records fill the first list, the 64th makes it grow.
TEST_F(ContextTest, SixtyFourthRecordGrowsTheList) {
  std::vector<std::string> options;
  for (int i = 0; i < 63; ++i) options.push_back("-" + std::to_string(i));
  std::vector<CliRow> rows;
  for (const std::string &o : options) rows.push_back(CliRow{"edge", o.c_str(), "N/A", "N/A", "DISALLOWED"});
  rows.push_back(CliRow{"once", "-last", "N/A", "N/A", "DEPRECATED"});
  write_cli(rows);
  Map map("edge");
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  EXPECT_EQ(map.m.count, 63);
  EXPECT_EQ(map.m.entries[63], nullptr);
  // Changing the command in the same map lets one further row be appended to a list that is
  // exactly full.
  std::strcpy(map.m.cmd, "once");
  ASSERT_EQ(rbac_get_option_context_map(&map.m), 0);
  // Slot 63, which held the closing null pointer, now holds the new record, and the null pointer
  // has moved to slot 64.
  EXPECT_EQ(map.m.count, 64);
  EXPECT_EQ(map.records().back(), "-last=5");
  EXPECT_EQ(map.m.entries[64], nullptr);
}

// Finding no row is an error here, unlike in the attribute lookups. The list is allocated all the
// same, holding only its null pointer, so a caller has to free it after this failure too.
TEST_F(ContextTest, CommandWithoutRowsFailsWithEmptyListAllocated) {
  write_cli({CliRow{"cfgtool", "-a", "N/A", "N/A", "VF_CONTEXT"}});
  Map map("unknown");
  map.m.count = 0;
  EXPECT_EQ(rbac_get_option_context_map(&map.m), RBAC_EDB);
  ASSERT_NE(map.m.entries, nullptr);
  EXPECT_EQ(map.m.entries[0], nullptr);
  EXPECT_EQ(map.m.count, 0);
}

// The attribute lookups would reduce /usr/bin/cfgtool to cfgtool; the map keeps the directory
// part, finds no row and fails.
TEST_F(ContextTest, NameIsLowerCasedButNotReducedToBaseName) {
  write_cli({CliRow{"cfgtool", "-a", "N/A", "N/A", "VF_CONTEXT"}});
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  StatementLog log(rec->db);
  Map upper("CfgTool");
  EXPECT_EQ(rbac_get_option_context_map(&upper.m), 0);
  EXPECT_EQ(upper.records(), Records{"-a=2"});
  Map path("/usr/bin/cfgtool");
  EXPECT_EQ(rbac_get_option_context_map(&path.m), RBAC_EDB);
  Map quoted("it's");
  EXPECT_EQ(rbac_get_option_context_map(&quoted.m), RBAC_EDB);
  // The log shows that the two failing names did reach the database, lower-cased and with the
  // quote doubled, and that each call ran a single statement.
  EXPECT_EQ(log.texts(), (std::vector<std::string>{
                             "SELECT Option, CONTEXT_Type FROM cli WHERE Command_Name='cfgtool';",
                             "SELECT Option, CONTEXT_Type FROM cli WHERE Command_Name='/usr/bin/cfgtool';",
                             "SELECT Option, CONTEXT_Type FROM cli WHERE Command_Name='it''s';"}));
}

TEST_F(ContextTest, MapFailures) {
  EXPECT_EQ(rbac_get_option_context_map(nullptr), RBAC_EINVAL);

  write_cli({CliRow{"cfgtool", "-a"}});
  Map unterminated("");
  // Overwrites the terminating zero as well, so cmd has no end inside its field. The call must
  // refuse it before allocating a list.
  std::memset(unterminated.m.cmd, 'c', sizeof unterminated.m.cmd);
  EXPECT_EQ(rbac_get_option_context_map(&unterminated.m), RBAC_EINVAL);
  EXPECT_EQ(unterminated.m.entries, nullptr);

  // From here the table lacks CONTEXT_Type, so the query itself fails; the name "cfgtool" is
  // valid.
  write_static(schema_without_attributes().sql());
  Map broken("cfgtool");
  EXPECT_EQ(rbac_get_option_context_map(&broken.m), RBAC_EDB);

  make_static_unopenable();
  Map none("cfgtool");
  EXPECT_EQ(rbac_get_option_context_map(&none.m), RBAC_ENOCONN);
  EXPECT_EQ(none.m.entries, nullptr);
}

TEST(OptionContextCallback, StopsOnMissingRowAndOnTooFewColumns) {
  rbac_opt_ctx_map map{};
  char *names[] = {const_cast<char *>("Option"), const_cast<char *>("CONTEXT_Type")};
  // The no-row call returns nonzero, which stops the statement; this is how a command without rows
  // ends in RBAC_EDB.
  EXPECT_NE(context::rbac_option_context_cb(&map, 2, nullptr, names), 0);
  ASSERT_NE(map.entries, nullptr) << "the list exists even after the no-row call";
  char *one[] = {const_cast<char *>("-x")};
  // The context is read from the second column, so a row with one column has to be refused before
  // that element is touched.
  EXPECT_NE(context::rbac_option_context_cb(&map, 1, one, names), 0);
  char *row[] = {const_cast<char *>("-x"), const_cast<char *>("VF_CONTEXT")};
  EXPECT_NE(context::rbac_option_context_cb(nullptr, 2, row, names), 0);
  // The refused calls added nothing, so this first valid row lands in slot 0 with count 1.
  EXPECT_EQ(context::rbac_option_context_cb(&map, 2, row, names), 0);
  EXPECT_EQ(map.count, 1);
  EXPECT_STREQ(map.entries[0]->option, "-x");
  EXPECT_EQ(map.entries[0]->context, 2);
  // This map is a plain struct without the destructor of Map, so its one record and the list are
  // released by hand.
  std::free(map.entries[0]);
  std::free(map.entries);
}

}  // namespace

namespace {

// ---- The map against the row callback on its own ----------------------------------------------

struct OneCase {
  const char *name;
  int rows;     // option rows of the command, every seventh with a null CONTEXT_Type
  int earlier;  // calls made before the one compared
};

const OneCase kOnePass[] = {
    {"no_option_row", 0, 0},           {"one_row", 1, 0},
    {"fills_the_first_list", 63, 0},   {"grows_once", 64, 0},
    {"grows_twice", 130, 0},           {"many_rows", 5000, 0},
    {"behind_an_earlier_call", 70, 1}, {"behind_three_earlier_calls", 40, 3},
};

class OptionMapOnePass : public ContextTest, public ::testing::WithParamInterface<OneCase> {};

// The map built by rbac_get_option_context_map holds exactly the records, in the same order, with
// the same count, as rbac_option_context_cb called once per row of the same statement (as the
// empty-result convention calls it), behind the same earlier calls.
TEST_P(OptionMapOnePass, RecordsEqualThoseOfTheRowCallback) {
  const OneCase &c = GetParam();
  const char *names[] = {"VF_CONTEXT", "DISALLOWED", "CHASSIS_CONTEXT", "PERMIT_BOTH_CONTEXT", "bogus"};
  std::vector<std::string> options;
  for (int i = 0; i < c.rows; ++i) options.push_back("--o" + std::to_string(i));
  std::vector<CliRow> rows{CliRow{"other", "-x", "N/A", "N/A", "VF_CONTEXT"}};
  // Every seventh row (i = 6, 13, ...) has a null context and gives no record. The others cycle
  // through five names, of which "bogus" decodes to 0.
  for (int i = 0; i < c.rows; ++i)
    rows.push_back(CliRow{"wide", options[i].c_str(), "N/A", "N/A", i % 7 == 6 ? nullptr : names[i % 5]});
  write_cli(rows);

  Map map("wide"), reference("wide");
  int want_rc = c.rows == 0 ? RBAC_EDB : 0;
  // Both maps take one more pass in each round, so they grow side by side and any difference in
  // appending shows up at the end.
  for (int call = 0; call <= c.earlier; ++call) {
    EXPECT_EQ(rbac_get_option_context_map(&map.m), want_rc);
    rbac_db_t *rec = rbac_get_db();
    ASSERT_NE(rec, nullptr);
    sqlite3_stmt *stmt = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(rec->db, "SELECT Option, CONTEXT_Type FROM cli WHERE Command_Name='wide'",
                                 -1, &stmt, nullptr),
              SQLITE_OK);
    bool any = false;
    while (sqlite3_step(stmt) == SQLITE_ROW) {
      any = true;
      // The column texts belong to SQLite and stay valid only until the next step or the finalize,
      // so the callback has to copy what it keeps. A null column arrives as a null pointer.
      char *val[2] = {const_cast<char *>(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0))),
                      const_cast<char *>(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 1)))};
      ASSERT_EQ(context::rbac_option_context_cb(&reference.m, 2, val, nullptr), 0);
    }
    sqlite3_finalize(stmt);
    // With no rows the callback is called once with null values. It returns nonzero but still
    // allocates the empty list, matching what the map function leaves behind.
    if (!any) {
      EXPECT_NE(context::rbac_option_context_cb(&reference.m, 2, nullptr, nullptr), 0);
    }
  }
  EXPECT_EQ(map.records(), reference.records());
  EXPECT_EQ(map.m.count, reference.m.count);
  // Guards against both maps being wrong in the same way. For 70 rows and one earlier call, 70 / 7
  // = 10 rows are skipped, and 60 records in each of two calls make 120.
  EXPECT_EQ(map.records().size(), static_cast<std::size_t>((c.rows - c.rows / 7) * (c.earlier + 1)));
  ASSERT_NE(map.m.entries, nullptr);
  EXPECT_EQ(map.m.entries[map.records().size()], nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, OptionMapOnePass, ::testing::ValuesIn(kOnePass),
                         rbac_test::case_name<OneCase>);

}  // namespace

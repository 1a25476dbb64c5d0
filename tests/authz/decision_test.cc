// The decisions over row values, without a database: the access test of built-in roles, the
// remote-domain and user-defined tests, the row callbacks' order rules, and the base name.
#include <ostream>
#include <string>
#include <vector>

#include "authz/authz.h"
#include "fixture.h"

namespace {

// A failing case is shown by its name.
template <class Case>
auto operator<<(std::ostream &os, const Case &c) -> decltype(c.name, os) {
  // The trailing return type mentions c.name, so this overload drops out of resolution for types
  // with no such member; the comma operator then makes the type std::ostream &.
  return os << c.name;
}

// The tables write a decision as one number: 0 granted with elevation, kNoElevate granted
// without, or the refusal's result code.
constexpr int kNoElevate = -17;
// The elevation flag is looked at only when the code is 0, so a refusal comes out as its own code.
// The reason is dropped, so no table built on this checks it. The scheme holds only while -17 is
// not itself a refusal code.
int code_of(const authz::Decision &d) { return d.code == 0 && !d.elevate ? kNoElevate : d.code; }
// Goes the other way from code_of, to give the row callbacks a starting decision: -17 is built
// through authz::grant, 0 sets the second member to true, and any other code sets it to false.
authz::Decision decision_of(int code) {
  return code == kNoElevate ? authz::grant(false, authz::Reason::kCellGrants)
                            : authz::Decision{code, code == 0, authz::Reason::kNone};
}

struct AccessCase {
  // Plain pointers rather than std::string, so that a case can pass null and empty text as
  // separate inputs.
  const char *name, *requested, *cell, *priv;
  int want;
};

class AccessTest : public ::testing::TestWithParam<AccessCase> {};

TEST_P(AccessTest, DecidesOneRow) {
  const AccessCase &c = GetParam();
  EXPECT_EQ(code_of(authz::access_decision(c.requested, c.cell, c.priv)), c.want);
}

// The request must appear in the cell as one run of letters: "OM" is refused by "MO" although both
// letters are there. A request that is empty, null or starts with N is refused first, so "NO"
// fails even though "NOM" contains it. For a granted row, privilege text that is null, empty or
// starts with a capital N means no elevation; other text, even "n", elevates.
const AccessCase kAccess[] = {
    {"om_grants_m_with_privilege", "M", "OM", "Y", 0},
    {"om_grants_o_with_privilege", "O", "OM", "Y", 0},
    {"om_grants_om", "OM", "OM", "Y", 0},
    {"om_grants_m_without_privilege_for_n", "M", "OM", "N", kNoElevate},
    {"privilege_text_starting_with_n_means_none", "M", "OM", "No", kNoElevate},
    {"empty_privilege_means_none", "M", "OM", "", kNoElevate},
    {"null_privilege_means_none", "M", "OM", nullptr, kNoElevate},
    {"any_other_privilege_text_asks_for_it", "M", "OM", "X", 0},
    {"lower_case_n_privilege_asks_for_it", "M", "OM", "n", 0},
    {"o_refuses_m", "M", "O", "Y", -1},
    {"m_refuses_o", "O", "M", "Y", -1},
    {"o_refuses_om", "OM", "O", "Y", -1},
    {"mo_does_not_contain_om", "OM", "MO", "Y", -1},
    {"requested_n_never_runs", "N", "OM", "Y", -1},
    {"requested_starting_with_n_never_runs", "NO", "NOM", "Y", -1},
    {"empty_request_never_runs", "", "OM", "Y", -1},
    {"null_request_never_runs", nullptr, "OM", "Y", -1},
    {"null_cell_contains_nothing", "O", nullptr, "Y", -1},
    {"empty_cell_contains_nothing", "O", "", "Y", -1},
    {"cell_n_grants_nothing", "O", "N", "Y", -1},
};
INSTANTIATE_TEST_SUITE_P(BuiltIn, AccessTest, ::testing::ValuesIn(kAccess), rbac_test::case_name<AccessCase>);

struct RemoteCase {
  const char *name, *remote_execution, *priv;
  int want;
};

class RemoteDomainRowTest : public ::testing::TestWithParam<RemoteCase> {};

TEST_P(RemoteDomainRowTest, DecidesOneRow) {
  const RemoteCase &c = GetParam();
  EXPECT_EQ(code_of(authz::remote_domain_decision(c.remote_execution, c.priv)), c.want);
}

// Here the privilege default is the reverse of kAccess: only text starting with a capital Y
// elevates, so "X" gives -17 where the access table gives 0. Execution must start with a capital
// A; otherwise the row is refused whatever the privilege.
const RemoteCase kRemote[] = {
    {"allowed_and_y_elevates", "Allowed", "Y", 0},
    {"any_a_text_with_any_y_text_elevates", "A", "Yes", 0},
    {"allowed_and_n_grants_without_elevation", "Allowed", "N", kNoElevate},
    {"empty_privilege_grants_without_elevation", "Allowed", "", kNoElevate},
    {"null_privilege_grants_without_elevation", "Allowed", nullptr, kNoElevate},
    {"only_y_asks_for_privilege", "Allowed", "X", kNoElevate},
    {"lower_case_y_does_not_ask_for_privilege", "Allowed", "y", kNoElevate},
    {"null_execution_refuses", nullptr, "Y", -1},
    {"empty_execution_refuses", "", "Y", -1},
    {"other_letter_refuses", "Denied", "Y", -1},
    {"lower_case_a_refuses", "allowed", "Y", -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, RemoteDomainRowTest, ::testing::ValuesIn(kRemote),
                         rbac_test::case_name<RemoteCase>);

struct UdroleCase {
  const char *name;
  authz::Lookup lookup;
  // The cell comes before the request here, unlike in AccessCase. Both are const char *, so a
  // swapped pair in a row still compiles.
  const char *cell, *requested, *priv;
  int want;
};

class UdroleRowTest : public ::testing::TestWithParam<UdroleCase> {};

TEST_P(UdroleRowTest, DecidesOneRow) {
  const UdroleCase &c = GetParam();
  EXPECT_EQ(code_of(authz::udrole_decision(c.lookup, c.cell, c.requested, c.priv)), c.want);
}

using authz::Lookup;
// The lookup state is decided first. kFailed gives -6 even though "OM" would grant "M". kNoRow
// grants with elevation and ignores the privilege "N", but still refuses a request that is null,
// empty or N. kFound compares the request with the cell as for built-in roles.
const UdroleCase kUdrole[] = {
    {"failed_lookup_is_a_query_failure", Lookup::kFailed, "OM", "M", "Y", -6},
    {"no_udrole_row_permits_with_elevation", Lookup::kNoRow, nullptr, "O", "N", 0},
    {"no_udrole_row_refuses_a_request_n", Lookup::kNoRow, nullptr, "N", "Y", -1},
    {"no_udrole_row_refuses_an_empty_request", Lookup::kNoRow, nullptr, "", "Y", -1},
    {"no_udrole_row_refuses_a_null_request", Lookup::kNoRow, nullptr, nullptr, "Y", -1},
    {"om_grants_m_with_privilege", Lookup::kFound, "OM", "M", "Y", 0},
    {"om_grants_m_without_privilege", Lookup::kFound, "OM", "M", "N", kNoElevate},
    {"empty_privilege_means_none", Lookup::kFound, "OM", "M", "", kNoElevate},
    {"o_refuses_m", Lookup::kFound, "O", "M", "Y", -1},
    {"null_cell_contains_nothing", Lookup::kFound, nullptr, "O", "Y", -1},
    {"cell_i_grants_nothing", Lookup::kFound, "I", "O", "Y", -1},
    {"requested_n_never_runs", Lookup::kFound, "OM", "N", "Y", -1},
    {"null_request_never_runs", Lookup::kFound, "OM", nullptr, "Y", -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, UdroleRowTest, ::testing::ValuesIn(kUdrole), rbac_test::case_name<UdroleCase>);

// ---- Row callbacks ------------------------------------------------------------------------

// One delivered row of the join: requested access, the role's cell, the privilege flag.  A row
// with `none` set is the empty-result call.
struct Row {
  const char *requested, *cell, *priv;
  // When set, deliver passes a null value array instead of an array of null strings, and the three
  // texts go unused.
  bool none = false;
};
const Row kGrant = {"M", "OM", "Y"};        // 0
const Row kNoPrivilege = {"M", "OM", "N"};  // -17
const Row kRefuse = {"M", "O", "Y"};        // -1
const Row kNoRow = {nullptr, nullptr, nullptr, true};

// Feeds the rows to `cb` as sqlite3_exec would, starting from `start`.
int deliver(db::RowCallback cb, int start, const std::vector<Row> &rows) {
  // One result is shared by all the rows, so each callback call sees the decision left by the one
  // before; this is what makes row order matter.
  authz::JoinRows result{decision_of(start), nullptr, nullptr};
  char *names[] = {const_cast<char *>("Class"), const_cast<char *>("Property"),
                   const_cast<char *>("Requested_Access_Mode"), const_cast<char *>("fabadmin"),
                   const_cast<char *>("RBAC_Privileged_Mode")};
  for (const Row &r : rows) {
    // Values are found by position: the request at index 2, the role's cell at 3, the privilege at
    // 4. The casts only satisfy the char ** signature; writing through pointers to literals is
    // undefined.
    char *val[] = {const_cast<char *>("Port"), const_cast<char *>(""), const_cast<char *>(r.requested),
                   const_cast<char *>(r.cell), const_cast<char *>(r.priv)};
    // A nonzero return makes sqlite3_exec stop the query, so even a refusal has to return 0 and be
    // reported through the result.
    EXPECT_EQ(cb(&result, 5, r.none ? nullptr : val, names), 0) << "the callback must not abort";
  }
  return code_of(result.decision);
}

struct OrderCase {
  const char *name;
  bool any;
  std::vector<Row> rows;
  int want;
};

class CallbackOrderTest : public ::testing::TestWithParam<OrderCase> {};

// The entry values are those of the evaluation: 0 for one option, -1 for any option.
TEST_P(CallbackOrderTest, RowsDecideInOrder) {
  const OrderCase &c = GetParam();
  // The callback and its entry value go together. The any-option table expects an elevated grant
  // to outlast later refusals, so a start of 0 could make a list of refusals look granted.
  int got = c.any ? deliver(authz::rbac_any_opt_cb, -1, c.rows) : deliver(authz::rbac_opt_cb, 0, c.rows);
  EXPECT_EQ(got, c.want);
}

// With one option each row replaces the decision. With any option only an elevated grant sticks:
// {kGrant, kNoPrivilege, kRefuse} stays 0 throughout. A grant without elevation can still be
// overwritten, so {kNoPrivilege, kRefuse} goes from -17 to -1, while the reverse order ends at
// -17.
const OrderCase kOrders[] = {
    {"one_option_no_row_is_not_found", false, {kNoRow}, -2},
    {"one_option_single_grant", false, {kGrant}, 0},
    {"one_option_last_row_decides_refusal", false, {kGrant, kRefuse}, -1},
    {"one_option_last_row_decides_grant", false, {kRefuse, kGrant}, 0},
    {"one_option_last_row_decides_no_privilege", false, {kGrant, kNoPrivilege}, kNoElevate},
    {"any_no_row_is_not_found", true, {kNoRow}, -2},
    {"any_grant_then_refusal_grants_with_elevation", true, {kGrant, kRefuse}, 0},
    {"any_no_privilege_then_refusal_refuses", true, {kNoPrivilege, kRefuse}, -1},
    {"any_refusal_then_no_privilege_grants_without_elevation", true, {kRefuse, kNoPrivilege}, kNoElevate},
    {"any_no_privilege_then_grant_elevates", true, {kNoPrivilege, kGrant}, 0},
    {"any_grant_sticks_over_no_privilege", true, {kGrant, kNoPrivilege, kRefuse}, 0},
    {"any_all_refused", true, {kRefuse, kRefuse}, -1},
};
INSTANTIATE_TEST_SUITE_P(Rows, CallbackOrderTest, ::testing::ValuesIn(kOrders),
                         rbac_test::case_name<OrderCase>);

TEST(CallbackTest, NullContextAbortsTheQuery) {
  // The row itself would grant, so the -1 can only come from the null context.
  char *val[] = {nullptr, nullptr, const_cast<char *>("M"), const_cast<char *>("OM"),
                 const_cast<char *>("Y")};
  EXPECT_EQ(authz::rbac_opt_cb(nullptr, 5, val, nullptr), -1);
  EXPECT_EQ(authz::rbac_any_opt_cb(nullptr, 5, val, nullptr), -1);
}

TEST(CallbackTest, RowWithoutTheRoleCellGrantsNothing) {
  // The array really holds two values, so the callback has to heed the column count: reading index
  // 2 or beyond would run off the end.
  char *val[] = {const_cast<char *>("Port"), const_cast<char *>("")};
  // Starts from a grant, so that the -1 expected below shows the short row replaced the decision
  // and did not merely leave it alone.
  authz::JoinRows result{decision_of(0), nullptr, nullptr};
  EXPECT_EQ(authz::rbac_opt_cb(&result, 2, val, nullptr), 0);
  EXPECT_EQ(code_of(result.decision), -1);
}

// ---- Base name ----------------------------------------------------------------------------

struct BaseNameCase {
  const char *name, *path, *want;
};

class BaseNameTest : public ::testing::TestWithParam<BaseNameCase> {};

TEST_P(BaseNameTest, LastPathComponent) {
  const BaseNameCase &c = GetParam();
  // base_name is given a writable copy, which stays alive until the comparison is done in case the
  // result points into it.
  std::string buf = c.path;
  EXPECT_STREQ(authz::base_name(buf.data()), c.want);
}

// Trailing slashes are dropped before the last component is taken: "/usr/bin/portshow//" gives
// "portshow". Text of slashes alone gives "/", and empty text gives ".", so the result is never
// empty in these cases.
const BaseNameCase kBaseNames[] = {
    {"plain_name", "portshow", "portshow"},
    {"absolute_path", "/usr/bin/portshow", "portshow"},
    {"relative_path", "bin/portshow", "portshow"},
    {"trailing_slashes_do_not_count", "/usr/bin/portshow//", "portshow"},
    {"name_with_trailing_slash", "portshow/", "portshow"},
    {"root_only", "/", "/"},
    {"slashes_only", "///", "/"},
    {"empty_text", "", "."},
    {"dot_component", "/usr/bin/.", "."},
};
INSTANTIATE_TEST_SUITE_P(Paths, BaseNameTest, ::testing::ValuesIn(kBaseNames),
                         rbac_test::case_name<BaseNameCase>);

}  // namespace

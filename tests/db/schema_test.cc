// Name lists, access cells and the identifier check, as tables of cases without a database.
#include <set>

#include "fixture.h"

namespace {

// Holds the code each of the three decoders must give for the same text, so a row checks both the
// list that knows the name and the two that must not.
struct DecodeCase {
  const char *text;
  int ad, vf, ctx;
};

// Every name of each list decodes to its code in its own list and to 0 in the others; wrong case,
// blanks, null and unknown texts are 0.
const DecodeCase kDecode[] = {
    {"N/A", 0, 0, 0},
    {"SwitchMember", 1, 0, 0},
    {"PortMember", 2, 0, 0},
    {"Allowed", 3, 0, 0},
    {"Disallowed", 4, 0, 0},
    {"PhysFabricOnly", 5, 0, 0},
    {"Special", 6, 0, 0},
    {"AD0Disallowed", 7, 0, 0},
    {"AD0Only", 8, 0, 0},
    {"BASE_SWITCH_ONLY", 0, 1, 0},
    {"DEFAULT_SWITCH_ONLY", 0, 2, 0},
    {"ALL_SWITCHES", 0, 3, 0},
    {"DISALLOWED", 0, 0, 1},
    {"VF_CONTEXT", 0, 0, 2},
    {"CHASSIS_CONTEXT", 0, 0, 3},
    {"PERMIT_BOTH_CONTEXT", 0, 0, 4},
    {"DEPRECATED", 0, 0, 5},
    {"vf_context", 0, 0, 0},
    {"allowed", 0, 0, 0},
    {"Allowed ", 0, 0, 0},
    {"", 0, 0, 0},
    {nullptr, 0, 0, 0},
    {"Zoning", 0, 0, 0},
};

TEST(NameListTest, DecodesEveryNameInItsOwnListOnly) {
  for (const DecodeCase &c : kDecode) {
    const char *label = c.text ? c.text : "(null)";
    EXPECT_EQ(schema::ad_code(c.text), c.ad) << label;
    EXPECT_EQ(schema::vf_code(c.text), c.vf) << label;
    EXPECT_EQ(schema::context_code(c.text), c.ctx) << label;
  }
}

TEST(NameListTest, TableIsSlicesEachOpeningWithNA) {
  // Base 31 is the table's last entry, a closing "N/A" after the functional areas.
  for (int base : {schema::kAdBase, schema::kVfBase, schema::kContextBase, schema::kAreaBase, 31})
    EXPECT_STREQ(schema::kNames[base], "N/A") << base;
  // The slices lie back to back, so a name added to one list moves the base of every list after
  // it.
  EXPECT_EQ(schema::kAdBase + schema::kAdCount, schema::kVfBase);
  EXPECT_EQ(schema::kVfBase + schema::kVfCount, schema::kContextBase);
  EXPECT_EQ(schema::kContextBase + schema::kContextCount, schema::kAreaBase);
  EXPECT_EQ(schema::kAreaBase + schema::kAreaCount, 31);
  for (int i = 0; i < 32; ++i) EXPECT_NE(schema::kNames[i], nullptr) << i;
}

TEST(NameListTest, FunctionalAreasAreElevenDistinctNamesFromIndexOne) {
  // Index 0 is the slot of "N/A" and yields null, not that text; 12 and -1 lie just outside the
  // range 1 to 11.
  EXPECT_EQ(schema::area_name(0), nullptr);
  EXPECT_EQ(schema::area_name(12), nullptr);
  EXPECT_EQ(schema::area_name(-1), nullptr);
  std::set<std::string> seen;
  for (int n = 1; n <= 11; ++n) {
    const char *name = schema::area_name(n);
    ASSERT_NE(name, nullptr) << n;
    // Compares addresses, not characters: the name must be the table's own entry, from index 20
    // for area 1 to index 30 for area 11.
    EXPECT_EQ(name, schema::kNames[19 + n]);
    EXPECT_STRNE(name, "N/A");
    seen.insert(name);
  }
  // The set drops repeats, so eleven entries left mean that no two areas share a name.
  EXPECT_EQ(seen.size(), 11u);
}

struct CellCase {
  const char *cell, *requested;
  bool grants;
};

// The request must appear as one run of characters: "MO" holds both letters yet refuses "OM". In
// "OOM" the match begun at the first O fails at the second, so the search has to resume from
// there. A null request is refused, unlike an empty one.
const CellCase kCells[] = {
    {"OM", "O", true},   {"OM", "M", true},  {"OM", "OM", true}, {"O", "O", true},
    {"O", "M", false},   {"M", "O", false},  {"O", "OM", false}, {"N", "O", false},
    {"", "O", false},    {nullptr, "O", false}, {"M", "M", true},
    // Contained anywhere, a false start before it included; the empty request is in every cell.
    {"OOM", "OM", true}, {"MO", "OM", false}, {"OMX", "MX", true}, {"OM", "", true},
    {"", "", true},      {"O", nullptr, false},
};

TEST(AccessCellTest, CellGrantsWhatItContains) {
  for (const CellCase &c : kCells)
    EXPECT_EQ(schema::cell_grants(c.cell, c.requested), c.grants)
        << (c.cell ? c.cell : "(null)") << " for " << (c.requested ? c.requested : "(null)");
}

// Here the whole cell must match, unlike the containment test above: "OM " gives 0 although it
// contains "OM". A 0 therefore stands for "N" and for unknown or null text alike.
TEST(AccessCellTest, ListingsDecodeExactly) {
  const std::pair<const char *, int> cases[] = {{"N", 0},  {"O", 1},   {"M", 2},  {"OM", 3},
                                                {"MO", 0}, {"om", 0},  {"", 0},   {nullptr, 0},
                                                {"I", 0},  {"OM ", 0}};
  for (auto [cell, mode] : cases) EXPECT_EQ(schema::cell_mode(cell), mode) << (cell ? cell : "(null)");
}

// The accented letter is given as its two UTF-8 bytes, both outside ASCII, so a check that
// followed the locale could let it through.
TEST(IdentifierTest, OnlyAsciiLettersDigitsAndUnderscore) {
  const std::pair<const char *, bool> cases[] = {
      {"fabadmin", true}, {"Role12", true}, {"_x", true},        {"a_b_9", true},
      {"", false},        {nullptr, false}, {"a b", false},      {"a-b", false},
      {"a\"b", false},    {"x'--", false},  {"r\xc3\xa9le", false}, {"a;DROP", false}};
  for (auto [name, ok] : cases) EXPECT_EQ(schema::is_plain_identifier(name), ok) << (name ? name : "(null)");
}

TEST(ReportTest, CodeWordCarriesExtrasAndLine) {
  EXPECT_EQ(report::code_word(0x123, 0), 0x40000123u);
  EXPECT_EQ(report::code_word(77, 1), 0x4100004Du);
  // Unmasked, the line's bit 24 would spill into the extras and turn 0x42 into 0x43.
  EXPECT_EQ(report::code_word(0x1234567, 2), 0x42234567u) << "the line keeps its low 24 bits";
}

}  // namespace

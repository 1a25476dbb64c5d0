// Output helpers, name lists and fixed paths of the tool.
#include <cstdlib>

#include "fixture.h"
#include "tool.h"

namespace {

// The stream must be closed before `buf` and `len` are read, since open_memstream brings them up
// to date only on a flush or close. The buffer is malloc'ed and belongs to the caller, hence the
// free. Building the string from the length keeps any zero bytes.
std::string captured(const std::function<void(std::FILE *)> &write) {
  char *buf = nullptr;
  std::size_t len = 0;
  std::FILE *out = open_memstream(&buf, &len);
  write(out);
  std::fclose(out);
  std::string text(buf, len);
  std::free(buf);
  return text;
}

struct QuoteCase {
  const char *name;
  std::string in, want;
};
// Newline, tab and return have short escapes; the other control characters shown, delete included,
// become \x and two hex digits. The two bytes of the UTF-8 letter lie above 0x7f and pass
// unchanged.
const QuoteCase kQuote[] = {
    {"plain", "zone-list", "\"zone-list\""},
    {"empty", "", "\"\""},
    {"quote_and_backslash", "a\"b\\c", "\"a\\\"b\\\\c\""},
    {"newline_tab_return", "a\nb\tc\rd", "\"a\\nb\\tc\\rd\""},
    {"escape_sequence", "\x1b[2J", "\"\\x1b[2J\""},
    {"delete", "a\x7f", "\"a\\x7f\""},
    {"utf8_kept", "Zo\xc3\xa9", "\"Zo\xc3\xa9\""},
};

class QuoteTest : public ::testing::TestWithParam<QuoteCase> {};
TEST_P(QuoteTest, EscapesWhatCouldMoveTheTerminal) {
  EXPECT_EQ(rbac_tool::quote(GetParam().in), GetParam().want);
}
INSTANTIATE_TEST_SUITE_P(Texts, QuoteTest, ::testing::ValuesIn(kQuote), rbac_test::case_name<QuoteCase>);

// Unlike quote(), this leaves quotes and backslashes alone, so the result reads naturally but
// cannot be turned back: a backslash followed by n in the text looks the same as an escaped
// newline. Escaping the newline keeps one database text from posing as two lines of output.
TEST(OutputTest, PrintableEscapesControlCharactersOnly) {
  EXPECT_EQ(rbac_tool::printable("List zones \"now\" \\ here"), "List zones \"now\" \\ here");
  EXPECT_EQ(rbac_tool::printable("\x1b[2Jgone\nfake line"), "\\x1b[2Jgone\\nfake line");
  EXPECT_EQ(rbac_tool::printable("Zo\xc3\xa9"), "Zo\xc3\xa9");
}

// The missing value prints without quotes and a stored text with them, so the two can be told
// apart.
TEST(OutputTest, QuoteCellShowsNull) {
  EXPECT_EQ(rbac_tool::quote_cell(std::nullopt), "NULL");
  EXPECT_EQ(rbac_tool::quote_cell(std::string("N/A")), "\"N/A\"");
}

TEST(OutputTest, ResultNames) {
  // Zero down to -7 have names of their own. A positive code is shown as SQLite's, and a negative
  // one outside the named range still gets a readable text with its number.
  const std::pair<int, const char *> kNames[] = {
      {0, "RBAC_OK"},       {-1, "RBAC_EDENIED"}, {-2, "RBAC_ENOENT"}, {-3, "RBAC_ELOCK"},
      {-4, "RBAC_EINVAL"},  {-5, "RBAC_ENOCONN"}, {-6, "RBAC_EDB"},    {-7, "RBAC_ENOROLE"},
      {5, "SQLite code 5"}, {-17, "result -17"},
  };
  for (const auto &[rc, name] : kNames) EXPECT_EQ(rbac_tool::result_name(rc), name) << rc;
}

// The documents keep their members in the order they were added, indented by two blanks.
TEST(OutputTest, JsonDocument) {
  std::string text = captured([](std::FILE *out) {
    rbac_tool::Json doc = {{"name", "a\"b\\c\n\x01"},
                           {"count", -42},
                           {"ok", true},
                           {"none", nullptr},
                           {"cell", rbac_tool::json_cell(std::nullopt)},
                           {"empty_list", rbac_tool::Json::array()},
                           {"empty_object", rbac_tool::Json::object()},
                           {"list", {1, "two", {{"k", "v"}}}}};
    rbac_tool::print_json(out, doc);
  });
  EXPECT_EQ(text,
            "{\n"
            "  \"name\": \"a\\\"b\\\\c\\n\\u0001\",\n"
            "  \"count\": -42,\n"
            "  \"ok\": true,\n"
            "  \"none\": null,\n"
            "  \"cell\": null,\n"
            "  \"empty_list\": [],\n"
            "  \"empty_object\": {},\n"
            "  \"list\": [\n"
            "    1,\n"
            "    \"two\",\n"
            "    {\n"
            "      \"k\": \"v\"\n"
            "    }\n"
            "  ]\n"
            "}\n");
}

// Database texts need not be UTF-8; the document must stay valid JSON whatever they hold.
TEST(OutputTest, JsonReplacesInvalidUtf8) {
  const std::string kReplacement = "\xef\xbf\xbd";  // U+FFFD
  // The literal with \xff is split in two because a hex escape takes in every hex digit that
  // follows, and the b is one. The surrogate gives three replacements: 0xED may not be followed by
  // 0xA0, so it is replaced alone, and the two bytes left are stray continuations, each replaced
  // in turn.
  const std::pair<std::string, std::string> kTexts[] = {
      {"Zo\xc3\xa9", "\"Zo\xc3\xa9\""},              // valid two-byte sequence kept
      {"\xe2\x82\xac", "\"\xe2\x82\xac\""},          // valid three-byte sequence kept
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},  // valid four-byte sequence kept
      {"a\xff"
       "b",
       "\"a" + kReplacement + "b\""},        // a byte that never starts a sequence
      {"\xc3", "\"" + kReplacement + "\""},  // truncated sequence
      {"\xed\xa0\x80", "\"" + kReplacement + kReplacement + kReplacement + "\""},  // a surrogate
  };
  for (const auto &[in, want] : kTexts) {
    const std::string &text_in = in;  // clang 14 cannot capture a structured binding
    std::string text =
        captured([&text_in](std::FILE *out) { rbac_tool::print_json(out, rbac_tool::Json(text_in)); });
    EXPECT_EQ(text, want + "\n");
    // Parsing the text again checks its validity apart from the expected strings above.
    EXPECT_TRUE(rbac_tool::Json::accept(text)) << text;
  }
}

struct NearestCase {
  const char *name;
  std::string given;
  std::vector<std::string> known, want;
};
// The order of `want` counts, because whole vectors are compared. From "zone-lis", "zone-list" is
// one edit away and "zone-lst" two, so the nearer comes first although it is listed last. Two
// edits are too many for a name as short as "ab", which rules out "xy". "zone" is seven letters
// short of "zone-define" and is offered as its beginning. Among equally near names the known order
// decides, and the fourth is dropped.
const NearestCase kNearest[] = {
    {"one_letter_dropped", "zoneadmn", {"root", "zoneadmin", "secadmin"}, {"zoneadmin"}},
    {"letter_case_aside", "Root", {"root", "fabadmin"}, {"root"}},
    {"two_letters_swapped", "fabadmni", {"fabadmin", "auditor"}, {"fabadmin"}},
    {"nearest_first", "zone-lis", {"zone-define", "zone-lst", "zone-list"}, {"zone-list", "zone-lst"}},
    {"a_beginning_is_near", "zone", {"zone-define", "route-show"}, {"zone-define"}},
    {"nothing_near", "nosuchrole", {"root", "fabadmin", "zoneadmin"}, {}},
    {"short_names_need_a_close_match", "ab", {"xy", "ac"}, {"ac"}},
    {"at_most_three", "abcd", {"abce", "abcf", "abcg", "abch"}, {"abce", "abcf", "abcg"}},
};
class NearestTest : public ::testing::TestWithParam<NearestCase> {};
TEST_P(NearestTest, OffersLikelySlips) {
  EXPECT_EQ(rbac_tool::nearest_names(GetParam().given, GetParam().known), GetParam().want);
}
INSTANTIATE_TEST_SUITE_P(Names, NearestTest, ::testing::ValuesIn(kNearest),
                         rbac_test::case_name<NearestCase>);

// The message takes one of three forms: near names are offered if there are some, otherwise a
// short list of known names is given in full, and a long list is left out.
TEST(OutputTest, UnknownNames) {
  EXPECT_EQ(rbac_tool::unknown_name("role", "zoneadmn", {"root", "zoneadmin"}),
            "unknown role \"zoneadmn\" (did you mean \"zoneadmin\"?)");
  EXPECT_EQ(rbac_tool::unknown_name("class", "Zzz", {"Zone", "Port"}),
            "unknown class \"Zzz\" (the classes are \"Zone\" and \"Port\")");
  // Twenty names, none of them near "x", are too many to spell out, so only the bare message
  // remains.
  std::vector<std::string> many(20, "zone-define");
  EXPECT_EQ(rbac_tool::unknown_name("command", "x", many), "unknown command \"x\"");
}

// A column is as wide as its widest cell, heading included, plus two blanks. The fabadmin row ends
// right after 600: an empty last cell must leave no trailing blanks.
TEST(OutputTest, TextTablePadsColumns) {
  rbac_tool::TextTable table({"ROLE", "GID", "NOTE"});
  table.add({"fabadmin", "600", ""});
  table.add({"root", "0", "built in"});
  std::string text = captured([&table](std::FILE *out) { table.print(out); });
  EXPECT_EQ(text,
            "ROLE      GID  NOTE\n"
            "fabadmin  600\n"
            "root      0    built in\n");
}

// Neighbouring numbers join into a range, and two are enough: 7 and 8 give "7-8", while 5 stands
// alone. In "-1-1" the first dash is the sign and the second the range from -1 to 1. The lists
// here are all given in ascending order.
TEST(OutputTest, RowidLists) {
  EXPECT_EQ(rbac_tool::rowid_list({}), "");
  EXPECT_EQ(rbac_tool::rowid_list({7}), "7");
  EXPECT_EQ(rbac_tool::rowid_list({1, 2, 3, 5, 7, 8}), "1-3, 5, 7-8");
  EXPECT_EQ(rbac_tool::rowid_list({-1, 0, 1}), "-1-1");
}

// The tool's name lists are the slices of the library's table that its decoders read: each name
// decodes to its position, and area n is the area the help walk's index n selects.
TEST(NamesTest, SlicesDecodeToTheirPositions) {
  // The size is compared first, so a list of the wrong length ends the check before entries are
  // read. Entry 0 is the "N/A" placeholder and is compared as text; decoding starts at position 1.
  // ASSERT_EQ returns from the function it stands in, which is why the lambda returns nothing.
  auto check = [](std::span<const char *const> list, int (*decode)(const char *), int count) {
    ASSERT_EQ(static_cast<int>(list.size()), count);
    EXPECT_STREQ(list[0], "N/A");
    for (std::size_t i = 1; i < list.size(); ++i) EXPECT_EQ(decode(list[i]), static_cast<int>(i)) << list[i];
  };
  check(rbac_tool::names::ad_rules(), schema::ad_code, schema::kAdCount);
  check(rbac_tool::names::switch_rules(), schema::vf_code, schema::kVfCount);
  check(rbac_tool::names::context_rules(), schema::context_code, schema::kContextCount);
  // The areas have no placeholder, so the list is one shorter than the count and area n sits at
  // index n - 1: area 1 is areas()[0].
  ASSERT_EQ(static_cast<int>(rbac_tool::names::areas().size()), schema::kAreaCount - 1);
  for (int n = 1; n < schema::kAreaCount; ++n)
    EXPECT_STREQ(rbac_tool::names::areas()[n - 1], schema::area_name(n));
  // Both edges are tried: the count is one past the last valid code, and -1 is one before the
  // first. Each must give null rather than read outside the list.
  EXPECT_EQ(rbac_tool::names::name_of(rbac_tool::names::ad_rules(), schema::kAdCount), nullptr);
  EXPECT_EQ(rbac_tool::names::name_of(rbac_tool::names::ad_rules(), -1), nullptr);
}

}  // namespace

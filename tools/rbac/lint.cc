// Lint: every row of the two permission databases that the library would read in a way its author
// probably did not mean, found by reading the tables as the library's statements and row callbacks
// read them.
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <set>

#include "authz/authz.h"
#include "context/context.h"
#include "db/db.h"
#include "db/embedded.h"
#include "introspect/introspect.h"
#include "rbac.h"
#include "snmp/snmp.h"
#include "tool.h"

namespace rbac_tool {

namespace {
// By LintKind, in its order.
constexpr const char *kLintKindNames[] = {
    "layout",
    "ad-name",
    "switch-name",
    "context-name",
    "access-cell",
    "null-text",
    "option-without-base",
    "command-split",
    "rowid-gap",
    "no-mof-row",
    "mof-role-no-group",
    "udrole-role-no-group",
    "area-name",
    "snmp-order",
    "missing-index",
    "duplicate-row",
    "command-name",
    "flag-value",
    "udrole-no-row",
    "key-blank",
    "udrole-empty",
    "read-only-elevation",
};
}  // namespace

// The enum value is the index into kLintKindNames, so a new LintKind needs its name at the same
// position in that table. A value past the end gives "unknown" instead of reading beyond the
// array.
const char *lint_kind_name(LintKind kind) {
  auto i = static_cast<std::size_t>(kind);
  return i < std::size(kLintKindNames) ? kLintKindNames[i] : "unknown";
}

// Folds runs of consecutive ROWIDs into ranges: {3, 4, 5, 9} gives "3-5, 9". It neither sorts nor
// drops duplicates, so the caller passes ascending ids; {5, 4} would come out as "5, 4". An empty
// list gives an empty string.
std::string rowid_list(const std::vector<int64_t> &rowids) {
  std::string out;
  for (std::size_t i = 0; i < rowids.size();) {
    // j moves to the last id of the run that starts at i. For {3, 4, 5, 9} the first turn ends
    // with i = 0 and j = 2, and the next turn starts at index 3, which stands alone and gets no
    // dash.
    std::size_t j = i;
    while (j + 1 < rowids.size() && rowids[j + 1] == rowids[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(rowids[i]);
    if (j > i) out += "-" + std::to_string(rowids[j]);
    i = j + 1;
  }
  return out;
}

namespace {

// "ROWID 7" or "ROWIDs 3-5, 9".
std::string rowids_phrase(const std::vector<int64_t> &rowids) {
  // An empty list would take the plural, so callers ask for the phrase only once they hold at
  // least one ROWID.
  return (rowids.size() == 1 ? "ROWID " : "ROWIDs ") + rowid_list(rowids);
}

using trace::Column;
using trace::Table;

// These six names come from the library's own tables, so findings, messages and the sort order all
// spell databases and tables the way the library does.
const char *const kStatic = trace::database_name(db::Database::kStatic);
const char *const kDynamic = trace::database_name(db::Database::kDynamic);
const char *const kCli = trace::table_name(Table::kCli);
const char *const kMof = trace::table_name(Table::kMof);
const char *const kSnmp = trace::table_name(Table::kSnmp);
const char *const kUdrole = trace::table_name(Table::kUdrole);

// A column's name, as the library's table writes it.
const char *cname(Column column) { return trace::kColumnNames[static_cast<std::size_t>(column)]; }

// The columns the library's statements read, with what a NULL there does.
struct ReadColumn {
  Column column;
  // Ends the message that null_texts builds, after "...is NULL where the library reads text; ", so
  // it must read as a clause of its own without a final stop.
  const char *if_null;
};

// Drives two checks: require_columns reports an entry that the table lacks, and null_texts reports
// a NULL in an entry it has. Adding a column here therefore makes it mandatory as well as checked
// for NULL.
const ReadColumn kCliColumns[] = {
    {Column::kCommandName, "the row is never found: commands are looked up by name"},
    {Column::kOption, "the row is never found: options are looked up by text ('' for none)"},
    {Column::kMofClass, "the row joins no mof row"},
    {Column::kMofProperty, "the row joins no mof row"},
    {Column::kRequestedAccessMode, "every role is refused the command"},
    {Column::kPrivilegedMode, "the command runs without privilege"},
    {Column::kRemoteDomainExecution, "remote-domain callers are refused the command"},
    {Column::kAnalyticsModeAvailable, "the command is refused on the analytics platform"},
    {Column::kAdType, "the library reads it as N/A"},
    {Column::kVfType, "the library reads it as N/A"},
    {Column::kContextType, "the library reads it as N/A"},
    {Column::kAgAvailable, "the library reads it as not available in access-gateway mode"},
    {Column::kHelp, "the help listing hands its callers a null text"},
    {Column::kHidden, "the library reads it as not hidden"},
    {Column::kFunctionalArea, "the command belongs to no functional area"},
    {Column::kStandbyAvailable, "the help listing hands its callers a null text"},
    {Column::kPlatformType, "the help listing hands its callers a null text"},
    {Column::kVersion, "the help listing hands its callers a null text"},
};

// Same double use as kCliColumns, for the snmp table: a missing column is a layout finding and a
// NULL cell a null-text finding.
const ReadColumn kSnmpColumns[] = {
    {Column::kFamily, "the row is never found"},           {Column::kNominator, "the row is never found"},
    {Column::kMofClass, "the row joins no mof row"},       {Column::kMofProperty, "the row joins no mof row"},
    {Column::kContextType, "the library reads it as N/A"}, {Column::kAdType, "the library reads it as N/A"},
    {Column::kAdWriteType, "the library reads it as N/A"},
};

// The key columns of mof and udrole.
const ReadColumn kKeyColumns[] = {{Column::kClass, "the row is never found"},
                                  {Column::kProperty, "the row is never found"}};

// Shared ending for NULL access cells. It is the same for the role columns of mof and of udrole,
// so it stands apart from the per-column texts above.
const char *kCellNull = "the role is refused, and the listings that read this row fail";

// The sizes are compared first, so a mere prefix does not match. The explicit length also matters
// because a string_view need not end in a NUL byte.
bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Trims white space at both ends and lowers the letters, leaving blanks inside the text alone: "
// Om " becomes "om". The casts to unsigned char are needed because the ctype functions are
// undefined for negative char values.
std::string normalized(std::string_view text) {
  std::size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  std::string out;
  for (std::size_t i = b; i < e; ++i)
    out += static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
  return out;
}

// " (did you mean "X"?)" when the text equals a name of the list but for letter case and blanks.
std::string hint(std::string_view text, std::span<const char *const> list) {
  // Both sides are normalized, so the list may itself hold mixed case. The first match wins and is
  // shown in the list's spelling; with no match the result is empty, and callers can append it
  // unconditionally.
  std::string key = normalized(text);
  for (const char *name : list)
    if (normalized(name) == key) return std::string(" (did you mean ") + quote(name) + "?)";
  return "";
}

// Accepts only the spelling a 32-bit unsigned number has when printed: "0" and "4294967295" pass,
// while "", "007", " 7" and "4294967296" fail. family_order relies on this before object_rows
// converts the text with stoul.
bool is_decimal_u32(const std::string &text) {
  // The limit of ten digits keeps std::stoull below from overflowing and throwing, since any
  // ten-digit number fits 64 bits. Only the final comparison then has to enforce the 32-bit range.
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  if (text.size() > 1 && text[0] == '0') return false;
  return std::stoull(text) <= 0xffffffffULL;
}

// A column of -1 or a row shorter than the header reads as NULL. The NULL is a static object, so
// the returned reference stays valid after the call, and command_split can keep a pointer to it.
const Cell &cell(const Row &row, int col) {
  static const Cell kNone;
  return (col >= 0 && static_cast<std::size_t>(col) < row.cells.size()) ? row.cells[col] : kNone;
}

// Declared ahead because the class below takes it by reference in family_row_use, while its
// definition stands next to the code that fills it.
struct ObjectUse;

// Loads the four tables once, runs the checks over them and gathers what they report. It keeps
// references to both database files and to the groups, which must outlive it. The checks keep
// pointers into the loaded rows, so the tables must not change after loading.
class Linter {
 public:
  Linter(const DatabaseFile &sdb, const DatabaseFile &ddb, const Groups &groups)
      : sdb_(sdb), ddb_(ddb), groups_(groups) {}

  std::vector<Finding> run();

 private:
  // The returned reference lets a caller fill in further fields, but it points into findings_, and
  // the next add may move the vector's storage. Finish with one finding before adding another.
  Finding &add(LintKind kind, const char *database, const std::string &table, std::string message) {
    Finding f;
    f.kind = kind;
    f.database = database;
    f.table = table;
    f.message = std::move(message);
    findings_.push_back(std::move(f));
    return findings_.back();
  }
  // Sets rowids to this single row. A caller whose finding speaks for several rows overwrites
  // rowids afterwards, while rowid keeps the row the finding is sorted under.
  Finding &add_row(LintKind kind, const char *database, const TableData &t, const Row &row,
                   std::string message) {
    Finding &f = add(kind, database, t.name, std::move(message));
    f.rowid = row.rowid;
    f.rowids = {row.rowid};
    return f;
  }
  // col must be a real index into t.columns, since it is used there unchecked; callers test for a
  // negative column first. has_value tells a finding about a NULL cell from one that concerns no
  // cell, as value alone could not.
  Finding &add_cell(LintKind kind, const char *database, const TableData &t, const Row &row, int col,
                    std::string message) {
    Finding &f = add_row(kind, database, t, row, std::move(message));
    f.column = t.columns[col];
    f.has_value = true;
    f.value = cell(row, col);
    return f;
  }

  bool load(const DatabaseFile &db, const char *database, const char *table, TableData *out,
            const char *if_missing);
  void require_columns(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n);
  void null_texts(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n);
  void cell_nulls(const char *database, const TableData &t, int first_role);
  void rule_names(const char *database, const TableData &t, Column column, std::span<const char *const> list,
                  const char *what, LintKind kind);
  void access_cells(const char *database, const TableData &t, int first_role, bool udrole);
  void lint_cli();
  void lint_mof();
  void lint_snmp();
  void lint_udrole();
  void role_table(const char *database, const TableData &t, int first_role, bool udrole);
  void requested_modes();
  void options_without_base();
  void command_split();
  void rowid_gaps();
  void no_mof_rows(const TableData &t);
  void mof_role_groups();
  void udrole_role_groups();
  void areas();
  void snmp_order();
  void family_order(const std::string &family, const std::vector<const Row *> &rows, int nom,
                    const std::string &declared);
  void family_row_use(const std::string &family, const Row &family_row, int nom, const std::string &declared,
                      const ObjectUse &use);
  bool object_rows(const std::string &family, const std::string &nominator, std::vector<int64_t> *out);
  void missing_indexes();
  void duplicates(const char *database, const TableData &t, Column a, Column b, const char *what_a,
                  const char *what_b);
  void command_names();
  void flags();
  void udrole_rows(const TableData &t, const char *consequence);
  void key_blanks(const char *database, const TableData &t, std::initializer_list<Column> keys);
  void read_only_elevation(const TableData &t, int first_role, Column cls, Column prop, bool udrole);

  const DatabaseFile &sdb_, &ddb_;
  const Groups &groups_;
  // Filled by load at the start of run, one table per flag below. A table whose flag stays false
  // gets no checks of its own, and the checks that join two tables need both flags.
  TableData cli_, mof_, snmp_, udrole_;
  bool have_cli_ = false, have_mof_ = false, have_snmp_ = false, have_udrole_ = false;
  std::vector<Finding> findings_;
};

// Returns false after adding a single layout finding, so the caller only has to remember the flag.
// if_missing describes what fails in the library when the table does not exist; an unreadable
// table gets the loader's error text instead.
bool Linter::load(const DatabaseFile &db, const char *database, const char *table, TableData *out,
                  const char *if_missing) {
  if (!db.has_table(table)) {
    add(LintKind::kLayout, database, table,
        std::string("the ") + database + " database has no table " + table + ": " + if_missing);
    return false;
  }
  std::string error;
  if (!db.load(table, out, &error)) {
    add(LintKind::kLayout, database, table, std::string("table ") + table + " cannot be read: " + error);
    return false;
  }
  return true;
}

// Reports each absent column once. The later checks look the same columns up again and silently
// skip those that are missing, because the report has been made here.
void Linter::require_columns(const char *database, const TableData &t, const ReadColumn *cols,
                             std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (t.column(cname(cols[i].column)) < 0)
      add(LintKind::kLayout, database, t.name,
          t.name + " has no column " + cname(cols[i].column) + ": the statements that read it fail")
          .column = cname(cols[i].column);
}

// One finding per NULL cell in the listed columns. Only NULL counts: an empty string is a value,
// and for the option column it is the normal way to say that there is no option.
void Linter::null_texts(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    int at = t.column(cname(cols[i].column));
    // A missing column has no cells to test. It is already a layout finding, from require_columns
    // for cli and snmp and from the leading-column check for mof and udrole.
    if (at < 0) continue;
    for (const Row &row : t.rows)
      if (!cell(row, at))
        add_cell(LintKind::kNullText, database, t, row, at,
                 t.columns[at] + " is NULL where the library reads text; " + cols[i].if_null);
  }
}

// Takes each column from first_role to the end as a role column, whatever its name: from index 2
// in mof and from index 4 in udrole.
void Linter::cell_nulls(const char *database, const TableData &t, int first_role) {
  for (std::size_t col = first_role; col < t.columns.size(); ++col)
    for (const Row &row : t.rows)
      if (!cell(row, static_cast<int>(col)))
        add_cell(LintKind::kNullText, database, t, row, static_cast<int>(col),
                 t.columns[col] + " is NULL where the library reads an access cell; " + kCellNull);
}

// Reports a text that is none of the names in the list. The finding is filed under the kind the
// caller passes, so one routine serves admin-domain, logical-switch and execution-context rules in
// both cli and snmp.
void Linter::rule_names(const char *database, const TableData &t, Column column,
                        std::span<const char *const> list, const char *what, LintKind kind) {
  int col = t.column(cname(column));
  if (col < 0) return;
  for (const Row &row : t.rows) {
    const Cell &v = cell(row, col);
    if (!v) continue;  // a NULL is reported as such
    bool known = false;
    // The comparison is exact, so a name in the wrong letter case or with a blank at its end
    // counts as unknown. Such near misses are the ones that hint can then turn into a suggestion.
    for (const char *name : list) known = known || *v == name;
    if (known) continue;
    std::string message = t.columns[col] +
                          (v->empty() ? std::string(" is empty")
                                      : " " + quote(*v) + " is not " + what + " name" + hint(*v, list)) +
                          "; the library reads it as N/A";
    // An empty text has the same effect as "N/A", but it may be an oversight, so it is reported
    // together with the explicit spelling.
    if (v->empty()) message += " (write \"N/A\" if that is meant)";
    add_cell(kind, database, t, row, col, message);
  }
}

// One of the access modes "N", "O", "M", "OM".
bool is_cell_mode(const std::string &text) {
  for (const char *mode : schema::kCellModes)
    if (text == mode) return true;
  return false;
}

// What an access cell grants under the substring test: "no access", or the requested modes it contains.
std::string grants(const std::string &cell_text) {
  // Example: the cell "MO" contains "O" and "M" but not "OM", so the result is: only "O" and "M".
  // A cell "x" contains none of the modes and gives "no access".
  std::vector<std::string> modes;
  for (const char *mode : std::span(schema::kCellModes).subspan(1))  // every mode but "N"
    if (schema::cell_grants(cell_text.c_str(), mode)) modes.push_back(quote(mode));
  if (modes.empty()) return "no access";
  std::string out = "only " + modes[0];
  // The last mode is joined with "and", the ones between with commas, so three modes read as: only
  // "O", "M" and "OM".
  for (std::size_t i = 1; i < modes.size(); ++i) out += (i + 1 == modes.size() ? " and " : ", ") + modes[i];
  return out;
}

// Reports cells outside the fixed set of modes and states both readings of them: what the
// substring test grants and what the listings show. The two can differ, as with "MO", which grants
// "O" and "M" but is listed as N.
void Linter::access_cells(const char *database, const TableData &t, int first_role, bool udrole) {
  static const char *const kModeList[] = {schema::kCellModes[0], schema::kCellModes[1], schema::kCellModes[2],
                                          schema::kCellModes[3], schema::kNoEntry};
  for (std::size_t col = first_role; col < t.columns.size(); ++col) {
    for (const Row &row : t.rows) {
      const Cell &v = cell(row, static_cast<int>(col));
      // NULL cells belong to cell_nulls and empty ones are passed over. The no-entry mark is
      // accepted only in udrole; the same text in a mof cell is reported.
      if (!v || v->empty() || is_cell_mode(*v) || (udrole && *v == schema::kNoEntry)) continue;
      add_cell(LintKind::kAccessCell, database, t, row, static_cast<int>(col),
               t.columns[col] + " cell " + quote(*v) + " is not one of \"N\", \"O\", \"M\", \"OM\"" +
                   (udrole ? " or \"I\"" : "") + hint(*v, kModeList) + "; checks grant it " + grants(*v) +
                   ", and the listings read it as N");
    }
  }
}

// Checks the mode that a command asks for, the other side of the comparison from access_cells.
// NULL is left to null_texts, which names its effect for this column.
void Linter::requested_modes() {
  int col = cli_.column(cname(Column::kRequestedAccessMode));
  if (col < 0) return;
  for (const Row &row : cli_.rows) {
    const Cell &v = cell(row, col);
    if (!v || v->empty() || is_cell_mode(*v)) continue;
    // Only the first character decides for "N", so "None" reads as "N". Other texts are searched
    // for whole inside the role's cell: a request "MO" is refused even by a cell "OM", which does
    // not contain those letters in that order.
    std::string effect = (*v)[0] == 'N' ? "the library reads it as \"N\": no role may run the command"
                                        : "only a cell that contains the text " + quote(*v) + " grants it";
    add_cell(LintKind::kAccessCell, kStatic, cli_, row, col,
             std::string(cname(Column::kRequestedAccessMode)) + " " + quote(*v) +
                 " is not \"O\", \"M\" or \"OM\" (or \"N\" for a command no " + "role may run)" +
                 hint(*v, schema::kCellModes) + "; " + effect);
  }
}

// Finds commands that have option rows but no row with an empty option. With rows (a, "-x"), (b,
// "") and (b, "-y"), only a is reported, at its first row and listing all of its ROWIDs.
void Linter::options_without_base() {
  int name = cli_.column(cname(Column::kCommandName)), opt = cli_.column(cname(Column::kOption));
  if (name < 0 || opt < 0) return;
  std::map<std::string, std::vector<const Row *>> rows;
  std::set<std::string> with_base;
  // Keeps commands in the order they first appear. The map alone would give them alphabetically.
  std::vector<std::string> order;
  for (const Row &row : cli_.rows) {
    const Cell &n = cell(row, name), &o = cell(row, opt);
    // A row with a NULL name or option cannot be found by any lookup, so it counts neither as an
    // option row nor as the base row.
    if (!n || !o) continue;
    if (!rows.count(*n)) order.push_back(*n);
    rows[*n].push_back(&row);
    // One empty option anywhere among the command's rows is enough; it does not have to come
    // first.
    if (o->empty()) with_base.insert(*n);
  }
  for (const std::string &command : order) {
    if (with_base.count(command)) continue;
    std::vector<int64_t> ids;
    for (const Row *r : rows[command]) ids.push_back(r->rowid);
    Finding &f = add_row(LintKind::kOptionWithoutBase, kStatic, cli_, *rows[command].front(),
                         "command " + quote(command) + " has rows only for options (" + rowids_phrase(ids) +
                             "): it has no row without option (" + cname(Column::kOption) +
                             " ''), so checks of the command without option find nothing");
    f.rowids = ids;
  }
}

// Finds commands whose rows are interrupted by rows of another command. For ROWIDs 1 a, 2 a, 3 b,
// 4 a, command a is reported at ROWID 4 with the rows "1-2, 4" and a first block that ends at
// ROWID 2. It needs the rows in ascending ROWID order.
void Linter::command_split() {
  int name = cli_.column(cname(Column::kCommandName));
  if (name < 0 || !cli_.has_rowid) return;
  struct Seen {
    std::vector<int64_t> rowids;
    // ROWID at which the command comes back after an interruption. 0 means that it has not been
    // interrupted so far.
    int64_t first_split = 0;
    int64_t block_end = 0;  // last ROWID of the first block
  };
  std::map<std::string, Seen> seen;
  std::vector<std::string> order;
  // Name cell of the row just before, which may be NULL. A row with a NULL name therefore also
  // breaks a block: a, NULL, a counts as split.
  const Cell *previous = nullptr;
  for (const Row &row : cli_.rows) {
    const Cell &n = cell(row, name);
    if (n) {
      auto it = seen.find(*n);
      if (it == seen.end()) {
        order.push_back(*n);
        it = seen.emplace(*n, Seen{}).first;
      } else if (!(previous && *previous && **previous == *n) && it->second.first_split == 0) {
        // Reached when the name was seen earlier but not in the row directly before. The test for
        // 0 keeps the first interruption; later ones only add their ROWIDs to the list.
        it->second.first_split = row.rowid;
      }
      // Moves along with the first block and freezes once a split is recorded. It must follow the
      // assignment above, or the row that starts the second block would be taken for the end of
      // the first.
      if (it->second.first_split == 0) it->second.block_end = row.rowid;
      it->second.rowids.push_back(row.rowid);
    }
    // n refers to a cell stored in cli_.rows or to the static NULL of cell(), so the pointer stays
    // valid when the loop goes on to the next row. It is set for NULL names too.
    previous = &n;
  }
  for (const std::string &command : order) {
    const Seen &s = seen[command];
    if (s.first_split == 0) continue;
    Finding &f =
        add(LintKind::kCommandSplit, kStatic, cli_.name,
            "rows of command " + quote(command) + " do not stand together (ROWIDs " + rowid_list(s.rowids) +
                "): the help listing passes a command by skipping as many ROWIDs as it has later rows, so " +
                "after ROWID " + std::to_string(s.block_end) + " it shows or skips the wrong rows");
    // Sorted under the first stray row, while rowids lists all rows of the command.
    f.rowid = s.first_split;
    f.rowids = s.rowids;
  }
}

// Checks the assumptions the listings make about ROWIDs. For cli they must run from 1 without
// holes; for mof only the presence of ROWID 1 matters, so holes elsewhere in mof are not reported.
void Linter::rowid_gaps() {
  if (have_cli_ && cli_.has_rowid) {
    // Rows below 1 get one common finding, since they share one effect. The gap search further
    // down then skips them.
    std::vector<int64_t> below;
    for (const Row &row : cli_.rows)
      if (row.rowid < 1) below.push_back(row.rowid);
    if (!below.empty()) {
      Finding &f = add(LintKind::kRowidGap, kStatic, cli_.name,
                       rowids_phrase(below) + (below.size() == 1 ? " is" : " are") +
                           " below 1: the help listing starts at ROWID 1 and never reaches " +
                           (below.size() == 1 ? "it" : "them"));
      f.rowid = below.front();
      f.rowids = below;
    }
    // The ROWID the next row must have. With ROWIDs 1, 2, 5, 6 it is 3 when row 5 arrives, so the
    // message says that ROWIDs 3-4 are missing, that the listing stops after ROWID 2, and that 2
    // rows are never shown.
    int64_t expected = 1;
    std::size_t i = 0;
    for (const Row &row : cli_.rows) {
      // Counted before the skip below, so that i is the position among all rows, including those
      // under 1, and can be set against cli_.rows.size().
      ++i;
      if (row.rowid < 1) continue;
      if (row.rowid > expected) {
        int64_t last = row.rowid - 1;
        std::string missing = expected == last ? "ROWID " + std::to_string(expected) + " is missing"
                                               : "ROWIDs " + std::to_string(expected) + "-" +
                                                     std::to_string(last) + " are missing";
        // When expected is still 1, no row has been accepted yet, and "after ROWID 0" would make
        // no sense.
        std::string stops =
            expected == 1 ? "before its first row" : "after ROWID " + std::to_string(expected - 1);
        // Rows from this one to the end, itself included. In the example with ROWIDs 1, 2, 5, 6,
        // row 5 is the third, so 4 - (3 - 1) = 2.
        std::size_t remaining = cli_.rows.size() - (i - 1);
        add_row(LintKind::kRowidGap, kStatic, cli_, row,
                missing + ": the help listing stops " + stops + " and never shows the " +
                    std::to_string(remaining) + (remaining == 1 ? " row" : " rows") + " from ROWID " +
                    std::to_string(row.rowid) + " on");
      }
      // Counting resumes after the row that was found, so a second hole further on gets its own
      // finding with its own number of rows.
      expected = row.rowid + 1;
    }
  }
  if (have_mof_ && mof_.has_rowid) {
    bool has_first =
        std::any_of(mof_.rows.begin(), mof_.rows.end(), [](const Row &r) { return r.rowid == 1; });
    if (!has_first)
      add(LintKind::kRowidGap, kStatic, mof_.name,
          "mof has no row with ROWID 1: the role listing reads the role columns from that row and fails");
  }
}

// Reports each cli or snmp row whose class and property pair is missing from mof. The pairs are
// compared exactly, so a difference in letter case or a blank counts as missing.
void Linter::no_mof_rows(const TableData &t) {
  int cls = t.column(cname(Column::kMofClass)), prop = t.column(cname(Column::kMofProperty));
  int mcls = mof_.column(cname(Column::kClass)), mprop = mof_.column(cname(Column::kProperty));
  if (cls < 0 || prop < 0 || mcls < 0 || mprop < 0) return;
  std::set<std::pair<std::string, std::string>> keys;
  for (const Row &row : mof_.rows)
    if (cell(row, mcls) && cell(row, mprop)) keys.insert({*cell(row, mcls), *cell(row, mprop)});
  // Tells the two callers apart by address, so t must be the member cli_ itself; a copy of it
  // would get the wording meant for SNMP objects.
  bool is_cli = &t == &cli_;
  for (const Row &row : t.rows) {
    const Cell &c = cell(row, cls), &p = cell(row, prop);
    // A row with NULL in either column is skipped: null_texts already says that it joins no mof
    // row.
    if (!c || !p || keys.count({*c, *p})) continue;
    std::string effect = is_cli
                             ? "built-in roles are refused the command as unknown (-2), and the help listing "
                               "of built-in roles and remote-domain callers ends at this row"
                             : "built-in roles are refused the object as unknown (-2)";
    add_row(LintKind::kNoMofRow, kStatic, t, row,
            "class " + quote(*c) + " property " + quote(*p) + " has no mof row: " + effect);
  }
}

// Matches each role column of mof, from index 2 on, with a group of the same name, letter case
// aside. A column is useless in two ways, reported with different texts: no such group exists, or
// the group's id marks a user-defined role, whose access is not read from mof.
void Linter::mof_role_groups() {
  for (std::size_t col = 2; col < mof_.columns.size(); ++col) {
    const std::string &name = mof_.columns[col];
    std::optional<Group> g = groups_.by_name_nocase(name);
    std::string message;
    if (!g) {
      message = "role column " + quote(name) +
                " has no group of that name: no caller has this role, since a " +
                "built-in role needs a group id";
    } else if (g->gid > RBAC_UDROLE_BASE) {
      message = "role column " + quote(name) + " belongs to group " + quote(g->name) + " with id " +
                std::to_string(g->gid) + ", a user-defined role (above " + std::to_string(RBAC_UDROLE_BASE) +
                "), whose access comes from " + kUdrole + ": " +
                "the permission checks never read this column";
    } else {
      // A group with an id up to and including RBAC_UDROLE_BASE is a built-in role, and its column
      // is really read, so there is nothing to report.
      continue;
    }
    add(LintKind::kMofRoleNoGroup, kStatic, mof_.name, message).column = name;
  }
}

// The largest n of a well-formed Role<n>: six digits.
constexpr long long kMostRoleNumber = 999999;

// Checks each udrole column from index 4 on. A column must first be well formed, and then a group
// must have the id it stands for; the two failures get different messages because the class
// listing treats them differently.
void Linter::udrole_role_groups() {
  for (std::size_t col = 4; col < udrole_.columns.size(); ++col) {
    const std::string &name = udrole_.columns[col];
    // The class listing reads the role id as the library does (role_column_id); the column is
    // well formed when it is the column the library names for that id (RoleColumn), of a role
    // above the base and with at most six digits, letter case aside.
    long long role_id = -1;
    bool has_id = schema::role_column_id(name.c_str(), &role_id);
    // The last test is a round trip: the id read from the name is turned back into a column name
    // and compared. A text that yields an id but is not the spelling the library builds for that
    // id fails here, while a mere difference in letter case passes.
    bool well_formed = has_id && role_id > RBAC_UDROLE_BASE &&
                       role_id - RBAC_UDROLE_BASE <= kMostRoleNumber &&
                       same_nocase(name, schema::RoleColumn(role_id).name());
    std::string message;
    if (!well_formed) {
      // The id is quoted only if the library read one from the name; otherwise role_id is still
      // the placeholder -1.
      message = "column " + quote(name) +
                " is not named Role<n> (n from 1): the checks of user-defined roles " +
                "never read it, and the class listing takes it for " +
                (has_id ? "role id " + std::to_string(role_id) : std::string("no role id"));
    } else {
      // The column is well formed and a group has its id, so some role can read it.
      if (has_id && groups_.by_gid(static_cast<long>(role_id))) continue;
      message =
          "column " + quote(name) + " belongs to role id " + std::to_string(role_id) +
          ", and no group has that id: no user-defined role reads it, and the class listing leaves it out";
    }
    add(LintKind::kUdroleRoleNoGroup, kDynamic, udrole_.name, message).column = name;
  }
}

// Unlike the rule names, area names are compared without regard to letter case, so only other
// differences are reported, such as a blank at the end.
void Linter::areas() {
  int col = cli_.column(cname(Column::kFunctionalArea));
  if (col < 0) return;
  for (const Row &row : cli_.rows) {
    const Cell &v = cell(row, col);
    if (!v) continue;
    bool known = false;
    for (const char *area : names::areas()) known = known || same_nocase(*v, area);
    if (known) continue;
    // An empty area gets its own wording, since there is no text to quote and no name to suggest.
    std::string what = v->empty() ? std::string(cname(Column::kFunctionalArea)) + " is empty"
                                  : std::string(cname(Column::kFunctionalArea)) + " " + quote(*v) +
                                        " is none of the eleven functional areas" + hint(*v, names::areas());
    add_cell(LintKind::kAreaName, kStatic, cli_, row, col,
             what + "; the help listing shows the command only when no area is asked for");
  }
}

// The snmp row the library's lookup of object `nominator` of `family` reads (none: no row), asked
// of the embedded library pointed at the static database being checked.  False when the lookup
// fails (a column it reads is missing: a layout problem, reported as such).
bool Linter::object_rows(const std::string &family, const std::string &nominator, std::vector<int64_t> *out) {
  // The library reads its databases from configured paths, so both are remembered here and put
  // back right after the lookup. Leaving them changed would send later library calls to the file
  // being checked.
  std::string before_static = db::paths::static_db(), before_dynamic = db::paths::dynamic_db();
  // Only the static database matters to this lookup. It is opened by path, so the answer comes
  // from the file itself and not from the rows loaded in snmp_.
  db::embedded::set_databases(sdb_.path().c_str(), nullptr);
  int rc = 0;
  // The call runs under a trace because its return code does not tell which row it used; the trace
  // records the rows read. The conversion of nominator relies on the caller having passed it
  // through is_decimal_u32.
  std::shared_ptr<const KeptTrace> kept = record_trace(
      [&] { rc = rbac_snmp_context_get(family.c_str(), static_cast<unsigned>(std::stoul(nominator))); });
  db::embedded::set_databases(before_static.c_str(), before_dynamic.c_str());
  // Checked after the paths have been restored, so a failed lookup leaves the library pointed
  // where it was. out stays untouched.
  if (rc < 0) return false;
  // Only steps on the snmp table that carry a ROWID count. They are kept in the order they were
  // read, and family_order looks at the first.
  for (const trace::Record &r : kept->records)
    if (const auto *row = std::get_if<trace::RowStep>(&r);
        row != nullptr && row->table == trace::Table::kSnmp && row->has_rowid)
      out->push_back(row->rowid);
  return true;
}

// "object 3 uses" or "objects 3, 4 use".
std::string objects_use(const std::vector<std::string> &list) {
  std::string out;
  for (const std::string &s : list) out += (out.empty() ? "" : ", ") + s;
  return (list.size() == 1 ? "object " : "objects ") + out + (list.size() == 1 ? " uses" : " use");
}

// Which row the lookup of each single object's nominator reads, for one family's rows: the
// objects that reach the family row, those that reach their own, and the ROWIDs of both kinds.
struct ObjectUse {
  // ROWIDs of the single-object rows behind both lists below. The family row's own ROWID is not
  // among them; family_row_use adds it.
  std::vector<int64_t> rowids;
  std::vector<std::string> to_family, to_own;
};

// Asks the library which row each object number of the family really gets, instead of predicting
// it, because the comparison depends on the declared type of the nominator column. All rows passed
// in must have a nominator that is not NULL.
void Linter::family_order(const std::string &family, const std::vector<const Row *> &rows, int nom,
                          const std::string &declared) {
  const Row *family_row = nullptr;
  ObjectUse use;
  for (const Row *r : rows)
    if (cell(*r, nom)->empty() && family_row == nullptr) family_row = r;
  // Each object ends in one of four ways: the family row answers, its own row answers, nothing
  // answers, or a different row does. The first two are collected for one finding about the
  // family, the third is reported at once, and the last is left to duplicates.
  for (const Row *r : rows) {
    const std::string &n = *cell(*r, nom);
    if (n.empty()) continue;
    // The library asks by number, so a text such as "007" or " 7" names no object. Stopping here
    // also keeps texts that stoul cannot convert away from object_rows.
    if (!is_decimal_u32(n)) {
      add_cell(LintKind::kSnmpOrder, kStatic, snmp_, *r, nom,
               std::string(cname(Column::kNominator)) + " " + quote(n) +
                   " is not an object number as the library writes them (decimal, no " +
                   "leading zeros or blanks): no object reaches this row");
      continue;
    }
    std::vector<int64_t> got;
    if (!object_rows(family, n, &got)) continue;
    // The family row is tested first. When it answers, the object's own row is shadowed, even
    // though that row exists.
    if (family_row && !got.empty() && got[0] == family_row->rowid) {
      use.to_family.push_back(n);
      use.rowids.push_back(r->rowid);
    } else if (!got.empty() && got[0] == r->rowid) {
      use.to_own.push_back(n);
      use.rowids.push_back(r->rowid);
    } else if (got.empty()) {
      add_cell(LintKind::kSnmpOrder, kStatic, snmp_, *r, nom,
               "the lookup of object " + n + " of family " + quote(family) + " finds no row (" +
                   cname(Column::kNominator) + " has " + declared + "): no object reaches this row");
    }
    // Another row of the same nominator answering is a duplicate, reported as one.
  }
  // There is an ambiguity only if the family has both a row for all objects and at least one row
  // for a single object. With only one kind, the order of the rows cannot matter.
  if (family_row != nullptr && !use.rowids.empty()) family_row_use(family, *family_row, nom, declared, use);
}

void Linter::family_row_use(const std::string &family, const Row &family_row, int nom,
                            const std::string &declared, const ObjectUse &use) {
  // Example: with objects 3 and 4 in to_own and 7 in to_family, the text is "objects 3, 4 use
  // their own rows, object 7 uses the family row, never its own".
  std::string outcome;
  if (!use.to_own.empty())
    outcome += objects_use(use.to_own) + (use.to_own.size() == 1 ? " its own row" : " their own rows");
  if (!use.to_family.empty())
    outcome += std::string(outcome.empty() ? "" : ", ") + objects_use(use.to_family) +
               " the family row, never " + (use.to_family.size() == 1 ? "its own" : "their own");
  // The list for the finding also includes the family row. It is sorted because that row may stand
  // before or after the others.
  std::vector<int64_t> all = use.rowids;
  all.push_back(family_row.rowid);
  std::sort(all.begin(), all.end());
  std::string nominator = cname(Column::kNominator);
  Finding &f =
      add_cell(LintKind::kSnmpOrder, kStatic, snmp_, family_row, nom,
               "family " + quote(family) + " has a row for every object (empty " + nominator + ", ROWID " +
                   std::to_string(family_row.rowid) + ") and " +
                   (use.rowids.size() == 1 ? "a row for a single object (" : "rows for single objects (") +
                   rowids_phrase(use.rowids) + "): which one an object uses depends on the declared " +
                   "type of " + nominator + "; with " + declared + " here, " + outcome);
  f.rowids = all;
}

// Groups the snmp rows by family and hands each group to family_order. Without ROWIDs the check
// cannot run, since ROWIDs are how a row that was read is recognized.
void Linter::snmp_order() {
  int fam = snmp_.column(cname(Column::kFamily)), nom = snmp_.column(cname(Column::kNominator));
  if (fam < 0 || nom < 0 || !snmp_.has_rowid) return;
  // Quoted in the messages because the declared type decides how SQLite compares the stored
  // nominator with the number asked for, and so which row answers.
  std::string declared =
      snmp_.types[nom].empty() ? "no declared type" : "declared type " + quote(snmp_.types[nom]);
  std::map<std::string, std::vector<const Row *>> families;
  std::vector<std::string> order;
  for (const Row &row : snmp_.rows) {
    const Cell &f = cell(row, fam);
    // Dropping NULL nominators here is what lets family_order dereference the cell without a test.
    if (!f || !cell(row, nom)) continue;
    if (!families.count(*f)) order.push_back(*f);
    families[*f].push_back(&row);
  }
  for (const std::string &family : order) family_order(family, families[family], nom, declared);
}

// The index a lookup of `table` by `a` and `b` wants: "CREATE INDEX cli_command_option ON cli
// (Command_Name, Option);", named by the table and each column's first word in lower case.
std::string index_text(Table table, Column a, Column b) {
  std::string name = trace::table_name(table);
  for (Column c : {a, b}) {
    std::string column = normalized(cname(c));
    // A column name without an underscore is kept whole: find returns npos, and substr then runs
    // to the end.
    name += "_" + column.substr(0, column.find('_'));
  }
  return "CREATE INDEX " + name + " ON " + trace::table_name(table) + " (" + cname(a) + ", " + cname(b) +
         ");";
}

// What a query plan's line says the statement does to `table` where an index would serve: " read
// the whole cli table" for a scan, " index the whole cli table anew each time" for an automatic
// index; nothing for a line about another table or a search by index.
std::optional<std::string> without_index(const std::string &detail, const char *table) {
  // "SCAN cli", "SCAN TABLE cli" (older SQLite), "SEARCH mof USING AUTOMATIC ... INDEX".
  std::size_t sp = detail.find(' ');
  // Example: "SEARCH mof USING AUTOMATIC COVERING INDEX" has the verb SEARCH, and the first word
  // of the rest is mof. With AUTOMATIC in the line it is reported for mof and ignored for other
  // tables.
  std::string verb = detail.substr(0, sp);
  std::string rest = sp == std::string::npos ? "" : detail.substr(sp + 1);
  // Drops the extra word in the older form, so that the first word of rest is the table name in
  // both.
  if (rest.compare(0, 6, "TABLE ") == 0) rest = rest.substr(6);
  if (!same_nocase(rest.substr(0, rest.find(' ')), table)) return std::nullopt;
  // A search that uses a stored index is what the lookup wants. An automatic index is not, since
  // SQLite builds it for the one statement and throws it away afterwards.
  if (verb != "SCAN" && detail.find("AUTOMATIC") == std::string::npos) return std::nullopt;
  return verb == "SCAN" ? std::string(" read the whole ") + table + " table"
                        : std::string(" index the whole ") + table + " table anew each time";
}

// A statement that reads a role's column, with the column in place of its %s.
std::string with_column(const char *text, const std::string &column) {
  // The column goes in as a double-quoted SQL identifier, so names with blanks or reserved words
  // still parse. The buffer comes from SQLite's allocator and has to go back through sqlite3_free;
  // if the allocation fails, the result is an empty string.
  char *sql = sqlite3_mprintf(text, ("\"" + column + "\"").c_str());
  std::string out = sql != nullptr ? sql : "";
  sqlite3_free(sql);
  return out;
}

// Asks SQLite for the plan of each statement the library runs, and reports a table that the plan
// scans whole or indexes on the fly. Working from plans means that any index which serves the
// lookup is accepted, whatever its name.
void Linter::missing_indexes() {
  struct Want {
    const DatabaseFile *db;
    const char *database;
    const char *table;
    // Whether the tables the statement needs were loaded. The join for built-in roles reads cli as
    // well as mof, so it asks for both flags.
    bool present;
    std::string sql;
    const char *purpose;
    std::string index;
  };
  // The statements need the name of some role column to be complete. The first role column of mof
  // is taken if there is one, and the library's root column otherwise.
  std::string role = cname(Column::kRoot);
  if (have_mof_ && mof_.columns.size() > 2) role = mof_.columns[2];
  // A role's column where udrole has one, else any column it has: the plan is the lookup's either way.
  std::string udrole_column = udrole_.columns.size() > 4 ? udrole_.columns[4]
                              : udrole_.columns.empty()  ? std::string(cname(Column::kClass))
                                                         : udrole_.columns[0];
  std::string by_command = index_text(Table::kCli, Column::kCommandName, Column::kOption);
  std::string by_class = index_text(Table::kMof, Column::kClass, Column::kProperty);
  // The library's own statements, their values left unbound: their plans are what the checks meet.
  const Want wants[] = {
      {&sdb_, kStatic, kCli, have_cli_, context::kContextOption, "lookups of one command and option",
       by_command},
      {&sdb_, kStatic, kCli, have_cli_, authz::kClassAny, "lookups of all rows of one command", by_command},
      {&sdb_, kStatic, kMof, have_mof_ && have_cli_, with_column(authz::kJoinNoOption, role),
       "permission checks of built-in roles", by_class},
      {&sdb_, kStatic, kMof, have_mof_, introspect::kMofClass, "lookups of one class", by_class},
      {&sdb_, kStatic, kSnmp, have_snmp_, snmp::kObjectLookup, "lookups of one SNMP object",
       index_text(Table::kSnmp, Column::kFamily, Column::kNominator)},
      {&ddb_, kDynamic, kUdrole, have_udrole_, with_column(authz::kUdroleLookup, udrole_column),
       "lookups of user-defined roles' cells", index_text(Table::kUdrole, Column::kClass, Column::kProperty)},
  };
  // Tables already reported. The lookups of cli ask for the same index, as do those of mof, so one
  // finding per table says enough; the first statement without an index supplies the purpose and
  // the plan.
  std::set<std::string> reported;
  for (const Want &w : wants) {
    if (!w.present || reported.count(w.table)) continue;
    std::vector<std::string> details;
    if (!w.db->plan(w.sql, &details)) continue;  // a missing column, reported as layout
    for (const std::string &d : details) {
      std::optional<std::string> how = without_index(d, w.table);
      if (!how) continue;
      add(LintKind::kMissingIndex, w.database, w.table,
          std::string(w.purpose) + *how + " (query plan: " + quote(d) +
              "); the library's statements want an " + "index: " + w.index);
      reported.insert(w.table);
      // The first offending line is enough; further lines of the same plan would only repeat the
      // advice.
      break;
    }
  }
}

// Groups rows by the pair of columns a and b and reports each pair held by more than one row.
// what_a and what_b name the two columns in the message, as in: command "x" option "" has 2 rows.
void Linter::duplicates(const char *database, const TableData &t, Column a, Column b, const char *what_a,
                        const char *what_b) {
  int ca = t.column(cname(a)), cb = t.column(cname(b));
  if (ca < 0 || cb < 0) return;
  std::map<std::pair<std::string, std::string>, std::vector<const Row *>> keys;
  std::vector<std::pair<std::string, std::string>> order;
  for (const Row &row : t.rows) {
    const Cell &va = cell(row, ca), &vb = cell(row, cb);
    // Rows with a NULL in the key are left out, as they do not match each other in an SQL
    // comparison; null_texts reports them.
    if (!va || !vb) continue;
    auto key = std::make_pair(*va, *vb);
    if (!keys.count(key)) order.push_back(key);
    keys[key].push_back(&row);
  }
  for (const auto &key : order) {
    const auto &rows = keys[key];
    if (rows.size() < 2) continue;
    std::vector<int64_t> ids;
    for (const Row *r : rows) ids.push_back(r->rowid);
    // Placed at the second row, the first one that repeats the key. The check above guarantees
    // that rows[1] exists.
    Finding &f =
        add_row(LintKind::kDuplicateRow, database, t, *rows[1],
                std::string(what_a) + " " + quote(key.first) + " " + what_b + " " + quote(key.second) +
                    " has " + std::to_string(rows.size()) + " rows (ROWIDs " + rowid_list(ids) +
                    "): where several rows match, some lookups use the first and others the last");
    f.rowids = ids;
  }
}

// Reports names that no check can ask for, because the checks look commands up by lower-case base
// name. Each distinct name gives one finding, at its first row, with the ROWIDs of all its rows.
void Linter::command_names() {
  int col = cli_.column(cname(Column::kCommandName));
  if (col < 0) return;
  std::map<std::string, std::vector<const Row *>> names;
  std::vector<std::string> order;
  for (const Row &row : cli_.rows) {
    const Cell &v = cell(row, col);
    if (!v) continue;
    if (!names.count(*v)) order.push_back(*v);
    names[*v].push_back(&row);
  }
  for (const std::string &name : order) {
    std::string why;
    // Only the first reason that applies is given: "/Bin/x" is reported for its slash and not also
    // for its capital letter. An empty why means that the name can be found.
    if (name.empty())
      why = "is empty";
    else if (name.find('/') != std::string::npos)
      why = "holds a \"/\"; the checks look commands up by their base name";
    else if (std::any_of(name.begin(), name.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
      why = "holds upper-case letters; the checks look commands up by their lower-case name";
    if (why.empty()) continue;
    std::vector<int64_t> ids;
    for (const Row *r : names[name]) ids.push_back(r->rowid);
    Finding &f = add_cell(LintKind::kCommandName, kStatic, cli_, *names[name].front(), col,
                          std::string(cname(Column::kCommandName)) + " " + quote(name) + " " + why +
                              ", so no check finds its rows (" + rowids_phrase(ids) + ")");
    f.rowids = ids;
  }
}

// Covers cli columns of which the library looks at little more than the first character. It
// reports a lower-case letter where the upper-case one is tested, and texts that two parts of the
// library read differently.
void Linter::flags() {
  struct YesFlag {
    Column column;
    char letter;  // the upper-case first character the library tests for
    const char *meaning;
  };
  // letter must be upper case, because the test below lowers it to find the near miss. meaning is
  // what the library takes the cell for when the first character does not match.
  static const YesFlag kFlags[] = {
      {Column::kHidden, 'Y', "not hidden"},
      {Column::kAgAvailable, 'Y', "not available in access-gateway mode"},
      {Column::kAnalyticsModeAvailable, 'A', "not available on the analytics platform"},
  };
  for (const YesFlag &flag : kFlags) {
    int col = cli_.column(cname(flag.column));
    if (col < 0) continue;
    for (const Row &row : cli_.rows) {
      const Cell &v = cell(row, col);
      // Only the lower-case twin is reported: "yes" in a column tested for "Y" is a likely slip,
      // while "No" or "x" passes without a finding.
      if (!v || v->empty() || (*v)[0] != std::tolower(flag.letter)) continue;
      add_cell(LintKind::kFlagValue, kStatic, cli_, row, col,
               std::string(cname(flag.column)) + " " + quote(*v) + " begins with a lower-case \"" +
                   static_cast<char>(std::tolower(flag.letter)) +
                   "\"; the library tests the first character " + "for \"" + flag.letter +
                   "\" and reads it as " + flag.meaning);
    }
  }
  int priv = cli_.column(cname(Column::kPrivilegedMode));
  for (const Row &row : cli_.rows) {
    if (priv < 0) break;
    const Cell &v = cell(row, priv);
    // Built-in and user-defined roles elevate unless the text is empty or begins with "N"; remote-domain
    // callers and the help listing elevate only when it begins with "Y".
    if (!v || v->empty() || (*v)[0] == 'N' || (*v)[0] == 'Y') continue;
    // Example: "true" gets here. It is not empty and does not begin with "N", so roles run the
    // command elevated; it does not begin with "Y", so remote-domain callers do not.
    add_cell(
        LintKind::kFlagValue, kStatic, cli_, row, priv,
        std::string(cname(Column::kPrivilegedMode)) + " " + quote(*v) +
            " is read two ways: built-in and user-defined roles run the " +
            "command with privilege (it is neither empty nor begins with \"N\"), remote-domain callers and " +
            "the help listing do not (it does not begin with \"Y\")");
  }
  int remote = cli_.column(cname(Column::kRemoteDomainExecution));
  for (const Row &row : cli_.rows) {
    if (remote < 0) break;
    const Cell &v = cell(row, remote);
    // A text that begins with "A" is accepted by the check and also holds the "A" the listing
    // looks for, so both agree. NULL is left to null_texts.
    if (!v || v->empty() || (*v)[0] == 'A') continue;
    if ((*v)[0] == 'a') {
      add_cell(LintKind::kFlagValue, kStatic, cli_, row, remote,
               std::string(cname(Column::kRemoteDomainExecution)) + " " + quote(*v) +
                   " begins with a lower-case \"a\"; the library tests the " +
                   "first character for \"A\" and refuses remote-domain callers");
    } else if (v->find('A') != std::string::npos) {
      // Example: "NA" does not begin with "A" but holds one, so the command is listed and then
      // refused. A text such as "No", without any capital "A", is refused and not listed, and gets
      // no finding.
      add_cell(
          LintKind::kFlagValue, kStatic, cli_, row, remote,
          std::string(cname(Column::kRemoteDomainExecution)) + " " + quote(*v) +
              " is read two ways: the check refuses remote-domain " +
              "callers (it does not begin with \"A\"), the help listing shows them the command (it holds " +
              "an \"A\")");
    }
  }
}

// Works like no_mof_rows but against udrole, with the opposite effect: a missing pair there opens
// the command or object to user-defined roles. It gives one finding per class and property pair,
// not per row, and the caller supplies the consequence for commands or for objects.
void Linter::udrole_rows(const TableData &t, const char *consequence) {
  int cls = t.column(cname(Column::kMofClass)), prop = t.column(cname(Column::kMofProperty));
  int ucls = udrole_.column(cname(Column::kClass)), uprop = udrole_.column(cname(Column::kProperty));
  // With no role column after the first four there is no user-defined role to speak of, so nothing
  // is reported.
  if (cls < 0 || prop < 0 || ucls < 0 || uprop < 0 || udrole_.columns.size() <= 4) return;
  std::set<std::pair<std::string, std::string>> keys;
  for (const Row &row : udrole_.rows)
    if (cell(row, ucls) && cell(row, uprop)) keys.insert({*cell(row, ucls), *cell(row, uprop)});
  // Several cli or snmp rows can share one missing pair. They are collected here, and order keeps
  // the pairs as they first appeared.
  std::map<std::pair<std::string, std::string>, std::vector<const Row *>> missing;
  std::vector<std::pair<std::string, std::string>> order;
  for (const Row &row : t.rows) {
    const Cell &c = cell(row, cls), &p = cell(row, prop);
    if (!c || !p || keys.count({*c, *p})) continue;
    auto key = std::make_pair(*c, *p);
    if (!missing.count(key)) order.push_back(key);
    missing[key].push_back(&row);
  }
  for (const auto &key : order) {
    std::vector<int64_t> ids;
    for (const Row *r : missing[key]) ids.push_back(r->rowid);
    Finding &f =
        add_row(LintKind::kUdroleNoRow, kStatic, t, *missing[key].front(),
                "class " + quote(key.first) + " property " + quote(key.second) + " has no udrole row (" +
                    rowids_phrase(ids) + (ids.size() == 1 ? " uses" : " use") + " it): " + consequence);
    f.rowids = ids;
  }
}

// Keys with a blank (space or tab) at either end: the library looks keys up by equality, so such
// a row is found by no question that names the key as written elsewhere.
void Linter::key_blanks(const char *database, const TableData &t, std::initializer_list<Column> keys) {
  for (Column key : keys) {
    int col = t.column(cname(key));
    if (col < 0) continue;
    for (const Row &row : t.rows) {
      const Cell &v = cell(row, col);
      if (!v || v->empty()) continue;
      // Looks at both ends separately. A key that is a single blank counts as leading and trailing
      // at once. Other white space, such as a line break, is not looked for.
      bool leading = (*v)[0] == ' ' || (*v)[0] == '\t', trailing = v->back() == ' ' || v->back() == '\t';
      if (!leading && !trailing) continue;
      const char *where = leading && trailing ? "leading and trailing" : leading ? "a leading" : "a trailing";
      add_cell(LintKind::kKeyBlank, database, t, row, col,
               std::string(cname(key)) + " " + quote(*v) + " has " + where + " blank" +
                   (leading && trailing ? "s" : "") +
                   ": the library matches keys exactly, so no question naming it without the blank finds "
                   "this row");
    }
  }
}

// A role that writes nowhere except through elevation, and yet may run commands that the library
// runs with privilege elevation (RBAC_Privileged_Mode neither empty nor beginning with "N"): a
// read-only role, such as an auditor's, that reaches user id 0.  A role writes when its cell
// (mof for built-in roles, udrole for user-defined ones) for a command's class and property grants
// a requested mode holding "M" of a command run without elevation.
void Linter::read_only_elevation(const TableData &t, int first_role, Column cls, Column prop, bool udrole) {
  // Classifies the commands that each role column may run. t is mof or udrole, with cls and prop
  // its key columns; the commands and their modes come from cli in both cases. The option column
  // may be missing, since it only adds to the message.
  int tc = t.column(cname(cls)), tp = t.column(cname(prop));
  int cc = cli_.column(cname(Column::kMofClass)), cp = cli_.column(cname(Column::kMofProperty));
  int mode = cli_.column(cname(Column::kRequestedAccessMode)),
      priv = cli_.column(cname(Column::kPrivilegedMode));
  int name = cli_.column(cname(Column::kCommandName)), opt = cli_.column(cname(Column::kOption));
  if (tc < 0 || tp < 0 || cc < 0 || cp < 0 || mode < 0 || priv < 0 || name < 0) return;
  std::map<std::pair<std::string, std::string>, const Row *> by_key;
  // emplace keeps the first row of a duplicated key and ignores later ones; the repetition itself
  // is reported by duplicates.
  for (const Row &row : t.rows)
    if (cell(row, tc) && cell(row, tp)) by_key.emplace(std::make_pair(*cell(row, tc), *cell(row, tp)), &row);
  const char *write = schema::kCellModes[2];  // "M"
  for (std::size_t col = first_role; col < t.columns.size(); ++col) {
    // Only a column some caller reads: the others are the role-group checks' findings.
    long long role_id = -1;
    // For udrole this repeats the round trip of udrole_role_groups and needs a group with that id.
    // For mof it needs a group of the column's name whose id is not above the user-defined base.
    bool read = udrole ? schema::role_column_id(t.columns[col].c_str(), &role_id) &&
                             role_id > RBAC_UDROLE_BASE &&
                             same_nocase(t.columns[col], schema::RoleColumn(role_id).name()) &&
                             groups_.by_gid(static_cast<long>(role_id))
                       : [&] {
                           std::optional<Group> g = groups_.by_name_nocase(t.columns[col]);
                           return g && g->gid <= RBAC_UDROLE_BASE;
                         }();
    if (!read) continue;
    bool writes = false;
    std::vector<const Row *> elevated;
    for (const Row &row : cli_.rows) {
      const Cell &p = cell(row, priv), &m = cell(row, mode), &c = cell(row, cc), &pr = cell(row, cp);
      if (!p || !m || m->empty() || !c || !pr) continue;
      auto found = by_key.find({*c, *pr});
      // No row in t for this class and property, so there is no cell to judge. The command then
      // counts neither as a write nor as an elevation.
      if (found == by_key.end()) continue;
      const Cell &v = cell(*found->second, static_cast<int>(col));
      // The role may not run the command at all, so it says nothing about what the role can reach.
      if (!v || !schema::cell_grants(v->c_str(), m->c_str())) continue;
      // The elevated case is tested first, so a command that runs with privilege never counts as
      // an ordinary write, even if its requested mode holds "M". One write without elevation is
      // enough to clear the role.
      if (!p->empty() && (*p)[0] != 'N')
        elevated.push_back(&row);
      else if (m->find(write) != std::string::npos)
        writes = true;
    }
    if (writes) continue;
    if (elevated.empty()) continue;
    std::vector<int64_t> ids;
    std::string commands;
    for (const Row *r : elevated) {
      ids.push_back(r->rowid);
      std::string command = cell(*r, name).value_or("");
      const Cell &o = cell(*r, opt);
      if (o && !o->empty()) command += " " + *o;
      // Names the first three commands only; ids has already grown when its size is tested. With
      // five commands the text ends with "and 2 more", while rowids still lists all five.
      if (ids.size() <= 3) commands += (ids.size() > 1 ? ", " : "") + quote(command);
    }
    if (ids.size() > 3) commands += " and " + std::to_string(ids.size() - 3) + " more";
    Finding &f = add_row(LintKind::kReadOnlyElevation, kStatic, cli_, *elevated.front(),
                         std::string(udrole ? "user-defined role column " : "role ") + quote(t.columns[col]) +
                             " may write through no command run without elevation, yet may run " + commands +
                             " (" + rowids_phrase(ids) + ") with privilege elevation to user id 0");
    // Names the role's column in mof or udrole, although the finding's table and rows are those of
    // cli.
    f.column = t.columns[col];
    f.rowids = ids;
  }
}

// Runs the checks that need only cli. The layout comes first so that missing columns are named,
// after which the remaining checks pass over what is not there. Those that need mof or udrole as
// well are called from run.
void Linter::lint_cli() {
  require_columns(kStatic, cli_, kCliColumns, std::size(kCliColumns));
  if (!cli_.has_rowid)
    add(LintKind::kLayout, kStatic, cli_.name,
        std::string(kCli) + " has no ROWID: the help listing reads " + kCli + " by ROWID and fails");
  null_texts(kStatic, cli_, kCliColumns, std::size(kCliColumns));
  rule_names(kStatic, cli_, Column::kAdType, names::ad_rules(), "an admin-domain rule", LintKind::kAdName);
  rule_names(kStatic, cli_, Column::kVfType, names::switch_rules(), "a logical-switch rule",
             LintKind::kSwitchName);
  rule_names(kStatic, cli_, Column::kContextType, names::context_rules(), "an execution-context rule",
             LintKind::kContextName);
  requested_modes();
  options_without_base();
  command_split();
  areas();
  duplicates(kStatic, cli_, Column::kCommandName, Column::kOption, "command", "option");
  command_names();
  flags();
  key_blanks(kStatic, cli_, {Column::kCommandName, Column::kOption, Column::kMofClass, Column::kMofProperty});
}

// Whether `t` begins with the columns `first`, letter case aside.
bool begins_with_columns(const TableData &t, std::initializer_list<Column> first) {
  // The size is tested first so that the loop below can index t.columns without going past the
  // end.
  if (t.columns.size() < first.size()) return false;
  std::size_t i = 0;
  for (Column c : first)
    if (!same_nocase(t.columns[i++], cname(c))) return false;
  return true;
}

// Position matters for this table, since the listings take the third column onwards as roles. Even
// with a wrong beginning the role checks still run, and they too take index 2 onwards as role
// columns.
void Linter::lint_mof() {
  if (mof_.columns.size() < 3 || !begins_with_columns(mof_, {Column::kClass, Column::kProperty}))
    add(LintKind::kLayout, kStatic, mof_.name,
        std::string(kMof) + " must begin with the columns " + cname(Column::kClass) + " and " +
            cname(Column::kProperty) +
            " followed by the role columns: the listings read it so and fail otherwise");
  // Tested apart from the order of the columns, because the root column may stand anywhere among
  // the roles but has to exist.
  if (mof_.column(cname(Column::kRoot)) < 0)
    add(LintKind::kLayout, kStatic, mof_.name,
        std::string(kMof) + " has no column " + cname(Column::kRoot) +
            ": the class listing reads it and fails")
        .column = cname(Column::kRoot);
  role_table(kStatic, mof_, 2, false);
}

void Linter::lint_snmp() {
  require_columns(kStatic, snmp_, kSnmpColumns, std::size(kSnmpColumns));
  null_texts(kStatic, snmp_, kSnmpColumns, std::size(kSnmpColumns));
  rule_names(kStatic, snmp_, Column::kContextType, names::context_rules(), "an execution-context rule",
             LintKind::kContextName);
  rule_names(kStatic, snmp_, Column::kAdType, names::ad_rules(), "an admin-domain rule", LintKind::kAdName);
  rule_names(kStatic, snmp_, Column::kAdWriteType, names::ad_rules(), "an admin-domain rule",
             LintKind::kAdName);
  snmp_order();
  duplicates(kStatic, snmp_, Column::kFamily, Column::kNominator, "family", "nominator");
  // The nominator is not in this list, because family_order already reports one with a blank as
  // not being an object number.
  key_blanks(kStatic, snmp_, {Column::kFamily, Column::kMofClass, Column::kMofProperty});
}

// Four fixed columns come before the roles here, against two in mof, so role_table starts at index
// 4.
void Linter::lint_udrole() {
  if (!begins_with_columns(udrole_,
                           {Column::kClassName, Column::kClass, Column::kProperty, Column::kClassId}))
    add(LintKind::kLayout, kDynamic, udrole_.name,
        std::string(kUdrole) + " must begin with the columns " + cname(Column::kClassName) + ", " +
            cname(Column::kClass) + ", " + cname(Column::kProperty) + " and " + cname(Column::kClassId) +
            " followed by the role columns: the class listing reads it so and fails otherwise");
  role_table(kDynamic, udrole_, 4, true);
  // A separate finding for the table as a whole. The pairs of cli and snmp that lack a udrole row
  // are still listed one by one by udrole_rows.
  if (udrole_.rows.empty())
    add(LintKind::kUdroleEmpty, kDynamic, udrole_.name,
        std::string(kUdrole) + " has no rows: no class and property has a udrole row, so every " +
            "user-defined role may run every command and read and write every object");
}

// What mof and udrole share: the role columns from `first_role` on (their cells and groups), and
// the class and property keys.
void Linter::role_table(const char *database, const TableData &t, int first_role, bool udrole) {
  // A table with fewer columns than the fixed ones has no role columns to look at. The key checks
  // below run all the same, since they find their columns by name.
  if (t.columns.size() >= static_cast<std::size_t>(first_role)) {
    cell_nulls(database, t, first_role);
    access_cells(database, t, first_role, udrole);
    if (udrole)
      udrole_role_groups();
    else
      mof_role_groups();
  }
  null_texts(database, t, kKeyColumns, std::size(kKeyColumns));
  duplicates(database, t, Column::kClass, Column::kProperty, "class", "property");
  key_blanks(database, t, {Column::kClass, Column::kProperty});
}

// The findings in the order they are shown: the static database first, then by table as the
// library's table of tables orders them, then by ROWID (a table's own findings first), then kind.
void sort_findings(std::vector<Finding> &findings) {
  // A table name that the library does not list ranks after all those it does.
  auto table_rank = [](const std::string &t) {
    for (std::size_t i = 0; i < std::size(trace::kTableNames); ++i)
      if (t == trace::kTableNames[i]) return static_cast<int>(i);
    return static_cast<int>(std::size(trace::kTableNames));
  };
  // The sort is stable, so findings equal in database, table, ROWID and kind stay in the order the
  // checks added them, and the output does not change between runs on the same input.
  std::stable_sort(findings.begin(), findings.end(), [&](const Finding &a, const Finding &b) {
    if (a.database != b.database) return a.database == kStatic;
    if (a.table != b.table) return table_rank(a.table) < table_rank(b.table);
    // A finding without a ROWID takes the smallest possible value and so comes before the findings
    // on its table's rows, even those with negative ROWIDs.
    int64_t ra = a.rowid.value_or(INT64_MIN), rb = b.rowid.value_or(INT64_MIN);
    if (ra != rb) return ra < rb;
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
}

// Loads all four tables before any check, because several checks compare two of them. Each step is
// guarded by the flags of the tables it needs, so one missing table silences only the checks that
// depend on it.
std::vector<Finding> Linter::run() {
  have_cli_ = load(sdb_, kStatic, kCli, &cli_, "every command check fails");
  have_mof_ = load(sdb_, kStatic, kMof, &mof_, "every check of a built-in role fails");
  have_snmp_ = load(sdb_, kStatic, kSnmp, &snmp_, "every SNMP check fails");
  have_udrole_ = load(ddb_, kDynamic, kUdrole, &udrole_, "every check of a user-defined role fails");
  if (have_cli_) lint_cli();
  if (have_mof_) lint_mof();
  if (have_snmp_) lint_snmp();
  if (have_udrole_) lint_udrole();
  // Called without a guard, because it covers two tables and tests the flag of each itself.
  // missing_indexes does the same further down.
  rowid_gaps();
  if (have_mof_) {
    if (have_cli_) no_mof_rows(cli_);
    if (have_snmp_) no_mof_rows(snmp_);
  }
  if (have_udrole_) {
    if (have_cli_)
      udrole_rows(cli_, "every user-defined role may run these commands, with privilege elevation");
    if (have_snmp_) udrole_rows(snmp_, "every user-defined role may read and write these objects");
  }
  // The findings point at cli rows by ROWID, so cli must have ROWIDs. The numbers 2 and 4 are the
  // first role columns of mof and udrole, as in lint_mof and lint_udrole.
  if (have_cli_ && cli_.has_rowid && have_mof_)
    read_only_elevation(mof_, 2, Column::kClass, Column::kProperty, false);
  if (have_cli_ && cli_.has_rowid && have_udrole_)
    read_only_elevation(udrole_, 4, Column::kClass, Column::kProperty, true);
  missing_indexes();
  sort_findings(findings_);
  // findings_ is a member, so it would be copied without std::move. It is left moved-from, which
  // makes a Linter good for a single run.
  return std::move(findings_);
}

}  // namespace

std::vector<Finding> lint(const DatabaseFile &static_db, const DatabaseFile &dynamic_db,
                          const Groups &groups) {
  // The Linter lives only for this expression, so the references it keeps never outlast the
  // arguments, and the findings are handed out by value.
  return Linter(static_db, dynamic_db, groups).run();
}

}  // namespace rbac_tool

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

const char *lint_kind_name(LintKind kind) {
  switch (kind) {
    case LintKind::kLayout:
      return "layout";
    case LintKind::kAdName:
      return "ad-name";
    case LintKind::kSwitchName:
      return "switch-name";
    case LintKind::kContextName:
      return "context-name";
    case LintKind::kAccessCell:
      return "access-cell";
    case LintKind::kNullText:
      return "null-text";
    case LintKind::kOptionWithoutBase:
      return "option-without-base";
    case LintKind::kCommandSplit:
      return "command-split";
    case LintKind::kRowidGap:
      return "rowid-gap";
    case LintKind::kNoMofRow:
      return "no-mof-row";
    case LintKind::kMofRoleNoGroup:
      return "mof-role-no-group";
    case LintKind::kUdroleRoleNoGroup:
      return "udrole-role-no-group";
    case LintKind::kAreaName:
      return "area-name";
    case LintKind::kSnmpOrder:
      return "snmp-order";
    case LintKind::kMissingIndex:
      return "missing-index";
    case LintKind::kDuplicateRow:
      return "duplicate-row";
    case LintKind::kCommandName:
      return "command-name";
    case LintKind::kFlagValue:
      return "flag-value";
    case LintKind::kUdroleNoRow:
      return "udrole-no-row";
  }
  return "unknown";
}

std::string rowid_list(const std::vector<int64_t> &rowids) {
  std::string out;
  for (std::size_t i = 0; i < rowids.size();) {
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
  return (rowids.size() == 1 ? "ROWID " : "ROWIDs ") + rowid_list(rowids);
}

constexpr const char *kStatic = "static";
constexpr const char *kDynamic = "dynamic";

// The columns the library's statements read, with what a NULL there does.
struct ReadColumn {
  const char *name;
  const char *if_null;
};

const ReadColumn kCliColumns[] = {
    {"Command_Name", "the row is never found: commands are looked up by name"},
    {"Option", "the row is never found: options are looked up by text ('' for none)"},
    {"MOF_Class", "the row joins no mof row"},
    {"MOF_Property", "the row joins no mof row"},
    {"Requested_Access_Mode", "every role is refused the command"},
    {"RBAC_Privileged_Mode", "the command runs without privilege"},
    {"Remote_Domain_Execution", "remote-domain callers are refused the command"},
    {"Analytics_Mode_Available", "the command is refused on the analytics platform"},
    {"AD_Type", "the library reads it as N/A"},
    {"VF_Type", "the library reads it as N/A"},
    {"CONTEXT_Type", "the library reads it as N/A"},
    {"AG_Available", "the library reads it as not available in access-gateway mode"},
    {"Help", "the help listing hands its callers a null text"},
    {"Hidden", "the library reads it as not hidden"},
    {"Functional_Area", "the command belongs to no functional area"},
    {"Standby_Available", "the help listing hands its callers a null text"},
    {"Platform_Type", "the help listing hands its callers a null text"},
    {"Version", "the help listing hands its callers a null text"},
};

const ReadColumn kSnmpColumns[] = {
    {"Family", "the row is never found"},
    {"Nominator", "the row is never found"},
    {"MOF_Class", "the row joins no mof row"},
    {"MOF_Property", "the row joins no mof row"},
    {"CONTEXT_Type", "the library reads it as N/A"},
    {"AD_Type", "the library reads it as N/A"},
    {"ADWrite_Type", "the library reads it as N/A"},
};

const char *kCellNull = "the role is refused, and the listings that read this row fail";

bool same_nocase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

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
  std::string key = normalized(text);
  for (const char *name : list)
    if (normalized(name) == key) return std::string(" (did you mean ") + quote(name) + "?)";
  return "";
}

bool is_decimal_u32(const std::string &text) {
  if (text.empty() || text.size() > 10) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  if (text.size() > 1 && text[0] == '0') return false;
  return std::stoull(text) <= 0xffffffffULL;
}

const Cell &cell(const Row &row, int col) {
  static const Cell kNone;
  return (col >= 0 && static_cast<std::size_t>(col) < row.cells.size()) ? row.cells[col] : kNone;
}

class Linter {
 public:
  Linter(const Database &sdb, const Database &ddb, const Groups &groups)
      : sdb_(sdb), ddb_(ddb), groups_(groups) {}

  std::vector<Finding> run();

 private:
  Finding &add(LintKind kind, const char *database, const std::string &table, std::string message) {
    Finding f;
    f.kind = kind;
    f.database = database;
    f.table = table;
    f.message = std::move(message);
    findings_.push_back(std::move(f));
    return findings_.back();
  }
  Finding &add_row(LintKind kind, const char *database, const TableData &t, const Row &row,
                   std::string message) {
    Finding &f = add(kind, database, t.name, std::move(message));
    f.rowid = row.rowid;
    f.rowids = {row.rowid};
    return f;
  }
  Finding &add_cell(LintKind kind, const char *database, const TableData &t, const Row &row, int col,
                    std::string message) {
    Finding &f = add_row(kind, database, t, row, std::move(message));
    f.column = t.columns[col];
    f.has_value = true;
    f.value = cell(row, col);
    return f;
  }

  bool load(const Database &db, const char *database, const char *table, TableData *out,
            const char *if_missing);
  void require_columns(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n);
  void null_texts(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n);
  void cell_nulls(const char *database, const TableData &t, int first_role);
  void rule_names(const char *database, const TableData &t, const char *column,
                  std::span<const char *const> list, const char *what, LintKind kind);
  void access_cells(const char *database, const TableData &t, int first_role, bool udrole);
  void requested_modes();
  void options_without_base();
  void command_split();
  void rowid_gaps();
  void no_mof_rows(const TableData &t);
  void mof_role_groups();
  void udrole_role_groups();
  void areas();
  void snmp_order();
  bool object_rows(const std::string &family, const std::string &nominator, std::vector<int64_t> *out);
  void missing_indexes();
  void duplicates(const char *database, const TableData &t, const char *a, const char *b, const char *what_a,
                  const char *what_b);
  void command_names();
  void flags();
  void udrole_rows(const TableData &t, const char *consequence);

  const Database &sdb_, &ddb_;
  const Groups &groups_;
  TableData cli_, mof_, snmp_, udrole_;
  bool have_cli_ = false, have_mof_ = false, have_snmp_ = false, have_udrole_ = false;
  std::vector<Finding> findings_;
};

bool Linter::load(const Database &db, const char *database, const char *table, TableData *out,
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

void Linter::require_columns(const char *database, const TableData &t, const ReadColumn *cols,
                             std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (t.column(cols[i].name) < 0)
      add(LintKind::kLayout, database, t.name,
          t.name + " has no column " + cols[i].name + ": the statements that read it fail")
          .column = cols[i].name;
}

void Linter::null_texts(const char *database, const TableData &t, const ReadColumn *cols, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    int col = t.column(cols[i].name);
    if (col < 0) continue;
    for (const Row &row : t.rows)
      if (!cell(row, col))
        add_cell(LintKind::kNullText, database, t, row, col,
                 t.columns[col] + " is NULL where the library reads text; " + cols[i].if_null);
  }
}

void Linter::cell_nulls(const char *database, const TableData &t, int first_role) {
  for (std::size_t col = first_role; col < t.columns.size(); ++col)
    for (const Row &row : t.rows)
      if (!cell(row, static_cast<int>(col)))
        add_cell(LintKind::kNullText, database, t, row, static_cast<int>(col),
                 t.columns[col] + " is NULL where the library reads an access cell; " + kCellNull);
}

void Linter::rule_names(const char *database, const TableData &t, const char *column,
                        std::span<const char *const> list, const char *what, LintKind kind) {
  int col = t.column(column);
  if (col < 0) return;
  for (const Row &row : t.rows) {
    const Cell &v = cell(row, col);
    if (!v) continue;  // a NULL is reported as such
    bool known = false;
    for (const char *name : list) known = known || *v == name;
    if (known) continue;
    std::string message = t.columns[col] +
                          (v->empty() ? std::string(" is empty")
                                      : " " + quote(*v) + " is not " + what + " name" + hint(*v, list)) +
                          "; the library reads it as N/A";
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
  std::vector<std::string> modes;
  for (const char *mode : std::span(schema::kCellModes).subspan(1))  // every mode but "N"
    if (schema::cell_grants(cell_text.c_str(), mode)) modes.push_back(quote(mode));
  if (modes.empty()) return "no access";
  std::string out = "only " + modes[0];
  for (std::size_t i = 1; i < modes.size(); ++i) out += (i + 1 == modes.size() ? " and " : ", ") + modes[i];
  return out;
}

void Linter::access_cells(const char *database, const TableData &t, int first_role, bool udrole) {
  static const char *const kModeList[] = {schema::kCellModes[0], schema::kCellModes[1], schema::kCellModes[2],
                                          schema::kCellModes[3], schema::kNoEntry};
  for (std::size_t col = first_role; col < t.columns.size(); ++col) {
    for (const Row &row : t.rows) {
      const Cell &v = cell(row, static_cast<int>(col));
      if (!v || v->empty() || is_cell_mode(*v) || (udrole && *v == schema::kNoEntry)) continue;
      add_cell(LintKind::kAccessCell, database, t, row, static_cast<int>(col),
               t.columns[col] + " cell " + quote(*v) + " is not one of \"N\", \"O\", \"M\", \"OM\"" +
                   (udrole ? " or \"I\"" : "") + hint(*v, kModeList) + "; checks grant it " + grants(*v) +
                   ", and the listings read it as N");
    }
  }
}

void Linter::requested_modes() {
  int col = cli_.column("Requested_Access_Mode");
  if (col < 0) return;
  for (const Row &row : cli_.rows) {
    const Cell &v = cell(row, col);
    if (!v || v->empty() || is_cell_mode(*v)) continue;
    std::string effect = (*v)[0] == 'N' ? "the library reads it as \"N\": no role may run the command"
                                        : "only a cell that contains the text " + quote(*v) + " grants it";
    add_cell(LintKind::kAccessCell, kStatic, cli_, row, col,
             "Requested_Access_Mode " + quote(*v) +
                 " is not \"O\", \"M\" or \"OM\" (or \"N\" for a command no " + "role may run)" +
                 hint(*v, schema::kCellModes) + "; " + effect);
  }
}

void Linter::options_without_base() {
  int name = cli_.column("Command_Name"), opt = cli_.column("Option");
  if (name < 0 || opt < 0) return;
  std::map<std::string, std::vector<const Row *>> rows;
  std::set<std::string> with_base;
  std::vector<std::string> order;
  for (const Row &row : cli_.rows) {
    const Cell &n = cell(row, name), &o = cell(row, opt);
    if (!n || !o) continue;
    if (!rows.count(*n)) order.push_back(*n);
    rows[*n].push_back(&row);
    if (o->empty()) with_base.insert(*n);
  }
  for (const std::string &command : order) {
    if (with_base.count(command)) continue;
    std::vector<int64_t> ids;
    for (const Row *r : rows[command]) ids.push_back(r->rowid);
    Finding &f =
        add_row(LintKind::kOptionWithoutBase, kStatic, cli_, *rows[command].front(),
                "command " + quote(command) + " has rows only for options (" + rowids_phrase(ids) +
                    "): it has no row without option (Option ''), so checks of the command without " +
                    "option find nothing");
    f.rowids = ids;
  }
}

void Linter::command_split() {
  int name = cli_.column("Command_Name");
  if (name < 0 || !cli_.has_rowid) return;
  struct Seen {
    std::vector<int64_t> rowids;
    int64_t first_split = 0;
    int64_t block_end = 0;  // last ROWID of the first block
  };
  std::map<std::string, Seen> seen;
  std::vector<std::string> order;
  const Cell *previous = nullptr;
  for (const Row &row : cli_.rows) {
    const Cell &n = cell(row, name);
    if (n) {
      auto it = seen.find(*n);
      if (it == seen.end()) {
        order.push_back(*n);
        it = seen.emplace(*n, Seen{}).first;
      } else if (!(previous && *previous && **previous == *n) && it->second.first_split == 0) {
        it->second.first_split = row.rowid;
      }
      if (it->second.first_split == 0) it->second.block_end = row.rowid;
      it->second.rowids.push_back(row.rowid);
    }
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
    f.rowid = s.first_split;
    f.rowids = s.rowids;
  }
}

void Linter::rowid_gaps() {
  if (have_cli_ && cli_.has_rowid) {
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
    int64_t expected = 1;
    std::size_t i = 0;
    for (const Row &row : cli_.rows) {
      ++i;
      if (row.rowid < 1) continue;
      if (row.rowid > expected) {
        int64_t last = row.rowid - 1;
        std::string missing = expected == last ? "ROWID " + std::to_string(expected) + " is missing"
                                               : "ROWIDs " + std::to_string(expected) + "-" +
                                                     std::to_string(last) + " are missing";
        std::string stops =
            expected == 1 ? "before its first row" : "after ROWID " + std::to_string(expected - 1);
        std::size_t remaining = cli_.rows.size() - (i - 1);
        add_row(LintKind::kRowidGap, kStatic, cli_, row,
                missing + ": the help listing stops " + stops + " and never shows the " +
                    std::to_string(remaining) + (remaining == 1 ? " row" : " rows") + " from ROWID " +
                    std::to_string(row.rowid) + " on");
      }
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

void Linter::no_mof_rows(const TableData &t) {
  int cls = t.column("MOF_Class"), prop = t.column("MOF_Property");
  int mcls = mof_.column("Class"), mprop = mof_.column("Property");
  if (cls < 0 || prop < 0 || mcls < 0 || mprop < 0) return;
  std::set<std::pair<std::string, std::string>> keys;
  for (const Row &row : mof_.rows)
    if (cell(row, mcls) && cell(row, mprop)) keys.insert({*cell(row, mcls), *cell(row, mprop)});
  bool is_cli = &t == &cli_;
  for (const Row &row : t.rows) {
    const Cell &c = cell(row, cls), &p = cell(row, prop);
    if (!c || !p || keys.count({*c, *p})) continue;
    std::string effect = is_cli
                             ? "built-in roles are refused the command as unknown (-2), and the help listing "
                               "of built-in roles and remote-domain callers ends at this row"
                             : "built-in roles are refused the object as unknown (-2)";
    add_row(LintKind::kNoMofRow, kStatic, t, row,
            "class " + quote(*c) + " property " + quote(*p) + " has no mof row: " + effect);
  }
}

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
                std::to_string(g->gid) +
                ", a user-defined role (above 700), whose access comes from udrole: " +
                "the permission checks never read this column";
    } else {
      continue;
    }
    add(LintKind::kMofRoleNoGroup, kStatic, mof_.name, message).column = name;
  }
}

void Linter::udrole_role_groups() {
  for (std::size_t col = 4; col < udrole_.columns.size(); ++col) {
    const std::string &name = udrole_.columns[col];
    // The class listing skips four characters unchecked and reads a decimal number from there.
    std::string digits = name.size() > 4 ? name.substr(4) : "";
    bool well_formed = name.size() > 4 && same_nocase(name.substr(0, 4), "Role") && digits[0] >= '1' &&
                       digits[0] <= '9' && digits.find_first_not_of("0123456789") == std::string::npos &&
                       digits.size() <= 6;
    std::string message;
    long long role_id = -1;
    bool has_id = schema::role_column_id(name.c_str(), &role_id);
    if (!well_formed) {
      message = "column " + quote(name) +
                " is not named Role<n> (n from 1): the checks of user-defined roles " +
                "never read it, and the class listing takes it for " +
                (has_id ? "role id " + std::to_string(role_id) : std::string("no role id"));
    } else {
      if (has_id && groups_.by_gid(static_cast<long>(role_id))) continue;
      message =
          "column " + quote(name) + " belongs to role id " + std::to_string(role_id) +
          ", and no group has that id: no user-defined role reads it, and the class listing leaves it out";
    }
    add(LintKind::kUdroleRoleNoGroup, kDynamic, udrole_.name, message).column = name;
  }
}

void Linter::areas() {
  int col = cli_.column("Functional_Area");
  if (col < 0) return;
  for (const Row &row : cli_.rows) {
    const Cell &v = cell(row, col);
    if (!v) continue;
    bool known = false;
    for (const char *area : names::areas()) known = known || same_nocase(*v, area);
    if (known) continue;
    std::string what = v->empty() ? "Functional_Area is empty"
                                  : "Functional_Area " + quote(*v) +
                                        " is none of the eleven functional areas" + hint(*v, names::areas());
    add_cell(LintKind::kAreaName, kStatic, cli_, row, col,
             what + "; the help listing shows the command only when no area is asked for");
  }
}

// The snmp row the library's lookup of object `nominator` of `family` reads (none: no row), asked
// of the embedded library pointed at the static database being checked.  False when the lookup
// fails (a column it reads is missing: a layout problem, reported as such).
bool Linter::object_rows(const std::string &family, const std::string &nominator, std::vector<int64_t> *out) {
  std::string before_static = db::paths::static_db(), before_dynamic = db::paths::dynamic_db();
  db::embedded::set_databases(sdb_.path().c_str(), nullptr);
  int rc = 0;
  std::shared_ptr<const KeptTrace> kept = record_trace(
      [&] { rc = rbac_snmp_context_get(family.c_str(), static_cast<unsigned>(std::stoul(nominator))); });
  db::embedded::set_databases(before_static.c_str(), before_dynamic.c_str());
  if (rc < 0) return false;
  for (const trace::Record &r : kept->records)
    if (const auto *row = std::get_if<trace::RowStep>(&r);
        row != nullptr && row->table == trace::Table::kSnmp && row->has_rowid)
      out->push_back(row->rowid);
  return true;
}

void Linter::snmp_order() {
  int fam = snmp_.column("Family"), nom = snmp_.column("Nominator");
  if (fam < 0 || nom < 0 || !snmp_.has_rowid) return;
  std::string declared =
      snmp_.types[nom].empty() ? "no declared type" : "declared type " + quote(snmp_.types[nom]);
  std::map<std::string, std::vector<const Row *>> families;
  std::vector<std::string> order;
  for (const Row &row : snmp_.rows) {
    const Cell &f = cell(row, fam);
    if (!f || !cell(row, nom)) continue;
    if (!families.count(*f)) order.push_back(*f);
    families[*f].push_back(&row);
  }
  for (const std::string &family : order) {
    const Row *family_row = nullptr;
    std::vector<const Row *> exact;
    for (const Row *r : families[family]) {
      if (cell(*r, nom)->empty()) {
        if (family_row == nullptr) family_row = r;
      } else {
        exact.push_back(r);
      }
    }
    std::vector<int64_t> objects_rowids;
    std::vector<std::string> to_family, to_own;
    for (const Row *r : exact) {
      const std::string &n = *cell(*r, nom);
      if (!is_decimal_u32(n)) {
        add_cell(LintKind::kSnmpOrder, kStatic, snmp_, *r, nom,
                 "Nominator " + quote(n) +
                     " is not an object number as the library writes them (decimal, no " +
                     "leading zeros or blanks): no object reaches this row");
        continue;
      }
      std::vector<int64_t> got;
      if (!object_rows(family, n, &got)) continue;
      if (family_row && !got.empty() && got[0] == family_row->rowid) {
        to_family.push_back(n);
        objects_rowids.push_back(r->rowid);
      } else if (!got.empty() && got[0] == r->rowid) {
        to_own.push_back(n);
        objects_rowids.push_back(r->rowid);
      } else if (got.empty()) {
        add_cell(LintKind::kSnmpOrder, kStatic, snmp_, *r, nom,
                 "the lookup of object " + n + " of family " + quote(family) +
                     " finds no row (Nominator has " + declared + "): no object reaches this row");
      }
      // Another row of the same nominator answering is a duplicate, reported as one.
    }
    if (family_row == nullptr || objects_rowids.empty()) continue;
    auto join = [](const std::vector<std::string> &list) {
      std::string out;
      for (const std::string &s : list) out += (out.empty() ? "" : ", ") + s;
      return out;
    };
    std::string outcome;
    auto objects = [&join](const std::vector<std::string> &list) {
      return (list.size() == 1 ? "object " : "objects ") + join(list) + (list.size() == 1 ? " uses" : " use");
    };
    if (!to_own.empty())
      outcome += objects(to_own) + (to_own.size() == 1 ? " its own row" : " their own rows");
    if (!to_family.empty())
      outcome += std::string(outcome.empty() ? "" : ", ") + objects(to_family) + " the family row, never " +
                 (to_family.size() == 1 ? "its own" : "their own");
    std::vector<int64_t> all = objects_rowids;
    all.push_back(family_row->rowid);
    std::sort(all.begin(), all.end());
    Finding &f = add_cell(
        LintKind::kSnmpOrder, kStatic, snmp_, *family_row, nom,
        "family " + quote(family) + " has a row for every object (empty Nominator, ROWID " +
            std::to_string(family_row->rowid) + ") and " +
            (objects_rowids.size() == 1 ? "a row for a single object (" : "rows for single objects (") +
            rowids_phrase(objects_rowids) + "): which one an object uses depends on the declared " +
            "type of Nominator; with " + declared + " here, " + outcome);
    f.rowids = all;
  }
}

void Linter::missing_indexes() {
  struct Want {
    const Database *db;
    const char *database;
    const char *table;
    bool present;
    std::string sql;
    const char *purpose;
    const char *index;
  };
  std::string role = "Root";
  if (have_mof_ && mof_.columns.size() > 2) role = mof_.columns[2];
  // A role's column where udrole has one, else any column it has: the plan is the lookup's either way.
  std::string udrole_column = udrole_.columns.size() > 4 ? udrole_.columns[4]
                              : udrole_.columns.empty()  ? std::string("Class")
                                                         : udrole_.columns[0];
  // The library's own statements, their values left unbound: their plans are what the checks meet.
  // A statement that reads a role's column has it in place of its %s.
  auto with_column = [](const char *text, const std::string &column) {
    char *sql = sqlite3_mprintf(text, ("\"" + column + "\"").c_str());
    std::string out = sql != nullptr ? sql : "";
    sqlite3_free(sql);
    return out;
  };
  const Want wants[] = {
      {&sdb_, kStatic, "cli", have_cli_, context::kContextOption, "lookups of one command and option",
       "CREATE INDEX cli_command_option ON cli (Command_Name, Option);"},
      {&sdb_, kStatic, "cli", have_cli_, authz::kClassAny, "lookups of all rows of one command",
       "CREATE INDEX cli_command_option ON cli (Command_Name, Option);"},
      {&sdb_, kStatic, "mof", have_mof_ && have_cli_, with_column(authz::kJoinNoOption, role),
       "permission checks of built-in roles", "CREATE INDEX mof_class_property ON mof (Class, Property);"},
      {&sdb_, kStatic, "mof", have_mof_, introspect::kMofClass, "lookups of one class",
       "CREATE INDEX mof_class_property ON mof (Class, Property);"},
      {&sdb_, kStatic, "snmp", have_snmp_, snmp::kObjectLookup, "lookups of one SNMP object",
       "CREATE INDEX snmp_family_nominator ON snmp (Family, Nominator);"},
      {&ddb_, kDynamic, "udrole", have_udrole_, with_column(authz::kUdroleLookup, udrole_column),
       "lookups of user-defined roles' cells",
       "CREATE INDEX udrole_class_property ON udrole (Class, Property);"},
  };
  std::set<std::string> reported;
  for (const Want &w : wants) {
    if (!w.present || reported.count(w.table)) continue;
    std::vector<std::string> details;
    if (!w.db->plan(w.sql, &details)) continue;  // a missing column, reported as layout
    for (const std::string &d : details) {
      // "SCAN cli", "SCAN TABLE cli" (older SQLite), "SEARCH mof USING AUTOMATIC ... INDEX".
      std::size_t sp = d.find(' ');
      std::string verb = d.substr(0, sp);
      std::string rest = sp == std::string::npos ? "" : d.substr(sp + 1);
      if (rest.compare(0, 6, "TABLE ") == 0) rest = rest.substr(6);
      std::string table = rest.substr(0, rest.find(' '));
      if (!same_nocase(table, w.table)) continue;
      if (verb != "SCAN" && d.find("AUTOMATIC") == std::string::npos) continue;
      std::string how = verb == "SCAN" ? std::string(" read the whole ") + w.table + " table"
                                       : std::string(" index the whole ") + w.table + " table anew each time";
      add(LintKind::kMissingIndex, w.database, w.table,
          std::string(w.purpose) + how + " (query plan: " + quote(d) +
              "); the library's statements want an " + "index: " + w.index);
      reported.insert(w.table);
      break;
    }
  }
}

void Linter::duplicates(const char *database, const TableData &t, const char *a, const char *b,
                        const char *what_a, const char *what_b) {
  int ca = t.column(a), cb = t.column(b);
  if (ca < 0 || cb < 0) return;
  std::map<std::pair<std::string, std::string>, std::vector<const Row *>> keys;
  std::vector<std::pair<std::string, std::string>> order;
  for (const Row &row : t.rows) {
    const Cell &va = cell(row, ca), &vb = cell(row, cb);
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
    Finding &f =
        add_row(LintKind::kDuplicateRow, database, t, *rows[1],
                std::string(what_a) + " " + quote(key.first) + " " + what_b + " " + quote(key.second) +
                    " has " + std::to_string(rows.size()) + " rows (ROWIDs " + rowid_list(ids) +
                    "): where several rows match, some lookups use the first and others the last");
    f.rowids = ids;
  }
}

void Linter::command_names() {
  int col = cli_.column("Command_Name");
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
                          "Command_Name " + quote(name) + " " + why + ", so no check finds its rows (" +
                              rowids_phrase(ids) + ")");
    f.rowids = ids;
  }
}

void Linter::flags() {
  struct YesFlag {
    const char *column;
    char letter;  // the upper-case first character the library tests for
    const char *meaning;
  };
  static const YesFlag kFlags[] = {
      {"Hidden", 'Y', "not hidden"},
      {"AG_Available", 'Y', "not available in access-gateway mode"},
      {"Analytics_Mode_Available", 'A', "not available on the analytics platform"},
  };
  for (const YesFlag &flag : kFlags) {
    int col = cli_.column(flag.column);
    if (col < 0) continue;
    for (const Row &row : cli_.rows) {
      const Cell &v = cell(row, col);
      if (!v || v->empty() || (*v)[0] != std::tolower(flag.letter)) continue;
      add_cell(LintKind::kFlagValue, kStatic, cli_, row, col,
               std::string(flag.column) + " " + quote(*v) + " begins with a lower-case \"" +
                   static_cast<char>(std::tolower(flag.letter)) +
                   "\"; the library tests the first character " + "for \"" + flag.letter +
                   "\" and reads it as " + flag.meaning);
    }
  }
  int priv = cli_.column("RBAC_Privileged_Mode");
  for (const Row &row : cli_.rows) {
    if (priv < 0) break;
    const Cell &v = cell(row, priv);
    // Built-in and user-defined roles elevate unless the text is empty or begins with "N"; remote-domain
    // callers and the help listing elevate only when it begins with "Y".
    if (!v || v->empty() || (*v)[0] == 'N' || (*v)[0] == 'Y') continue;
    add_cell(
        LintKind::kFlagValue, kStatic, cli_, row, priv,
        "RBAC_Privileged_Mode " + quote(*v) + " is read two ways: built-in and user-defined roles run the " +
            "command with privilege (it is neither empty nor begins with \"N\"), remote-domain callers and " +
            "the help listing do not (it does not begin with \"Y\")");
  }
  int remote = cli_.column("Remote_Domain_Execution");
  for (const Row &row : cli_.rows) {
    if (remote < 0) break;
    const Cell &v = cell(row, remote);
    if (!v || v->empty() || (*v)[0] == 'A') continue;
    if ((*v)[0] == 'a') {
      add_cell(LintKind::kFlagValue, kStatic, cli_, row, remote,
               "Remote_Domain_Execution " + quote(*v) +
                   " begins with a lower-case \"a\"; the library tests the " +
                   "first character for \"A\" and refuses remote-domain callers");
    } else if (v->find('A') != std::string::npos) {
      add_cell(
          LintKind::kFlagValue, kStatic, cli_, row, remote,
          "Remote_Domain_Execution " + quote(*v) + " is read two ways: the check refuses remote-domain " +
              "callers (it does not begin with \"A\"), the help listing shows them the command (it holds " +
              "an \"A\")");
    }
  }
}

void Linter::udrole_rows(const TableData &t, const char *consequence) {
  int cls = t.column("MOF_Class"), prop = t.column("MOF_Property");
  int ucls = udrole_.column("Class"), uprop = udrole_.column("Property");
  if (cls < 0 || prop < 0 || ucls < 0 || uprop < 0 || udrole_.columns.size() <= 4) return;
  std::set<std::pair<std::string, std::string>> keys;
  for (const Row &row : udrole_.rows)
    if (cell(row, ucls) && cell(row, uprop)) keys.insert({*cell(row, ucls), *cell(row, uprop)});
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

std::vector<Finding> Linter::run() {
  have_cli_ = load(sdb_, kStatic, "cli", &cli_, "every command check fails");
  have_mof_ = load(sdb_, kStatic, "mof", &mof_, "every check of a built-in role fails");
  have_snmp_ = load(sdb_, kStatic, "snmp", &snmp_, "every SNMP check fails");
  have_udrole_ = load(ddb_, kDynamic, "udrole", &udrole_, "every check of a user-defined role fails");

  if (have_cli_) {
    require_columns(kStatic, cli_, kCliColumns, std::size(kCliColumns));
    if (!cli_.has_rowid)
      add(LintKind::kLayout, kStatic, cli_.name,
          "cli has no ROWID: the help listing reads cli by ROWID and fails");
    null_texts(kStatic, cli_, kCliColumns, std::size(kCliColumns));
    rule_names(kStatic, cli_, "AD_Type", names::ad_rules(), "an admin-domain rule", LintKind::kAdName);
    rule_names(kStatic, cli_, "VF_Type", names::switch_rules(), "a logical-switch rule",
               LintKind::kSwitchName);
    rule_names(kStatic, cli_, "CONTEXT_Type", names::context_rules(), "an execution-context rule",
               LintKind::kContextName);
    requested_modes();
    options_without_base();
    command_split();
    areas();
    duplicates(kStatic, cli_, "Command_Name", "Option", "command", "option");
    command_names();
    flags();
  }
  if (have_mof_) {
    if (mof_.columns.size() < 3 || !same_nocase(mof_.columns[0], "Class") ||
        !same_nocase(mof_.columns[1], "Property"))
      add(LintKind::kLayout, kStatic, mof_.name,
          "mof must begin with the columns Class and Property followed by the role columns: the listings "
          "read it "
          "so and fail otherwise");
    if (mof_.column("Root") < 0)
      add(LintKind::kLayout, kStatic, mof_.name,
          "mof has no column Root: the class listing reads it and fails")
          .column = "Root";
    if (mof_.columns.size() >= 2) {
      cell_nulls(kStatic, mof_, 2);
      access_cells(kStatic, mof_, 2, false);
      mof_role_groups();
    }
    ReadColumn keys[] = {{"Class", "the row is never found"}, {"Property", "the row is never found"}};
    null_texts(kStatic, mof_, keys, 2);
    duplicates(kStatic, mof_, "Class", "Property", "class", "property");
  }
  if (have_snmp_) {
    require_columns(kStatic, snmp_, kSnmpColumns, std::size(kSnmpColumns));
    null_texts(kStatic, snmp_, kSnmpColumns, std::size(kSnmpColumns));
    rule_names(kStatic, snmp_, "CONTEXT_Type", names::context_rules(), "an execution-context rule",
               LintKind::kContextName);
    rule_names(kStatic, snmp_, "AD_Type", names::ad_rules(), "an admin-domain rule", LintKind::kAdName);
    rule_names(kStatic, snmp_, "ADWrite_Type", names::ad_rules(), "an admin-domain rule", LintKind::kAdName);
    snmp_order();
    duplicates(kStatic, snmp_, "Family", "Nominator", "family", "nominator");
  }
  if (have_udrole_) {
    static const char *const kFirst[] = {"Class_Name", "Class", "Property", "Class_ID"};
    bool layout_ok = udrole_.columns.size() >= 4;
    for (int i = 0; layout_ok && i < 4; ++i) layout_ok = same_nocase(udrole_.columns[i], kFirst[i]);
    if (!layout_ok)
      add(LintKind::kLayout, kDynamic, udrole_.name,
          "udrole must begin with the columns Class_Name, Class, Property and Class_ID followed by the role "
          "columns: the class listing reads it so and fails otherwise");
    if (udrole_.columns.size() >= 4) {
      cell_nulls(kDynamic, udrole_, 4);
      access_cells(kDynamic, udrole_, 4, true);
      udrole_role_groups();
    }
    ReadColumn keys[] = {{"Class", "the row is never found"}, {"Property", "the row is never found"}};
    null_texts(kDynamic, udrole_, keys, 2);
    duplicates(kDynamic, udrole_, "Class", "Property", "class", "property");
  }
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
  missing_indexes();

  auto table_rank = [](const std::string &t) {
    static const char *const kOrder[] = {"cli", "mof", "snmp", "udrole"};
    for (int i = 0; i < 4; ++i)
      if (t == kOrder[i]) return i;
    return 4;
  };
  std::stable_sort(findings_.begin(), findings_.end(), [&](const Finding &a, const Finding &b) {
    if (a.database != b.database) return a.database == kStatic;
    if (a.table != b.table) return table_rank(a.table) < table_rank(b.table);
    int64_t ra = a.rowid.value_or(INT64_MIN), rb = b.rowid.value_or(INT64_MIN);
    if (ra != rb) return ra < rb;
    return static_cast<int>(a.kind) < static_cast<int>(b.kind);
  });
  return std::move(findings_);
}

}  // namespace

std::vector<Finding> lint(const Database &static_db, const Database &dynamic_db, const Groups &groups) {
  return Linter(static_db, dynamic_db, groups).run();
}

}  // namespace rbac_tool

// rbac diff: what a new pair of permission databases changes, computed by asking the library on
// both sides and by reading both sides' rows as stored.  Each side is asked in a child process of
// its own, its embedded library pointed at that side's files and groups, so the two never share a
// connection, a cached statement, a lock or a group database; both children run at once.
#include <poll.h>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <variant>

#include "db/db.h"
#include "db/embedded.h"
#include "diff_model.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

struct Side {
  std::string static_db, dynamic_db;
  std::optional<std::string> group;  // the side's group file; none: the system's groups
};

// A cli row as a question: the command with its option ("" for the row without option).
struct CommandRow {
  std::string command, option;
  bool operator<(const CommandRow &o) const {
    return std::tie(command, option) < std::tie(o.command, o.option);
  }
};
// An SNMP object: a family and a nominator (for a family's every-object row, one no row names).
struct SnmpObject {
  std::string family;
  unsigned nominator = 0;
  bool operator<(const SnmpObject &o) const {
    return std::tie(family, nominator) < std::tie(o.family, o.nominator);
  }
};

std::string subject(const CommandRow &r) { return r.command + (r.option.empty() ? "" : " " + r.option); }
std::string subject(const SnmpObject &o) { return o.family + " " + std::to_string(o.nominator); }

// ---- The names both sides hold, read directly --------------------------------------------------

bool read_names(const Side &side, std::vector<CommandRow> *rows,
                std::map<std::string, std::set<unsigned>> *named, std::set<std::string> *every_object,
                std::string *error) {
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(side.static_db, error);
  if (!db) return false;
  std::vector<std::vector<Cell>> found;
  std::string sql = "SELECT " + column_name(trace::Column::kCommandName) + ", " +
                    column_name(trace::Column::kOption) + " FROM " + schema::kCli + " ORDER BY ROWID;";
  if (db->query(sql, &found, error) != SQLITE_OK) return false;
  for (const auto &r : found)
    if (r[0]) rows->push_back({*r[0], r[1].value_or("")});
  found.clear();
  sql = "SELECT " + column_name(trace::Column::kFamily) + ", " + column_name(trace::Column::kNominator) +
        " FROM " + schema::kSnmp + " ORDER BY ROWID;";
  if (db->query(sql, &found, error) != SQLITE_OK) return false;
  for (const auto &r : found) {
    if (!r[0]) continue;
    std::string n = r[1].value_or("");
    if (n.empty()) {
      every_object->insert(*r[0]);
    } else if (n.find_first_not_of("0123456789") == std::string::npos && n.size() < 10) {
      (*named)[*r[0]].insert(static_cast<unsigned>(std::stoul(n)));
    }
  }
  return true;
}

// ---- Asking one side, in a child ---------------------------------------------------------------

const char *snmp_answer(const SnmpObject &o, int mode) {
  const char *fam = o.family.c_str();
  int rc = rbac_snmp_check(fam, o.nominator, mode, 0);
  if (rc == RBAC_EDENIED || rc == RBAC_ENOENT || rc == RBAC_ENOROLE) return "no";
  if (rc != RBAC_OK) return "error";
  for (int step : {rbac_snmp_context_handler(fam, o.nominator, 0, 0),
                   rbac_snmp_ad_type_handler(fam, o.nominator, mode)}) {
    if (step == RBAC_EDENIED) return "no";
    if (step != RBAC_OK) return "error";
  }
  return "yes";
}

std::string rule_text(int code, std::span<const char *const> list) {
  if (code < 0) return result_name(code);
  const char *name = names::name_of(list, code);
  return name != nullptr ? name : std::to_string(code);
}

// Keys in the order first set, each with its last value, found by hashing: the side documents
// hold some ten thousand keys a caller, which a JSON object would look up one by one.
class Keyed {
 public:
  void set(const std::string &key, Json value) {
    auto [it, fresh] = index_.emplace(key, items_.size());
    if (fresh)
      items_.emplace_back(key, std::move(value));
    else
      items_[it->second].second = std::move(value);
  }
  const Json *find(const std::string &key) const {
    auto it = index_.find(key);
    return it == index_.end() ? nullptr : &items_[it->second].second;
  }
  const std::vector<std::pair<std::string, Json>> &items() const { return items_; }

 private:
  std::vector<std::pair<std::string, Json>> items_;
  std::unordered_map<std::string, std::size_t> index_;
};

const char *cell_name(const CellAnswer &a) {
  switch (a.verdict) {
    case Verdict::kYes:
      return a.elevated ? "yes-with-privilege" : "yes";
    case Verdict::kNo:
      return "no";
    case Verdict::kError:
      break;
  }
  return "error";
}

// "no (cell-refuses)": an answer with the reason the library's trace gives.
std::string with_reason(const CellAnswer &a) {
  return std::string(cell_name(a)) + " (" + trace::reason_name(a.reason) + ")";
}

// ---- One side, asked in a child ----------------------------------------------------------------

// A text as the side's documents gave it when they crossed a pipe as JSON: bytes that are no
// UTF-8 replaced as the JSON writer replaces them, so what is read here compares and prints as it
// always has.
std::string as_crossed(const std::string &text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
    return text;
  return Json::parse(Json(text).dump(-1, ' ', false, Json::error_handler_t::replace)).get<std::string>();
}

// The bulk of a side's answers (the commands' cells, the rules' readings, the other answers)
// crosses the pipe after the side's JSON document and a NUL, which the JSON writer never writes
// raw: texts and numbers, each text after its length, read back far quicker than JSON is parsed.
// Each text is written as_crossed, as the JSON writer would have written it.
class WireOut {
 public:
  void number(uint64_t v) { bytes_.append(reinterpret_cast<const char *>(&v), sizeof v); }
  void text(const std::string &t) {
    std::string crossed = as_crossed(t);
    number(crossed.size());
    bytes_ += crossed;
  }
  const std::string &bytes() const { return bytes_; }

 private:
  std::string bytes_;
};

// Reads what a WireOut wrote; every read is false once the bytes run short.
class WireIn {
 public:
  explicit WireIn(const std::string &bytes) : bytes_(bytes) {}
  bool number(uint64_t *v) {
    if (bytes_.size() - at_ < sizeof *v) return false;
    std::memcpy(v, bytes_.data() + at_, sizeof *v);
    at_ += sizeof *v;
    return true;
  }
  bool text(std::string *t) {
    uint64_t n = 0;
    if (!number(&n) || n > bytes_.size() - at_) return false;
    t->assign(bytes_, at_, n);
    at_ += n;
    return true;
  }

 private:
  const std::string &bytes_;
  std::size_t at_ = 0;
};

// Keyed answers of one text each, across the pipe: their count, then each key and value.
void keyed_texts_out(const Keyed &k, WireOut *wire) {
  wire->number(k.items().size());
  for (const auto &[key, value] : k.items()) {
    wire->text(key);
    wire->text(value.get<std::string>());
  }
}
bool keyed_texts_in(WireIn *wire, Keyed *k) {
  uint64_t n = 0;
  if (!wire->number(&n)) return false;
  for (uint64_t i = 0; i < n; ++i) {
    std::string key, value;
    if (!wire->text(&key) || !wire->text(&value)) return false;
    k->set(key, value);
  }
  return true;
}

// The tables of a side that it has, by name.
using Tables = std::map<std::string, TableData>;

// The side's tables as stored: columns and every row's cells.  Read by the comparing process
// itself while the sides are asked: they are the files' rows, not answers.  None with *error set
// when a table cannot be read.
std::optional<Tables> tables_of(const Side &side, std::string *error) {
  Tables out;
  struct Wanted {
    const std::string *path;
    const char *table;
  };
  const Wanted wanted[] = {{&side.static_db, schema::kCli},
                           {&side.static_db, schema::kMof},
                           {&side.static_db, "snmp"},
                           {&side.dynamic_db, schema::kUdrole}};
  for (const Wanted &w : wanted) {
    std::unique_ptr<DatabaseFile> db = DatabaseFile::open(*w.path, error);
    if (!db) return std::nullopt;
    if (!db->has_table(w.table)) continue;
    TableData t;
    if (!db->load(w.table, &t, error)) return std::nullopt;
    for (Row &r : t.rows)
      for (Cell &c : r.cells)
        if (c) c = as_crossed(*c);
    for (std::string &c : t.columns) c = as_crossed(c);
    out[w.table] = std::move(t);
  }
  return out;
}

// The names of the readings rules_of gives for a command and for an SNMP object, in its order.
constexpr const char *kCommandRules[] = {"context",        "logical switch", "admin domain",
                                         "access gateway", "REST",           "standby"};
constexpr const char *kSnmpRules[] = {"context", "admin domain read", "admin domain write"};

// The library's readings of each row's rules and yes/no columns, by the getters a tool on the
// switch calls: by subject, the readings in the order their names above give.  Written as the
// count of subjects, then each subject, its count of readings and the readings; a command whose
// name is `taken` from the other side has kTakenReadings for its count, and no readings.
constexpr uint64_t kTakenReadings = ~uint64_t{0};
void rules_of(const std::vector<CommandRow> &rows, const std::vector<SnmpObject> &objects,
              const std::set<std::string> &taken, WireOut *wire) {
  Keyed rules;
  auto availability = [](int v, int absent) {
    return v == 1        ? std::string("available")
           : v == 2      ? std::string("not available")
           : v == absent ? std::string("no row")
           : v < 0       ? result_name(v)
                         : std::to_string(v);
  };
  capture_stdout([&] {
    for (const CommandRow &r : rows) {
      if (taken.count(r.command)) {
        rules.set("command " + subject(r), Json());
        continue;
      }
      const char *cmd = r.command.c_str();
      const char *opt = r.option.empty() ? nullptr : r.option.c_str();
      rules.set(
          "command " + subject(r),
          Json::array(
              {rule_text(rbac_vf_type_get(cmd, opt), names::context_rules()),
               rule_text(rbac_switch_type_get(cmd, opt), names::switch_rules()),
               rule_text(rbac_ad_type_get(cmd, opt), names::ad_rules()),
               availability(rbac_ag_get(cmd, opt), 0),
               availability(rbac_oxli_get(cmd, opt, column_name(trace::Column::kRestAvailable).c_str()), 4),
               availability(rbac_oxli_get(cmd, opt, column_name(trace::Column::kStandbyAvailable).c_str()),
                            4)}));
    }
    for (const SnmpObject &o : objects) {
      const char *fam = o.family.c_str();
      rules.set("SNMP " + subject(o),
                Json::array({rule_text(rbac_snmp_context_get(fam, o.nominator), names::context_rules()),
                             rule_text(rbac_snmp_ad_type_get(fam, o.nominator, 1), names::ad_rules()),
                             rule_text(rbac_snmp_ad_type_get(fam, o.nominator, 2), names::ad_rules())}));
    }
  });
  wire->number(rules.items().size());
  for (const auto &[key, readings] : rules.items()) {
    wire->text(key);
    if (readings.is_null()) {
      wire->number(kTakenReadings);
      continue;
    }
    wire->number(readings.size());
    for (const Json &r : readings) wire->text(r.get<std::string>());
  }
}

std::vector<Question> questions_of(const std::vector<CommandRow> &rows) {
  std::vector<Question> questions;
  for (const CommandRow &r : rows) {
    Question q;
    q.command = r.command;
    q.entry = r.option.empty() ? Entry::kNoOption : Entry::kOption;
    if (!r.option.empty()) q.option = r.option;
    questions.push_back(std::move(q));
  }
  return questions;
}

// A cell as one number, so that a side's some sixty thousand cells cross the pipe and are read
// back without a text each: what the comparison reads of it, the verdict, the elevation and the
// reason.
int64_t packed(const CellAnswer &a) {
  return static_cast<int64_t>(a.verdict) | (a.elevated ? 4 : 0) | (static_cast<int64_t>(a.reason) << 3);
}
CellAnswer unpacked(int64_t v) {
  CellAnswer a;
  a.verdict = static_cast<Verdict>(v & 3);
  a.elevated = (v & 4) != 0;
  a.reason = static_cast<trace::Reason>(v >> 3);
  return a;
}

// Every command and option of the side as each of its callers, cell by cell, but for the names
// `taken` from the other side: the questions' keys, each with whether it was taken, and each
// caller's packed answers to the questions asked, in their order.  Written as the count of keys
// and the keys with their marks, then the count of callers and, for each, its name, its count of
// cells and the cells.
void command_answers_of(const std::vector<CallerRole> &callers, const std::vector<CommandRow> &rows,
                        const std::set<std::string> &taken, WireOut *wire) {
  std::vector<CommandRow> asked;
  for (const CommandRow &r : rows)
    if (!taken.count(r.command)) asked.push_back(r);
  std::vector<std::vector<CellAnswer>> cells = ask_cells_as_each(callers, questions_of(asked));
  wire->number(rows.size());
  for (const CommandRow &r : rows) {
    wire->text("command " + subject(r));
    wire->number(taken.count(r.command));
  }
  wire->number(callers.size());
  for (std::size_t c = 0; c < callers.size(); ++c) {
    wire->text(callers[c].name);
    wire->number(cells[c].size());
    for (const CellAnswer &a : cells[c]) wire->number(static_cast<uint64_t>(packed(a)));
  }
}

// The other questions of each caller: the SNMP objects, the permission listing and the help
// listing.  The SNMP agent, the permission listing and the help walk know no remote-domain
// caller: for it only the commands are compared.  Written as the count of callers asked, then
// each one's name and keyed answers.
void other_answers_of(const std::vector<CallerRole> &callers, const std::vector<SnmpObject> &objects,
                      WireOut *wire) {
  std::size_t asked = 0;
  for (const CallerRole &caller : callers) asked += caller.kind != trace::caller_name(trace::Caller::kRemoteDomain);
  wire->number(asked);
  for (const CallerRole &caller : callers) {
    if (caller.kind == trace::caller_name(trace::Caller::kRemoteDomain)) continue;
    Keyed mine;
    sim_pose_as(caller.name, false);
    for (const SnmpObject &o : objects)
      for (int mode : {1, 2}) {
        const char *answer = nullptr;
        capture_stdout([&] { answer = snmp_answer(o, mode); });
        mine.set(std::string("SNMP ") + (mode == 1 ? "read " : "write ") + subject(o), answer);
      }
    Listing perms = list_role_perms(caller.name);
    if (perms.result != RBAC_OK) mine.set("classes", "error " + result_name(perms.result));
    for (const ListedRecord &p : perms.records)
      mine.set(
          "class " + p.class_name.value_or("") + (p.property.value_or("").empty() ? "" : " " + *p.property),
          mode_letters(p.mode));
    HelpListing help = list_help(0);
    if (help.result != RBAC_OK && help.result != RBAC_ENOENT)
      mine.set("help", "error " + result_name(help.result));
    for (const HelpEntry &h : help.entries)
      mine.set("help " + h.command.value_or("") + (h.option.value_or("").empty() ? "" : " " + *h.option),
               "shown");
    wire->text(caller.name);
    keyed_texts_out(mine, wire);
  }
  sim_pose_as(std::nullopt, false);
}

// Each file of the side with its SHA-256.
Json files_of(const Side &side) {
  Json files = Json::object();
  for (const auto &[name, path] :
       {std::pair<const char *, std::string>{"static", side.static_db}, {"dynamic", side.dynamic_db}}) {
    std::optional<std::string> hash = sha256_file(path);
    files[name] = {{"path", path}, {"sha256", hash ? Json(*hash) : Json(nullptr)}};
  }
  if (side.group) {
    std::optional<std::string> hash = sha256_file(*side.group);
    files["group"] = {{"path", *side.group}, {"sha256", hash ? Json(*hash) : Json(nullptr)}};
  } else {
    files["group"] = {{"path", "system"}, {"sha256", nullptr}};
  }
  return files;
}

// ---- Questions the new side need not ask again -------------------------------------------------
//
// A command question (its permission, context and access-gateway steps, and the readings of its
// rules) reads, of the databases, only these: the static database's cli rows whose Command_Name
// is the question's name (every statement binds it: "... FROM cli WHERE Command_Name=? ..."), the
// mof rows the join matches to their MOF_Class and MOF_Property, and the dynamic database (the
// user-defined roles' udrole); of the platform, the caller's role and group and the simulator
// settings.  So when both sides hold the same schema, the same dynamic file, the same groups and
// the same callers, a name whose cli rows and whose classes' mof rows are the same, value for
// value and type for type, in the same order, gets the same answers on both sides, and the new
// side takes them from the old one.  Everything the proof leans on is checked, and where a check
// cannot be made the question is asked:
// - the name is asked as stored only when it is plain (no capital letter, no '/', no space, only
//   ASCII): the library lower-cases and takes the base name, and only then are its statements
//   sure to read this name's rows alone;
// - every name, option, class and property is a text, and no schema text holds a collation, so
//   "=" is a byte comparison: a row is read only by its own name;
// - no sqlite_stat table steers the query plan, cli and mof are plain tables, and both files pass
//   SQLite's quick_check (a damaged index could answer otherwise than the rows read here);
// - after the asking, the two sides' callers are the same, and the old side's parts reported no
//   failed statement and no stopped one; otherwise the new side is asked again in full.

// A cell's type and bytes, so that 1 and '1', or 'a' and 'a\0', never read the same.
void append_value(sqlite3_stmt *stmt, int col, std::string *out) {
  int type = sqlite3_column_type(stmt, col);
  std::string bytes;
  switch (type) {
    case SQLITE_INTEGER:
      bytes = std::to_string(sqlite3_column_int64(stmt, col));
      break;
    case SQLITE_FLOAT: {
      double d = sqlite3_column_double(stmt, col);
      bytes.assign(reinterpret_cast<const char *>(&d), sizeof d);
      break;
    }
    case SQLITE_TEXT: {
      const unsigned char *t = sqlite3_column_text(stmt, col);
      bytes.assign(reinterpret_cast<const char *>(t),
                   static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
      break;
    }
    case SQLITE_BLOB: {
      const void *b = sqlite3_column_blob(stmt, col);
      if (b != nullptr)
        bytes.assign(static_cast<const char *>(b), static_cast<std::size_t>(sqlite3_column_bytes(stmt, col)));
      break;
    }
    default:
      break;
  }
  *out += static_cast<char>('0' + type);
  *out += std::to_string(bytes.size());
  *out += ':';
  *out += bytes;
}

// A cell as a text that ends at a zero byte, as read_names reads it.
std::string text_at(sqlite3_stmt *stmt, int col) {
  const unsigned char *t = sqlite3_column_text(stmt, col);
  return t != nullptr ? reinterpret_cast<const char *>(t) : "";
}

// What one side's command questions read of its static database, by name.
struct CommandInputs {
  std::string schema;                            // sqlite_master and the text encoding
  std::map<std::string, std::string> of_name;    // Command_Name -> its rows and its classes' mof rows
  std::set<std::string> unplain;                 // names whose questions are always asked
  std::map<std::string, CommandRow> by_subject;  // "command X OPT" -> the first row giving it
};

bool plain_name(const std::string &name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u < 0x80 && c != '/' && !(c >= 'A' && c <= 'Z');
  });
}

// Runs `sql` (no outside text in it), handing every row to `row`; false when it fails.
bool each_row(sqlite3 *conn, const char *sql, const std::function<bool(sqlite3_stmt *)> &row) {
  sqlite3_stmt *raw = nullptr;
  if (sqlite3_prepare_v2(conn, sql, -1, &raw, nullptr) != SQLITE_OK) {
    sqlite3_finalize(raw);
    return false;
  }
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
  int rc;
  while ((rc = sqlite3_step(raw)) == SQLITE_ROW)
    if (!row(raw)) return false;
  return rc == SQLITE_DONE;
}

// The column of that name in the statement's result, or -1.
int column_at(sqlite3_stmt *stmt, trace::Column column) {
  std::string wanted = column_name(column);
  for (int c = 0; c < sqlite3_column_count(stmt); ++c)
    if (const char *n = sqlite3_column_name(stmt, c); n != nullptr && strcasecmp(n, wanted.c_str()) == 0)
      return c;
  return -1;
}

// None when the side's database cannot be read so, or fails one of the checks above.
std::optional<CommandInputs> command_inputs_of(const std::string &static_db) {
  sqlite3 *raw = nullptr;
  int rc = db::embedded::open_read_only(static_db.c_str(), &raw);
  std::unique_ptr<sqlite3, int (*)(sqlite3 *)> conn(raw, sqlite3_close);
  if (rc != SQLITE_OK) return std::nullopt;
  CommandInputs in;
  bool ok = each_row(conn.get(), "PRAGMA encoding;", [&](sqlite3_stmt *s) {
    append_value(s, 0, &in.schema);
    return true;
  });
  std::set<std::string> tables;
  ok = ok && each_row(conn.get(), "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid;",
                      [&](sqlite3_stmt *s) {
                        for (int c = 0; c < 4; ++c) append_value(s, c, &in.schema);
                        std::string name = text_at(s, 1), sql = text_at(s, 3);
                        std::string lower = name + " " + sql;
                        std::transform(lower.begin(), lower.end(), lower.begin(),
                                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                        if (lower.find("collate") != std::string::npos || lower.rfind("sqlite_stat", 0) == 0)
                          return false;
                        if (text_at(s, 0) == "table" && sql.rfind("CREATE TABLE", 0) == 0) {
                          std::transform(name.begin(), name.end(), name.begin(),
                                         [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                          tables.insert(name);
                        }
                        return true;
                      });
  if (!ok || !tables.count(schema::kCli) || !tables.count(schema::kMof)) return std::nullopt;
  bool healthy = false;
  ok = each_row(conn.get(), "PRAGMA quick_check;", [&](sqlite3_stmt *s) {
    healthy = text_at(s, 0) == "ok";
    return healthy;
  });
  if (!ok || !healthy) return std::nullopt;

  using trace::Column;
  std::map<std::string, std::string> of_class;  // mof Class -> its rows
  ok = each_row(conn.get(), "SELECT * FROM mof ORDER BY ROWID;", [&](sqlite3_stmt *s) {
    int klass = column_at(s, Column::kClass), property = column_at(s, Column::kProperty);
    if (klass < 0 || property < 0 || sqlite3_column_type(s, klass) != SQLITE_TEXT ||
        sqlite3_column_type(s, property) != SQLITE_TEXT)
      return false;
    std::string &rows = of_class[text_at(s, klass)];
    for (int c = 0; c < sqlite3_column_count(s); ++c) append_value(s, c, &rows);
    rows += '\n';
    return true;
  });
  if (!ok) return std::nullopt;
  std::map<std::string, std::set<std::string>> classes;  // Command_Name -> its rows' MOF_Class
  ok = each_row(conn.get(), "SELECT * FROM cli ORDER BY ROWID;", [&](sqlite3_stmt *s) {
    int at[] = {column_at(s, Column::kCommandName), column_at(s, Column::kOption),
                column_at(s, Column::kMofClass), column_at(s, Column::kMofProperty)};
    for (int c : at)
      if (c < 0 || sqlite3_column_type(s, c) != SQLITE_TEXT) return false;
    std::string name = text_at(s, at[0]);
    std::string &rows = in.of_name[name];
    for (int c = 0; c < sqlite3_column_count(s); ++c) append_value(s, c, &rows);
    rows += '\n';
    classes[name].insert(text_at(s, at[2]));
    if (!plain_name(name)) in.unplain.insert(name);
    CommandRow row{name, text_at(s, at[1])};
    auto [it, fresh] = in.by_subject.emplace("command " + subject(row), row);
    // Two names giving one subject ("a b" and "a" with option "b"): their answers are kept by
    // subject, so neither is taken from the other side.
    if (!fresh && it->second.command != row.command) {
      in.unplain.insert(it->second.command);
      in.unplain.insert(row.command);
    }
    return true;
  });
  if (!ok) return std::nullopt;
  for (auto &[name, rows] : in.of_name)
    for (const std::string &klass : classes[name]) {
      auto found = of_class.find(klass);
      rows += "mof " + std::to_string(klass.size()) + ":" + klass + "\n";
      if (found != of_class.end()) rows += found->second;
    }
  return in;
}

// The whole file's bytes; none when it cannot be read or is no regular file (a FIFO put in its
// place since the sides were checked would hold the read up).
std::optional<std::string> file_bytes(const std::string &path) {
  if (not_a_regular_file(path)) return std::nullopt;
  std::FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool failed = std::ferror(f) != 0;
  std::fclose(f);
  if (failed) return std::nullopt;
  return out;
}

// The names whose questions the new side takes from the old side's answers: none unless both
// sides hold the same schema, dynamic database and groups.
std::set<std::string> names_to_take(const Side &old_side, const Side &new_side) {
  std::optional<std::string> dynamic[2] = {file_bytes(old_side.dynamic_db), file_bytes(new_side.dynamic_db)};
  if (!dynamic[0] || !dynamic[1] || *dynamic[0] != *dynamic[1]) return {};
  if (old_side.group.has_value() != new_side.group.has_value()) return {};
  if (old_side.group) {
    std::optional<std::string> group[2] = {file_bytes(*old_side.group), file_bytes(*new_side.group)};
    if (!group[0] || !group[1] || *group[0] != *group[1]) return {};
  }
  std::optional<CommandInputs> in[2] = {command_inputs_of(old_side.static_db),
                                        command_inputs_of(new_side.static_db)};
  if (!in[0] || !in[1] || in[0]->schema != in[1]->schema) return {};
  std::set<std::string> out;
  for (const auto &[name, rows] : in[1]->of_name) {
    if (in[0]->unplain.count(name) || in[1]->unplain.count(name)) continue;
    auto found = in[0]->of_name.find(name);
    if (found != in[0]->of_name.end() && found->second == rows) out.insert(name);
  }
  return out;
}

// What one child asks of a side: the commands as every caller (the largest part), the library's
// readings of the rules, or everything else.  One child each: the commands' child shares its
// callers among worker processes as matrix does, and every further child would ask its part's
// first questions cold again.  The parts of both sides run at once.
enum class Part { kCommands, kRules, kRest };
constexpr std::size_t kPerSide = 3;  // a side's children: one for each part, in the order above

// One part of the comparison's needs of one side.  Runs in a child, the embedded library pointed
// at the side's files and groups.  The bulk of the answers goes to *wire; the command questions
// of the names `taken` are left to the other side's answers.
Json ask_side(const Side &side, Part part, const std::set<std::string> &taken, WireOut *wire) {
  Json out = Json::object();
  std::string error;
  if (side.group && !install_group_file(*side.group, &error)) return {{"problem", error}};
  std::vector<CommandRow> rows;
  std::map<std::string, std::set<unsigned>> named;
  std::set<std::string> every_object;
  if (!read_names(side, &rows, &named, &every_object, &error))
    return {{"problem", "the names of " + side.static_db + " cannot be read: " + error}};
  std::vector<SnmpObject> objects;
  for (const auto &[family, numbers] : named)
    for (unsigned n : numbers) objects.push_back({family, n});
  for (const std::string &family : every_object) {
    unsigned n = 1;
    while (named.count(family) && named[family].count(n)) ++n;
    objects.push_back({family, n});
  }
  {
    std::unique_ptr<DatabaseFile> sdb = DatabaseFile::open(side.static_db, &error);
    std::unique_ptr<DatabaseFile> ddb = sdb ? DatabaseFile::open(side.dynamic_db, &error) : nullptr;
    if (!sdb || !ddb) return {{"problem", error}};
    out["no_group"] = role_columns_without_group(*sdb, *ddb, Groups::system());
  }

  RoleListing listing = list_every_role();
  if (listing.result != RBAC_OK)
    return {
        {"problem", "the roles of " + side.static_db + " cannot be listed: " + result_name(listing.result)},
        {"printed", listing.printed}};
  if (listing.dynamic_problem)
    return {{"problem", "the user-defined roles cannot be listed: " + *listing.dynamic_problem}};
  listing.roles.push_back(remote_domain_caller());
  Json callers = Json::array();
  for (const CallerRole &c : listing.roles)
    callers.push_back({{"role", c.name},
                       {"kind", c.kind},
                       {"column", c.column},
                       {"gid", c.gid ? Json(*c.gid) : Json(nullptr)}});
  out["callers"] = callers;
  if (part == Part::kCommands) {
    command_answers_of(listing.roles, rows, taken, wire);
    return Json::object();
  }
  if (part == Part::kRules) {
    rules_of(rows, objects, taken, wire);
    return Json::object();
  }
  other_answers_of(listing.roles, objects, wire);
  return out;
}

// One side as the comparison reads it: the documents of its parts, the answers keyed.
struct SideData {
  Json files, no_group, callers;
  Tables tables;
  Keyed rules;
  // The commands' subjects ("command zone-define --add-member"), each once in the order first
  // asked, and where each stands; a subject two rows share keeps the later row's answers.
  std::vector<std::string> command_keys;
  std::unordered_map<std::string, std::size_t> command_at;
  std::map<std::string, std::vector<CellAnswer>> commands;  // by caller: one cell per subject
  std::map<std::string, Keyed> answers;                     // by caller: the other questions
  // The subjects whose cells and readings are still to be taken from the other side's answers:
  // by their place in command_keys, and by key.
  std::vector<std::size_t> taken_commands;
  std::vector<std::string> taken_rules;
};

// What a part's child wrote after its document, read back into *d; false when it is short.
bool read_commands(WireIn &wire, SideData *d) {
  uint64_t keys = 0, callers = 0;
  if (!wire.number(&keys)) return false;
  std::vector<std::size_t> at_of_row;  // of the rows asked
  std::set<std::size_t> taken;
  for (uint64_t k = 0; k < keys; ++k) {
    std::string key;
    uint64_t was_taken = 0;
    if (!wire.text(&key) || !wire.number(&was_taken)) return false;
    auto [it, fresh] = d->command_at.emplace(key, d->command_keys.size());
    if (fresh) d->command_keys.push_back(it->first);
    if (was_taken)
      taken.insert(it->second);
    else
      at_of_row.push_back(it->second);
  }
  d->taken_commands.assign(taken.begin(), taken.end());
  if (!wire.number(&callers)) return false;
  for (uint64_t c = 0; c < callers; ++c) {
    std::string caller;
    uint64_t cells = 0;
    if (!wire.text(&caller) || !wire.number(&cells)) return false;
    std::vector<CellAnswer> &mine = d->commands[caller];
    mine.resize(d->command_keys.size());
    for (uint64_t r = 0; r < cells; ++r) {
      uint64_t v = 0;
      if (!wire.number(&v)) return false;
      if (r < at_of_row.size()) mine[at_of_row[r]] = unpacked(static_cast<int64_t>(v));
    }
  }
  return true;
}
bool read_rules(WireIn &wire, SideData *d) {
  uint64_t n = 0;
  if (!wire.number(&n)) return false;
  for (uint64_t k = 0; k < n; ++k) {
    std::string key;
    uint64_t count = 0;
    if (!wire.text(&key) || !wire.number(&count)) return false;
    if (count == kTakenReadings) {
      d->rules.set(key, Json());
      d->taken_rules.push_back(key);
      continue;
    }
    Json readings = Json::array();
    for (uint64_t r = 0; r < count; ++r) {
      std::string reading;
      if (!wire.text(&reading)) return false;
      readings.push_back(std::move(reading));
    }
    d->rules.set(key, std::move(readings));
  }
  return true;
}
bool read_rest(WireIn &wire, SideData *d) {
  uint64_t callers = 0;
  if (!wire.number(&callers)) return false;
  for (uint64_t c = 0; c < callers; ++c) {
    std::string caller;
    Keyed mine;
    if (!wire.text(&caller) || !keyed_texts_in(&wire, &mine)) return false;
    d->answers[caller] = std::move(mine);
  }
  return true;
}

// A child asking one side, and the pipe it writes its document to: what it wrote, and once the
// pipe is closed, its document parsed and its answers read back, by a thread of its own while
// the other children still run.
struct Child {
  Part part = Part::kCommands;
  pid_t pid = -1;
  int fd = -1;
  std::string text;
  std::thread reader;
  Json doc;           // discarded when what the child wrote is no document
  SideData answers;   // the part's answers
  bool read = false;  // its answers were read back whole
};

// Splits what the child wrote into its document and its answers, and reads both.
void read_child(Child *c) {
  std::size_t nul = c->text.find('\0');
  if (nul == std::string::npos) {  // cut short
    c->doc = Json(Json::value_t::discarded);
    return;
  }
  c->doc = Json::parse(c->text.begin(), c->text.begin() + static_cast<std::ptrdiff_t>(nul), nullptr, false);
  std::string bytes = c->text.substr(nul + 1);
  WireIn wire(bytes);
  switch (c->part) {
    case Part::kCommands:
      c->read = read_commands(wire, &c->answers);
      break;
    case Part::kRules:
      c->read = read_rules(wire, &c->answers);
      break;
    case Part::kRest:
      c->read = read_rest(wire, &c->answers);
      break;
  }
}

// Starts the side's child, which leaves the command questions of the names `taken` to the other
// side; false with *error set when it cannot be started.
bool start_side(const Side &side, Part part, const std::set<std::string> &taken, Child *child,
                std::string *error) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return false;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return false;
  }
  if (pid == 0) {
    close(fds[0]);
    db::embedded::set_databases(side.static_db.c_str(), side.dynamic_db.c_str());
    failed_statements().clear();
    Json doc;
    WireOut wire;
    {
      StatementWatch watch;  // keeps every failed statement of the side, outside the cells' sinks too
      doc = {{"document", ask_side(side, part, taken, &wire)}};
    }
    Json statements = Json::array();
    for (const FailedStatement &f : failed_statements())
      statements.push_back({{"code", f.code}, {"message", f.message}});
    doc["statements"] = statements;
    doc["step_limit_reached"] = statement_limit_reached();
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    text += '\0';
    text += wire.bytes();
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  child->part = part;
  child->pid = pid;
  child->fd = fds[0];
  return true;
}

// Closes the pipes of children started and reaps them, when the others cannot be started.
void abandon(std::span<Child> children) {
  for (Child &c : children) {
    if (c.fd >= 0) close(c.fd);
    c.fd = -1;
    while (c.pid > 0 && waitpid(c.pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
}

constexpr std::size_t kChildren = 2 * kPerSide;

// Reads every child's document as it comes (none waits for another to be read), has each read
// back by a thread of its own as soon as its pipe closes, and reaps them.  `beside`, a thread that
// ran while the children did (if any), is joined once every pipe is read, before anything here
// touches what it may (the failed statements, the step limit).  Each child's document is left in
// its `doc` as it wrote it, failed statements and all; false with *error set when a child ended
// without an answer.
bool collect(std::span<Child> children, std::span<const std::string> asking, std::thread *beside,
             std::string *error) {
  std::size_t open_fds = children.size();
  while (open_fds > 0) {
    pollfd fds[kChildren];
    for (std::size_t i = 0; i < children.size(); ++i) fds[i] = {children[i].fd, POLLIN, 0};
    if (poll(fds, children.size(), -1) < 0) {
      if (errno == EINTR) continue;
      *error = std::string("poll: ") + std::strerror(errno);
      break;
    }
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      ssize_t n = read(children[i].fd, buf, sizeof buf);
      if (n > 0) {
        children[i].text.append(buf, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        close(children[i].fd);
        children[i].fd = -1;
        --open_fds;
        Child *c = &children[i];
        c->reader = std::thread([c] { read_child(c); });
      }
    }
  }
  if (beside != nullptr) beside->join();
  for (Child &c : children)
    if (c.reader.joinable()) c.reader.join();
  bool ok = error->empty();
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].fd >= 0) close(children[i].fd);
    int status = 0;
    while (waitpid(children[i].pid, &status, 0) < 0 && errno == EINTR) {
    }
    const Json &doc = children[i].doc;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || doc.is_discarded() || doc.is_null()) {
      if (ok) *error = "the process asking about " + asking[i] + " ended without an answer";
      ok = false;
    }
  }
  return ok;
}

// Whether the child's every statement ran: none failed, none was stopped.
bool ran_clean(const Child &c) {
  return c.doc["statements"].empty() && !c.doc["step_limit_reached"].get<bool>();
}

// Hands the child's failed statements and stopped one to this process's watch, in the children's
// order, and gives back its document.
Json document_of(Child &c) {
  for (const Json &st : c.doc["statements"])
    failed_statements().push_back({st["code"].get<int>(), st["message"].get<std::string>()});
  if (c.doc["step_limit_reached"].get<bool>()) note_statement_limit();
  return std::move(c.doc["document"]);
}

// The side's documents, kPerSide of them, and the children's answers read back.
void side_data(Json *docs, Child *children, SideData *d) {
  d->no_group = std::move(docs[static_cast<std::size_t>(Part::kRest)]["no_group"]);
  d->callers = std::move(docs[static_cast<std::size_t>(Part::kRest)]["callers"]);
  SideData &commands = children[static_cast<std::size_t>(Part::kCommands)].answers;
  d->command_keys = std::move(commands.command_keys);
  d->command_at = std::move(commands.command_at);
  d->commands = std::move(commands.commands);
  d->taken_commands = std::move(commands.taken_commands);
  SideData &rules = children[static_cast<std::size_t>(Part::kRules)].answers;
  d->rules = std::move(rules.rules);
  d->taken_rules = std::move(rules.taken_rules);
  d->answers = std::move(children[static_cast<std::size_t>(Part::kRest)].answers.answers);
}

// Fills in the new side's cells and readings of the names it took from the old side, which asked
// the same questions of the same rows: from the old side's commands and rules parts into the new
// side's.  False when one is not there to take.
bool take_answers(const SideData &commands, const SideData &rules, SideData *to_commands,
                  SideData *to_rules) {
  for (auto &[caller, cells] : to_commands->commands) {
    if (to_commands->taken_commands.empty()) break;
    auto theirs = commands.commands.find(caller);
    if (theirs == commands.commands.end()) return false;
    for (std::size_t k : to_commands->taken_commands) {
      auto at = commands.command_at.find(to_commands->command_keys[k]);
      if (at == commands.command_at.end() || at->second >= theirs->second.size() || k >= cells.size())
        return false;
      cells[k] = theirs->second[at->second];
    }
  }
  for (const std::string &key : to_rules->taken_rules) {
    const Json *readings = rules.rules.find(key);
    if (readings == nullptr || readings->is_null()) return false;
    to_rules->rules.set(key, *readings);
  }
  to_commands->taken_commands.clear();
  to_rules->taken_rules.clear();
  return true;
}

// ---- Comparing ---------------------------------------------------------------------------------

// What an answer says: the access letters of a listing and "shown" grant as "yes" does; "-" (not
// there), "no" and "N" refuse.
enum class Says { kGrants, kRefuses, kError };
Says says(const std::string &v) {
  if (v.rfind("error", 0) == 0) return Says::kError;
  return v == "-" || v.rfind("no", 0) == 0 || v == "N" ? Says::kRefuses : Says::kGrants;
}

// "gained", "lost" or "changed" for two answers that differ.
const char *change_of(const std::string &before, const std::string &after) {
  if (says(before) == Says::kRefuses && says(after) == Says::kGrants) return "gained";
  if (says(before) == Says::kGrants && says(after) == Says::kRefuses) return "lost";
  return "changed";
}

using Change = DiffChange;

struct Report {
  std::vector<Change> changes;
  bool errors = false;
  // The subjects of rows one side lacks ("command zone-define --x", "class ZoneDatabase Defined",
  // "SNMP ksZoneTables 1"): their answers are told by the row's block, not question by question.
  std::set<std::string> moved;
};

std::string cell_text(const Cell &v) { return v ? quote(*v) : "NULL"; }

// The key columns of each table: a row is the same row on both sides when these agree.
std::vector<std::string> key_columns(const std::string &table) {
  using trace::Column;
  if (table == schema::kCli) return {column_name(Column::kCommandName), column_name(Column::kOption)};
  if (table == schema::kSnmp) return {column_name(Column::kFamily), column_name(Column::kNominator)};
  return {column_name(Column::kClass), column_name(Column::kProperty)};  // mof, udrole
}

// The subject an answer names a row by.
std::string row_subject(const std::string &table, const std::vector<std::string> &key) {
  std::string joined = key[0] + (key.size() > 1 && !key[1].empty() ? " " + key[1] : "");
  if (table == schema::kCli) return "command " + joined;
  if (table == "snmp") return "SNMP " + key[0] + " " + key[1];
  return "class " + joined;
}

struct KeyedTable {
  std::vector<std::string> columns;
  std::map<std::vector<std::string>, const Row *> rows;  // key -> the first row with that key
  std::vector<std::vector<std::string>> order;           // keys in ROWID order
};

KeyedTable keyed(const std::string &table, const TableData *doc) {
  KeyedTable t;
  if (doc == nullptr) return t;
  t.columns = doc->columns;
  std::vector<int> at;
  for (const std::string &k : key_columns(table)) {
    auto it = std::find_if(t.columns.begin(), t.columns.end(),
                           [&](const std::string &c) { return strcasecmp(c.c_str(), k.c_str()) == 0; });
    at.push_back(it == t.columns.end() ? -1 : static_cast<int>(it - t.columns.begin()));
  }
  for (const Row &row : doc->rows) {
    std::vector<std::string> key;
    for (int i : at) key.push_back(i < 0 ? "" : row.cells[static_cast<std::size_t>(i)].value_or(""));
    if (t.rows.emplace(key, &row).second) t.order.push_back(key);
  }
  return t;
}

// Rows added and removed (one block each), and the cells of rows on both sides that differ, shown
// as stored.  Columns added or removed are told once, by the roles' blocks for role columns.
void compare_table(const std::string &table, const TableData *before, const TableData *after,
                   Report *report) {
  KeyedTable a = keyed(table, before), b = keyed(table, after);
  std::set<std::string> columns_a(a.columns.begin(), a.columns.end());
  std::set<std::string> columns_b(b.columns.begin(), b.columns.end());
  for (const KeyedTable *side : {&a, &b}) {
    const KeyedTable &other = side == &a ? b : a;
    for (const auto &key : side->order) {
      if (other.rows.count(key)) continue;
      const Row &row = *side->rows.at(key);
      Change c{"row", table, side == &a ? "removed" : "added", row_subject(table, key), "", "", {}};
      c.lines.push_back(std::string(side == &a ? "old" : "new") + " ROWID " + std::to_string(row.rowid));
      for (std::size_t i = 0; i < side->columns.size(); ++i)
        c.lines.push_back(side->columns[i] + " " + cell_text(row.cells[i]));
      report->moved.insert(c.subject);
      report->changes.push_back(std::move(c));
    }
  }
  std::vector<std::optional<std::size_t>> column_in_b;
  for (const std::string &column : a.columns) {
    auto j = std::find(b.columns.begin(), b.columns.end(), column);
    column_in_b.push_back(
        j == b.columns.end() ? std::nullopt : std::optional(static_cast<std::size_t>(j - b.columns.begin())));
  }
  for (const auto &key : a.order) {
    auto found = b.rows.find(key);
    if (found == b.rows.end()) continue;
    const std::vector<Cell> &ra = a.rows.at(key)->cells, &rb = found->second->cells;
    for (std::size_t i = 0; i < a.columns.size(); ++i) {
      if (!column_in_b[i]) continue;
      const Cell &va = ra[i], &vb = rb[*column_in_b[i]];
      if (va == vb) continue;
      report->changes.push_back({"cell",
                                 table,
                                 "changed",
                                 row_subject(table, key) + " " + a.columns[i],
                                 cell_text(va),
                                 cell_text(vb),
                                 {}});
    }
  }
}

// The side's table of that name; null when the side has no such table.
const TableData *table_of(const Tables &tables, const char *table) {
  auto it = tables.find(table);
  return it == tables.end() ? nullptr : &it->second;
}

std::map<std::string, Json> callers_by_name(const SideData &side) {
  std::map<std::string, Json> out;
  for (const Json &c : side.callers) out[c["role"].get<std::string>()] = c;
  return out;
}

const Keyed &answers_of(const SideData &side, const std::string &caller) {
  static const Keyed kNone;
  auto it = side.answers.find(caller);
  return it == side.answers.end() ? kNone : it->second;
}

const std::vector<CellAnswer> &commands_of(const SideData &side, const std::string &caller) {
  static const std::vector<CellAnswer> kNone;
  auto it = side.commands.find(caller);
  return it == side.commands.end() ? kNone : it->second;
}

// A role on one side only: one block naming its column and group, and how much it may run there.
void compare_roles(const SideData *docs, Report *report) {
  std::map<std::string, Json> callers[2] = {callers_by_name(docs[0]), callers_by_name(docs[1])};
  for (int s = 0; s < 2; ++s)
    for (const auto &[name, c] : callers[s]) {
      if (callers[1 - s].count(name)) continue;
      Change change{"role", "roles", s == 0 ? "removed" : "added", name, "", "", {}};
      change.lines.push_back(c["kind"].get<std::string>() + " role, column " +
                             c["column"].get<std::string>() +
                             (c["gid"].is_null() ? std::string(", no group")
                                                 : ", group id " + std::to_string(c["gid"].get<long>())));
      const std::vector<CellAnswer> &cells = commands_of(docs[s], name);
      auto runs = std::count_if(cells.begin(), cells.end(),
                                [](const CellAnswer &a) { return a.verdict == Verdict::kYes; });
      change.lines.push_back(std::string(s == 0 ? "could" : "may") + " run " + std::to_string(runs) + " of " +
                             std::to_string(cells.size()) + " cli rows");
      report->changes.push_back(std::move(change));
    }
}

// Where the new side holds the old side's command subjects, and which subjects of each side are
// told by their row's block: found once for every caller.
struct CommandPairing {
  std::vector<std::optional<std::size_t>> in_new;  // by old subject
  std::vector<bool> in_old;                        // by new subject
  std::vector<bool> moved[2];
};

CommandPairing pair_commands(const SideData *docs, const Report &report) {
  CommandPairing p;
  for (const std::string &key : docs[0].command_keys) {
    auto found = docs[1].command_at.find(key);
    p.in_new.push_back(found == docs[1].command_at.end() ? std::nullopt : std::optional(found->second));
  }
  for (const std::string &key : docs[1].command_keys) p.in_old.push_back(docs[0].command_at.count(key) > 0);
  for (int s = 0; s < 2; ++s)
    for (const std::string &key : docs[s].command_keys) p.moved[s].push_back(report.moved.count(key) > 0);
  return p;
}

// The commands' answers of a caller both sides have, by the old side's subjects in their order.
// The verdicts are compared; a reason that changed under the same verdict is no change.
void compare_old_commands(const SideData *docs, const std::string &name, const CommandPairing &p,
                          Report *report) {
  const std::vector<CellAnswer> &a = commands_of(docs[0], name), &b = commands_of(docs[1], name);
  for (std::size_t k = 0; k < a.size(); ++k) {
    if (p.moved[0][k]) continue;
    const CellAnswer *other = p.in_new[k] && *p.in_new[k] < b.size() ? &b[*p.in_new[k]] : nullptr;
    if (a[k].verdict == Verdict::kError || (other != nullptr && other->verdict == Verdict::kError))
      report->errors = true;
    if (other != nullptr && std::strcmp(cell_name(a[k]), cell_name(*other)) == 0) continue;
    std::string va = with_reason(a[k]), vb = other == nullptr ? "-" : with_reason(*other);
    report->changes.push_back({"answer", name, change_of(va, vb), docs[0].command_keys[k], va, vb, {}});
  }
}

// The commands' answers of a caller that only the new side asks.
void compare_new_commands(const SideData *docs, const std::string &name, const CommandPairing &p,
                          Report *report) {
  const std::vector<CellAnswer> &a = commands_of(docs[0], name), &b = commands_of(docs[1], name);
  for (std::size_t k = 0; k < b.size(); ++k) {
    if ((p.in_old[k] && !a.empty()) || p.moved[1][k]) continue;
    std::string vb = with_reason(b[k]);
    report->changes.push_back({"answer", name, change_of("-", vb), docs[1].command_keys[k], "-", vb, {}});
  }
}

// The answers of the callers both sides have, to the questions both sides ask.
void compare_answers(const SideData *docs, Report *report) {
  std::map<std::string, Json> before = callers_by_name(docs[0]);
  CommandPairing pairing = pair_commands(docs, *report);
  for (const Json &c : docs[1].callers) {
    std::string name = c["role"].get<std::string>();
    if (!before.count(name)) continue;
    compare_old_commands(docs, name, pairing, report);
    const Keyed &a = answers_of(docs[0], name), &b = answers_of(docs[1], name);
    for (const auto &[key, value] : a.items()) {
      const Json *other = b.find(key);
      std::string va = value.get<std::string>();
      std::string vb = other == nullptr ? "-" : other->get<std::string>();
      // A question about a row one side lacks: told by the row's block.
      std::string asked = key.substr(key.find(' ') + 1);
      std::string snmp = key.rfind("SNMP ", 0) == 0 ? "SNMP " + asked.substr(asked.find(' ') + 1) : "";
      bool moved = report->moved.count(key) || report->moved.count("command " + asked) ||
                   report->moved.count(snmp) ||
                   (key.rfind("help ", 0) == 0 && report->moved.count("command " + asked));
      if (moved) continue;
      if (says(va) == Says::kError || says(vb) == Says::kError) report->errors = true;
      // The verdicts are compared; a reason that changed under the same verdict is no change.
      auto verdict = [](const std::string &v) { return v.substr(0, v.find(" (")); };
      if (verdict(va) == verdict(vb)) continue;
      report->changes.push_back({"answer", name, change_of(va, vb), key, va, vb, {}});
    }
    compare_new_commands(docs, name, pairing, report);
    for (const auto &[key, value] : b.items())
      if (!a.find(key) && !report->moved.count(key) && key.rfind("help ", 0) != 0 &&
          !report->moved.count("command " + key.substr(key.find(' ') + 1)))
        report->changes.push_back({"answer",
                                   name,
                                   change_of("-", value.get<std::string>()),
                                   key,
                                   "-",
                                   value.get<std::string>(),
                                   {}});
  }
}

void compare_rules(const SideData *docs, Report *report) {
  const Keyed &before = docs[0].rules, &rules_after = docs[1].rules;
  for (const auto &[subject_key, rule_before] : before.items()) {
    const Json *after = rules_after.find(subject_key);
    if (after == nullptr) continue;  // a row one side lacks: its block tells it
    std::span<const char *const> names = subject_key.rfind("command ", 0) == 0
                                             ? std::span<const char *const>(kCommandRules)
                                             : std::span<const char *const>(kSnmpRules);
    for (std::size_t i = 0; i < rule_before.size() && i < names.size(); ++i) {
      std::string a = rule_before[i].get<std::string>();
      std::string b = i < after->size() ? (*after)[i].get<std::string>() : "-";
      if (a != b)
        report->changes.push_back({"rule", "rules", "changed", subject_key + " " + names[i], a, b, {}});
    }
  }
}

// ---- Showing -----------------------------------------------------------------------------------

// The settings that apply to both sides, as given.
std::vector<std::string> settings_of(const Args &args) {
  std::vector<std::string> out;
  for (const Option &o : sim_options())
    if (const std::string *v = args.value(o.name)) out.push_back("--" + o.name + (o.value ? " " + *v : ""));
  return out;
}

std::string csv_field(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

std::string markdown_cell(const std::string &text) {
  std::string out;
  for (char c : printable(text)) out += c == '|' ? std::string("\\|") : std::string(1, c);
  return out;
}

bool is_block(const Change &c) { return c.section == "role" || c.section == "row"; }

void print_text(std::FILE *out, const Json &header, const Report &r) {
  for (const char *side : {"old", "new"})
    for (const auto &[name, f] : header[side]["files"].items())
      std::fprintf(out, "%s %-7s %s%s\n", side, name.c_str(), printable(f["path"].get<std::string>()).c_str(),
                   f["sha256"].is_null() ? "" : ("  sha256 " + f["sha256"].get<std::string>()).c_str());
  std::string settings;
  for (const Json &s : header["settings"]) settings += " " + s.get<std::string>();
  std::fprintf(out, "settings%s\n\n", settings.empty() ? " none" : settings.c_str());
  std::size_t who = 0, subj = 0;
  for (const Change &c : r.changes)
    if (!is_block(c)) {
      who = std::max(who, printable(c.who).size());
      subj = std::max(subj, printable(c.subject).size());
    }
  for (const Change &c : r.changes) {
    if (is_block(c)) {
      std::fprintf(out, "%s %s: %s\n", c.section == "role" ? "role" : (c.who + " row").c_str(),
                   c.change.c_str(), printable(c.subject).c_str());
      for (const std::string &l : c.lines) std::fprintf(out, "  %s\n", printable(l).c_str());
      continue;
    }
    std::fprintf(out, "%-*s  %-7s  %-*s  %s -> %s\n", static_cast<int>(who), printable(c.who).c_str(),
                 c.change.c_str(), static_cast<int>(subj), printable(c.subject).c_str(),
                 printable(c.before).c_str(), printable(c.after).c_str());
  }
  if (r.changes.empty()) std::fprintf(out, "no changes\n");
}

void print_markdown(std::FILE *out, const Json &header, const Report &r) {
  std::fprintf(out, "| side | file | path | sha256 |\n|---|---|---|---|\n");
  for (const char *side : {"old", "new"})
    for (const auto &[name, f] : header[side]["files"].items())
      std::fprintf(out, "| %s | %s | %s | %s |\n", side, name.c_str(),
                   markdown_cell(f["path"].get<std::string>()).c_str(),
                   f["sha256"].is_null() ? "" : f["sha256"].get<std::string>().c_str());
  std::string settings;
  for (const Json &s : header["settings"]) settings += (settings.empty() ? "" : " ") + s.get<std::string>();
  std::fprintf(out, "\nSettings: %s\n\n", settings.empty() ? "none" : markdown_cell(settings).c_str());
  for (const Change &c : r.changes)
    if (is_block(c)) {
      std::fprintf(out, "- **%s %s**: %s\n", c.section == "role" ? "role" : (c.who + " row").c_str(),
                   c.change.c_str(), markdown_cell(c.subject).c_str());
      for (const std::string &l : c.lines) std::fprintf(out, "  - %s\n", markdown_cell(l).c_str());
    }
  bool table = false;
  for (const Change &c : r.changes) {
    if (is_block(c)) continue;
    if (!table) std::fprintf(out, "\n| who | change | subject | old | new |\n|---|---|---|---|---|\n");
    table = true;
    std::fprintf(out, "| %s | %s | %s | %s | %s |\n", markdown_cell(c.who).c_str(), c.change.c_str(),
                 markdown_cell(c.subject).c_str(), markdown_cell(c.before).c_str(),
                 markdown_cell(c.after).c_str());
  }
  if (r.changes.empty()) std::fprintf(out, "No changes.\n");
}

void print_csv(std::FILE *out, const Report &r) {
  std::fprintf(out, "section,who,change,subject,old,new\r\n");
  for (const Change &c : r.changes) {
    std::string before = c.before, after = c.after;
    if (is_block(c)) {
      std::string joined;
      for (const std::string &l : c.lines) joined += (joined.empty() ? "" : "; ") + l;
      (c.change == "removed" ? before : after) = joined;
    }
    std::fprintf(out, "%s,%s,%s,%s,%s,%s\r\n", c.section.c_str(), csv_field(c.who).c_str(), c.change.c_str(),
                 csv_field(c.subject).c_str(), csv_field(before).c_str(), csv_field(after).c_str());
  }
}

Json report_json(const Json &header, const Report &r) {
  Json changes = Json::array();
  for (const Change &c : r.changes) {
    Json item = {{"section", c.section}, {"who", c.who}, {"change", c.change}, {"subject", c.subject}};
    if (is_block(c))
      item["lines"] = c.lines;
    else {
      item["old"] = c.before;
      item["new"] = c.after;
    }
    changes.push_back(item);
  }
  return {{"old", header["old"]},
          {"new", header["new"]},
          {"settings", header["settings"]},
          {"changes", changes},
          {"changed", !r.changes.empty()}};
}

// ---- The subcommand ----------------------------------------------------------------------------

// The two sides from the operands or the four database options, with their group files; false
// after reporting a usage error or a missing file.
bool sides_from(const std::string &name, const Args &args, Io &io, Side *sides, int *status) {
  if (args.has("static") || args.has("dynamic")) {
    *status = usage_error(io, name +
                                  " compares two sides: give OLD NEW, or --old-static, --old-dynamic, "
                                  "--new-static and --new-dynamic");
    return false;
  }
  const char *kFlags[2][3] = {{"old-static", "old-dynamic", "old-group"},
                              {"new-static", "new-dynamic", "new-group"}};
  bool by_flags = false;
  for (auto &pair : kFlags)
    for (int i = 0; i < 2; ++i) by_flags = by_flags || args.has(pair[i]);
  if (by_flags == (args.operands().size() == 2)) {
    *status =
        usage_error(io, "give OLD NEW (directories holding db and dynamic), or the four database options");
    return false;
  }
  for (int s = 0; s < 2; ++s) {
    if (by_flags) {
      for (int i = 0; i < 2; ++i)
        if (!args.has(kFlags[s][i])) {
          *status = usage_error(io, std::string("--") + kFlags[s][i] + " is missing");
          return false;
        }
      sides[s] = {*args.value(kFlags[s][0]), *args.value(kFlags[s][1]), std::nullopt};
    } else {
      sides[s] = {args.operands()[s] + "/db", args.operands()[s] + "/dynamic", std::nullopt};
    }
    if (const std::string *g = args.value(kFlags[s][2]))
      sides[s].group = *g;
    else if (const std::string *both = args.value("group"))
      sides[s].group = *both;
    std::vector<const std::string *> paths = {&sides[s].static_db, &sides[s].dynamic_db};
    for (const std::string *path : paths)
      if (std::optional<std::string> problem = database_file_problem(*path)) {
        *status = fail(io, *problem, {{"side", s == 0 ? "old" : "new"}, {"path", *path}});
        return false;
      }
    if (sides[s].group)
      if (std::optional<std::string> problem = not_a_regular_file(*sides[s].group)) {
        *status = fail(io, "cannot read the group file: " + *problem, {{"side", s == 0 ? "old" : "new"}});
        return false;
      }
  }
  return true;
}

// The functional area of each command subject: the new side's, else the old side's.
std::map<std::string, std::string> areas_of(const Tables &old_side, const Tables &new_side) {
  std::map<std::string, std::string> out;
  for (const Tables *side : {&old_side, &new_side}) {
    const TableData *cli = table_of(*side, schema::kCli);
    if (cli == nullptr) continue;
    int command = cli->column(column_name(trace::Column::kCommandName));
    int option = cli->column(column_name(trace::Column::kOption));
    int area = cli->column(column_name(trace::Column::kFunctionalArea));
    if (command < 0 || area < 0) continue;
    for (const Row &r : cli->rows) {
      const Cell &name = r.cells[static_cast<std::size_t>(command)];
      if (!name) continue;
      std::string opt = option < 0 ? "" : r.cells[static_cast<std::size_t>(option)].value_or("");
      out["command " + *name + (opt.empty() ? "" : " " + opt)] =
          r.cells[static_cast<std::size_t>(area)].value_or("");
    }
  }
  return out;
}

// What both sides' tables as stored tell, found from the tables alone: the rows and cells that
// differ, and the functional areas.
struct TablesCompared {
  Report report;  // its changes and the subjects of rows one side lacks
  std::map<std::string, std::string> areas;
};

// Asks both sides at once, each in its parts, and compares their tables as stored while the
// children still ask; false after reporting.
bool ask_both(const Side *sides, Io &io, SideData *data, TablesCompared *compared, int *status) {
  std::array<Child, kChildren> children;
  std::array<std::string, kChildren> asking;
  for (std::size_t i = 0; i < kChildren; ++i) asking[i] = sides[i / kPerSide].static_db;
  const std::set<std::string> none;
  std::string error;
  auto start = [&](std::size_t i, const std::set<std::string> &taken) {
    return start_side(sides[i / kPerSide], static_cast<Part>(i % kPerSide), taken, &children[i], &error);
  };
  constexpr std::size_t kNewCommands = kPerSide + static_cast<std::size_t>(Part::kCommands);
  constexpr std::size_t kNewRules = kPerSide + static_cast<std::size_t>(Part::kRules);
  // The new side's commands and rules last: while the others ask, this process finds what the
  // two sides' command questions read alike.
  bool started = true;
  for (std::size_t i = 0; i < kChildren && started; ++i)
    if (i != kNewCommands && i != kNewRules) started = start(i, none);
  std::set<std::string> taken = started ? names_to_take(sides[0], sides[1]) : none;
  started = started && start(kNewCommands, taken) && start(kNewRules, taken);
  if (!started) {
    abandon(children);
    *status = fail(io, error);
    return false;
  }
  // Started once every child is: a child forked beside a running thread could inherit a lock it holds.
  std::optional<Tables> tables[2];
  Json files[2];
  std::string table_errors[2];
  std::thread reader([&] {
    for (std::size_t s = 0; s < 2; ++s) {
      tables[s] = tables_of(sides[s], &table_errors[s]);
      // Hashed only once the files have been read as databases: a file that is none is refused
      // without being read through.
      if (tables[s]) files[s] = files_of(sides[s]);
    }
    if (!tables[0] || !tables[1]) return;
    for (const char *table : {schema::kCli, schema::kMof, "snmp", schema::kUdrole})
      compare_table(table, table_of(*tables[0], table), table_of(*tables[1], table), &compared->report);
    compared->areas = areas_of(*tables[0], *tables[1]);
  });
  if (!collect(children, asking, &reader, &error)) {
    *status = fail(io, error);
    return false;
  }
  if (!taken.empty()) {
    // The answers are taken only from a run whose every part ran clean, with the same callers on
    // both sides; anything else and the new side is asked again in full, as if nothing had been
    // taken: its failed statements, problems and all.
    bool clean = true;
    for (const Child &c : children)
      clean = clean && c.read && ran_clean(c) && !c.doc["document"].contains("problem");
    const std::size_t rest = static_cast<std::size_t>(Part::kRest);
    clean = clean &&
            children[rest].doc["document"]["callers"] == children[kPerSide + rest].doc["document"]["callers"];
    clean = clean && take_answers(children[static_cast<std::size_t>(Part::kCommands)].answers,
                                  children[static_cast<std::size_t>(Part::kRules)].answers,
                                  &children[kNewCommands].answers, &children[kNewRules].answers);
    if (!clean) {
      children[kNewCommands] = Child();
      children[kNewRules] = Child();
      if (!start(kNewCommands, none)) {
        *status = fail(io, error);
        return false;
      }
      if (!start(kNewRules, none)) {
        abandon(std::span<Child>(&children[kNewCommands], 1));
        *status = fail(io, error);
        return false;
      }
      if (!collect(std::span<Child>(&children[kNewCommands], 2),
                   std::span<const std::string>(&asking[kNewCommands], 2), nullptr, &error)) {
        *status = fail(io, error);
        return false;
      }
    }
  }
  std::array<Json, kChildren> got;
  for (std::size_t i = 0; i < kChildren; ++i) got[i] = document_of(children[i]);
  for (Json &doc : got)
    if (doc.contains("problem")) {
      *status = fail(io, doc["problem"].get<std::string>(),
                     doc.contains("printed") ? Json{{"printed", doc["printed"]}} : Json::object());
      return false;
    }
  for (std::size_t s = 0; s < 2; ++s)
    if (!tables[s]) {
      *status = fail(io, "the tables of " + sides[s].static_db + " cannot be read: " + table_errors[s]);
      return false;
    }
  for (std::size_t i = 0; i < kChildren; ++i)
    if (!children[i].read) {
      *status = fail(io, "the process asking about " + asking[i] + " ended without an answer");
      return false;
    }
  for (std::size_t s = 0; s < 2; ++s) {
    side_data(got.data() + kPerSide * s, children.data() + kPerSide * s, &data[s]);
    data[s].tables = std::move(*tables[s]);
    data[s].files = std::move(files[s]);
  }
  return true;
}

// A caller's answers to the commands of rows one side only has.
std::vector<RowAnswer> row_answers_of(const SideData *docs, const Report &report) {
  std::vector<RowAnswer> out;
  for (int s = 0; s < 2; ++s)
    for (const Json &c : docs[s].callers) {
      std::string name = c["role"].get<std::string>();
      const std::vector<CellAnswer> &cells = commands_of(docs[s], name);
      for (std::size_t k = 0; k < cells.size(); ++k) {
        const std::string &key = docs[s].command_keys[k];
        if (docs[1 - s].command_at.count(key) || !report.moved.count(key)) continue;
        out.push_back({name, s == 0 ? "removed" : "added", key, with_reason(cells[k])});
      }
    }
  return out;
}

}  // namespace

bool compute_diff(const std::string &name, const Args &args, Io &io, DiffModel *model, int *status) {
  Side sides[2];
  *status = kExitYes;
  if (!sides_from(name, args, io, sides, status)) return false;
  if (!sim_pose_as(std::nullopt, false)) {
    *status =
        fail(io, name + " asks as every caller: it needs the simulated platform of a development build");
    return false;
  }

  SideData docs[2];
  TablesCompared compared;
  if (!ask_both(sides, io, docs, &compared, status)) return false;
  for (int s = 0; s < 2; ++s)
    for (const Json &w : docs[s].no_group) {
      warn(io, std::string(s == 0 ? "old" : "new") + " side: " + w.get<std::string>());
      model->no_group = true;
    }

  Report report;
  compare_roles(docs, &report);
  for (Change &c : compared.report.changes) report.changes.push_back(std::move(c));
  report.moved = std::move(compared.report.moved);
  compare_answers(docs, &report);
  compare_rules(docs, &report);

  model->header = {{"old", {{"files", docs[0].files}}},
                   {"new", {{"files", docs[1].files}}},
                   {"settings", settings_of(args)}};
  model->row_answers = row_answers_of(docs, report);
  model->areas = std::move(compared.areas);
  model->changes = std::move(report.changes);
  model->errors = report.errors;
  return true;
}

const std::vector<Option> &diff_side_options() {
  static const std::vector<Option> kOptions = {
      {"old-static", "FILE", "the old static database"},
      {"old-dynamic", "FILE", "the old dynamic database"},
      {"new-static", "FILE", "the new static database"},
      {"new-dynamic", "FILE", "the new dynamic database"},
      {"group", "FILE", "the group(5) file of both sides, instead of the system's groups"},
      {"old-group", "FILE", "the old side's group(5) file"},
      {"new-group", "FILE", "the new side's group(5) file"},
  };
  return kOptions;
}

namespace {

int run_diff(const Args &args, Io &io) {
  std::string format = args.value("format") ? *args.value("format") : args.json() ? "json" : "text";
  if (format != "text" && format != "json" && format != "markdown" && format != "csv")
    return usage_error(io, "--format is text, json, markdown or csv, not " + quote(format));
  if (args.json() && format != "json") return usage_error(io, "give one of --json and --format");
  DiffModel model;
  int status = kExitYes;
  if (!compute_diff("diff", args, io, &model, &status)) return status;
  Report report;
  report.changes = std::move(model.changes);
  report.errors = model.errors;
  const Json &header = model.header;
  if (format == "json")
    print_json(io.out, report_json(header, report));
  else if (format == "markdown")
    print_markdown(io.out, header, report);
  else if (format == "csv")
    print_csv(io.out, report);
  else
    print_text(io.out, header, report);
  if (report.errors) {
    warn(io, "some questions could not be answered (\"error\" above, or in either side's answers)");
    return kExitError;
  }
  if (model.no_group) return kExitError;
  return report.changes.empty() ? kExitYes : kExitNo;
}

const Registration kDiff({
    "diff",
    "[OLD NEW]",
    "show what a new pair of databases changes, caller by caller",
    "Compares two pairs of databases.  First a header names both sides: each file with\n"
    "its SHA-256, each side's group file, and the simulator settings, which apply to\n"
    "both sides alike.  Then:\n"
    "  a role of one side only: one block naming its column and group, and how many cli\n"
    "    rows it may run there;\n"
    "  a row of cli, mof, snmp or udrole on one side only: one block with its ROWID and\n"
    "    every cell as stored;\n"
    "  each cell of a row on both sides that differs, shown exactly as stored (a cell\n"
    "    \"I\" is shown as \"I\"): help texts, functional areas, Hidden, privilege, REST and\n"
    "    standby availability, platform type, version, rules, access cells;\n"
    "  for every caller of both sides, each answer that changed: each command and option\n"
    "    (yes, yes-with-privilege, no, with the library's reason), each SNMP object read\n"
    "    and write, each class and property of its permission listing, and the commands\n"
    "    its help listing shows;\n"
    "  for every command, option and SNMP object of both sides, the library's reading of\n"
    "    its context, logical-switch, admin-domain, access-gateway, REST and standby\n"
    "    columns (rbac_vf_type_get, ..., rbac_oxli_get).\n"
    "OLD and NEW are directories holding db and dynamic; or give the four files with\n"
    "--old-static, --old-dynamic, --new-static and --new-dynamic.  --group names one group\n"
    "file for both sides, --old-group and --new-group one for each.\n"
    "\n"
    "Each side is asked by processes of its own, all at once, their embedded library\n"
    "pointed at that side's files and groups (a grant with privilege is then reported,\n"
    "not performed).  --format text (the default), json, markdown or csv.",
    [] {
      std::vector<Option> options = diff_side_options();
      options.push_back({"format", "FORMAT", "text, json, markdown or csv"});
      return options;
    }(),
    kPrintsData | kAsksAsEveryCaller | kTwoSides,
    0,
    2,
    "0 nothing changed, 1 something changed, 2 a side cannot be read, a question could\n"
    "not be answered, or a role column of either side has no group.",
    run_diff,
    Complete::kFiles,
    Complete::kFiles,
});

}  // namespace
}  // namespace rbac_tool

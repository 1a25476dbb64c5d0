// rbac test: a decision table run against the library.  Each case names a caller, a question, the
// platform's settings and the answer expected; each is asked as check, snmp and class ask, with
// the library's trace on, so that a failing case is shown with the explanation of its answer and
// the rows no case read are named by their ROWIDs.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "db/db.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// ---- The cases file ------------------------------------------------------------------------------

enum class Kind { kCommand, kSnmp, kClass };

struct Case {
  int line = 0;
  std::string text;  // the line as written, blanks at its ends trimmed
  std::string role;  // "-": no role; "remotedomain": the remote-domain caller
  Kind kind = Kind::kCommand;
  Question question;   // kCommand
  std::string family;  // kSnmp
  unsigned nominator = 0;
  int shortcut = 0, chassis = 0, chassis_objects = 0;
  std::string class_name;  // kClass
  std::optional<std::string> property;
  unsigned mode = 1;  // kSnmp, kClass
  Args settings;
  std::optional<std::string> want_answer, want_reason;
};

const char *const kAnswers[] = {"yes", "yes-with-privilege", "no", "error"};

bool is_reason_name(const std::string &word) {
  for (int i = 0; i < static_cast<int>(trace::Reason::kCount); ++i)
    if (word == trace::reason_name(static_cast<trace::Reason>(i))) return true;
  return false;
}

// The line split at each '|' outside double quotes; false for a quote left open.
bool split_fields(const std::string &line, std::vector<std::string> *fields) {
  fields->assign(1, "");
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    char c = line[i];
    if (quoted && c == '\\' && i + 1 < line.size()) {
      fields->back() += c;
      fields->back() += line[++i];
      continue;
    }
    if (c == '"') quoted = !quoted;
    if (c == '|' && !quoted)
      fields->emplace_back();
    else
      fields->back() += c;
  }
  return !quoted;
}

// The words of one field: blanks between words; a word in double quotes may hold anything, with
// \" and \\ for a quote and a backslash, and may be empty ("").
std::vector<std::string> words_of(const std::string &field) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < field.size()) {
    if (field[i] == ' ' || field[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (field[i] == '"') {
      for (++i; i < field.size() && field[i] != '"'; ++i) {
        if (field[i] == '\\' && i + 1 < field.size()) ++i;
        word += field[i];
      }
      ++i;
    } else {
      while (i < field.size() && field[i] != ' ' && field[i] != '\t') word += field[i++];
    }
    words.push_back(std::move(word));
  }
  return words;
}

bool parse_nominator(const std::string &text, unsigned *out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  unsigned long v = std::strtoul(text.c_str(), nullptr, 10);
  if (errno != 0 || v > UINT_MAX) return false;
  *out = static_cast<unsigned>(v);
  return true;
}

bool parse_command_question(const std::vector<std::string> &w, Case *c, std::string *error) {
  const std::string &kind = w[0];
  std::size_t n = w.size();
  c->kind = Kind::kCommand;
  Question &q = c->question;
  if (n < 2 || (kind == "check" && n > 3) || (kind == "check-any" && n != 2) ||
      (kind == "check-char" && (n != 3 || w[2].size() != 1))) {
    *error = "a command question is 'check COMMAND [OPTION]', 'check-any COMMAND' or 'check-char COMMAND C'";
    return false;
  }
  q.command = w[1];
  if (kind == "check-any") {
    q.entry = Entry::kAny;
  } else if (kind == "check-char") {
    q.entry = Entry::kOptChar;
    q.option = w[2];
  } else if (n == 3) {
    q.entry = Entry::kOption;
    q.option = w[2];
  } else {
    q.entry = Entry::kNoOption;
  }
  return true;
}

bool parse_snmp_question(const std::vector<std::string> &w, Case *c, std::string *error) {
  std::size_t n = w.size();
  c->kind = Kind::kSnmp;
  std::optional<unsigned> mode = n >= 4 ? parse_mode(w[3]) : std::nullopt;
  if (n < 4 || !parse_nominator(w[2], &c->nominator) || !mode || *mode == 3) {
    *error = "an SNMP question is 'snmp FAMILY NOMINATOR read|write [chassis] [chassis-objects] [shortcut]'";
    return false;
  }
  c->family = w[1];
  c->mode = *mode;
  for (std::size_t i = 4; i < n; ++i) {
    if (w[i] == "chassis")
      c->chassis = 1;
    else if (w[i] == "chassis-objects")
      c->chassis_objects = 1;
    else if (w[i] == "shortcut")
      c->shortcut = 1;
    else {
      *error = "an SNMP question takes chassis, chassis-objects and shortcut, not " + quote(w[i]);
      return false;
    }
  }
  return true;
}

bool parse_class_question(const std::vector<std::string> &w, Case *c, std::string *error) {
  std::size_t n = w.size();
  c->kind = Kind::kClass;
  std::optional<unsigned> mode = n >= 3 ? parse_mode(w[n - 1]) : std::nullopt;
  if (n < 3 || n > 4 || !mode) {
    *error = "a class question is 'class CLASS [PROPERTY] read|write|both'";
    return false;
  }
  c->class_name = w[1];
  if (n == 4) c->property = w[2];
  c->mode = *mode;
  return true;
}

bool parse_question(const std::vector<std::string> &w, Case *c, std::string *error) {
  if (w.empty()) {
    *error = "no question";
    return false;
  }
  const std::string &kind = w[0];
  if (kind == "check" || kind == "check-any" || kind == "check-char")
    return parse_command_question(w, c, error);
  if (kind == "snmp") return parse_snmp_question(w, c, error);
  if (kind == "class") return parse_class_question(w, c, error);
  *error = "a question begins with check, check-any, check-char, snmp or class, not " + quote(kind);
  return false;
}

bool parse_settings(const std::vector<std::string> &w, Case *c, std::string *error) {
  for (const std::string &word : w) {
    std::size_t eq = word.find('=');
    std::string name = word.substr(0, eq);
    const Option *found = nullptr;
    for (const Option &o : sim_options())
      if (o.name == name && name != "role") found = &o;
    if (found == nullptr) {
      std::vector<std::string> names;
      for (const Option &o : sim_options())
        if (o.name != "role") names.push_back(o.name);
      *error = unknown_name("setting", name, names);
      return false;
    }
    if ((found->value != nullptr) != (eq != std::string::npos)) {
      *error = found->value ? "setting " + quote(name) + " needs a value (" + name + "=" + found->value + ")"
                            : "setting " + quote(name) + " takes no value";
      return false;
    }
    c->settings.add_option(name, eq == std::string::npos ? std::string() : word.substr(eq + 1));
  }
  return true;
}

bool parse_expected(const std::vector<std::string> &w, Case *c, std::string *error) {
  std::size_t i = 0;
  if (i < w.size() && std::find(std::begin(kAnswers), std::end(kAnswers), w[i]) != std::end(kAnswers))
    c->want_answer = w[i++];
  if (i < w.size() && is_reason_name(w[i])) c->want_reason = w[i++];
  if (i != w.size() || (!c->want_answer && !c->want_reason)) {
    *error = "the expected answer is yes, yes-with-privilege, no or error, and/or a reason name (" +
             std::string(i < w.size() ? "not " + quote(w[i]) : "none given") + ")";
    return false;
  }
  return true;
}

// One line: ROLE | QUESTION | [SETTINGS |] EXPECTED.  False with *error for a malformed line.
bool parse_case(const std::string &line, Case *c, std::string *error) {
  std::vector<std::string> fields;
  if (!split_fields(line, &fields)) {
    *error = "a double quote is not closed";
    return false;
  }
  if (fields.size() != 3 && fields.size() != 4) {
    *error = "a case is ROLE | QUESTION | [SETTINGS |] EXPECTED";
    return false;
  }
  std::vector<std::string> role = words_of(fields[0]);
  if (role.size() != 1) {
    *error = "the role is one word (a role, remotedomain, or - for no role)";
    return false;
  }
  c->role = role[0];
  return parse_question(words_of(fields[1]), c, error) &&
         (fields.size() == 3 || parse_settings(words_of(fields[2]), c, error)) &&
         parse_expected(words_of(fields.back()), c, error);
}

std::string trimmed(const std::string &text) {
  std::size_t a = text.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  std::size_t b = text.find_last_not_of(" \t\r");
  return text.substr(a, b - a + 1);
}

// ---- Asking ----------------------------------------------------------------------------------------

struct Outcome {
  std::string answer, reason;
  std::vector<std::string> explanation;                  // the answer told from the trace
  std::vector<std::shared_ptr<const KeptTrace>> traces;  // the library's records of each call
};

std::vector<std::string> lines_of(const std::string &text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    lines.push_back(text.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

Outcome ask_command(const Question &q) {
  Outcome o;
  LibraryAnswer a = ask_library(q);
  Explanation e = explain(q, a);
  o.answer =
      a.verdict == Verdict::kYes ? (elevates(a) ? "yes-with-privilege" : "yes") : verdict_name(a.verdict);
  o.reason = e.reason;
  char *text = nullptr;
  std::size_t size = 0;
  if (std::FILE *out = open_memstream(&text, &size)) {
    print_explanation(out, q, e, a);
    std::fclose(out);
    o.explanation = lines_of(std::string(text, size));
  }
  std::free(text);
  for (const StepAnswer &s : a.steps) o.traces.push_back(s.trace);
  return o;
}

// What a call's trace tells: the call, its result and reason, one line a step, and what it printed.
std::vector<std::string> told(const StepAnswer &c) {
  std::vector<std::string> lines = {c.call + " = " + result_name(c.result) + " (" +
                                    trace::reason_name(c.reason) + ")"};
  for (std::string &l : step_lines(*c.trace)) lines.push_back(std::move(l));
  for (const std::string &p : c.printed) lines.push_back("  prints      " + quote(p));
  return lines;
}

// One call of an SNMP or class question; a permission check (snmp, class) or a rule (the
// handlers), its reason that of the last result it traced.
StepAnswer traced_call(StepKind kind, std::string text, const std::function<int()> &ask) {
  return ask_step(kind, std::move(text), ask, true);
}

// The calls asked in order, all of them as the SNMP agent asks; the first that does not say yes
// decides, else the first.
Outcome outcome_of(const std::string &question, const std::vector<StepAnswer> &calls) {
  Outcome o;
  const StepAnswer *decider = &calls.front();
  for (const StepAnswer &c : calls)
    if (c.verdict != Verdict::kYes) {
      decider = &c;
      break;
    }
  o.answer = verdict_name(decider->verdict);
  o.reason = trace::reason_name(decider->reason);
  o.explanation.push_back("question: " + question);
  for (const StepAnswer &c : calls) {
    o.explanation.emplace_back();
    for (std::string &l : told(c)) o.explanation.push_back(std::move(l));
    o.traces.push_back(c.trace);
  }
  o.explanation.emplace_back();
  o.explanation.push_back("answer: " + o.answer + " (" + o.reason + ")");
  return o;
}

Outcome ask_snmp(const Case &c) {
  const char *fam = c.family.c_str();
  int mode = static_cast<int>(c.mode);
  std::string object = quote(c.family) + ", " + std::to_string(c.nominator);
  std::vector<StepAnswer> calls;
  calls.push_back(traced_call(
      StepKind::kPermission,
      "rbac_snmp_check(" + object + ", " + std::to_string(mode) + ", " + std::to_string(c.shortcut) + ")",
      [&] { return rbac_snmp_check(fam, c.nominator, mode, c.shortcut); }));
  calls.push_back(
      traced_call(StepKind::kContext,
                  "rbac_snmp_context_handler(" + object + ", " + std::to_string(c.chassis) + ", " +
                      std::to_string(c.chassis_objects) + ")",
                  [&] { return rbac_snmp_context_handler(fam, c.nominator, c.chassis, c.chassis_objects); }));
  calls.push_back(traced_call(StepKind::kContext,
                              "rbac_snmp_ad_type_handler(" + object + ", " + std::to_string(mode) + ")",
                              [&] { return rbac_snmp_ad_type_handler(fam, c.nominator, mode); }));
  return outcome_of(
      std::string("may the caller ") + (mode == 1 ? "read" : "write") + " SNMP object " + object + "?",
      calls);
}

Outcome ask_class(const Case &c) {
  std::string prop = c.property.value_or("");
  char *names[] = {prop.data()};
  int results[] = {0};
  rbac_props_t list{1, names, results};
  int failed_index = -1;
  std::string what = quote(c.class_name) + (c.property ? ", [" + quote(prop) + "]" : ", NULL");
  std::vector<StepAnswer> calls;
  calls.push_back(traced_call(
      StepKind::kPermission, "rbac_class_check(" + what + ", " + std::to_string(c.mode) + ")", [&] {
        return rbac_class_check(c.class_name.c_str(), c.property ? &list : nullptr, c.mode, &failed_index);
      }));
  return outcome_of(std::string("may the caller ") +
                        (c.mode == 1   ? "read"
                         : c.mode == 2 ? "write"
                                       : "read and write") +
                        " class " + quote(c.class_name) + (c.property ? " property " + quote(prop) : "") +
                        "?",
                    calls);
}

// Asks the case's question as its caller under its settings.
bool ask(const Case &c, Outcome *o, std::string *error) {
  return with_sim_settings(
      c.settings,
      [&] {
        if (c.role == "-")
          sim_pose_as(std::nullopt, false);
        else
          sim_pose_as(c.role, c.role == remote_domain_caller().name);
        if (const std::string *id = c.settings.value("role-id"))
          setenv(trace::env_name(trace::Env::kRoleId), id->c_str(), 1);
        switch (c.kind) {
          case Kind::kCommand:
            *o = ask_command(c.question);
            break;
          case Kind::kSnmp:
            *o = ask_snmp(c);
            break;
          case Kind::kClass:
            *o = ask_class(c);
            break;
        }
      },
      error);
}

bool passed(const Case &c, const Outcome &o) {
  return (!c.want_answer || *c.want_answer == o.answer) && (!c.want_reason || *c.want_reason == o.reason);
}

std::string expected_text(const Case &c) {
  if (c.want_answer && c.want_reason) return *c.want_answer + " (" + *c.want_reason + ")";
  return c.want_answer ? *c.want_answer : "(" + *c.want_reason + ")";
}

// ---- Coverage --------------------------------------------------------------------------------------

struct TableCoverage {
  std::string database, table;
  std::vector<int64_t> rows;       // every ROWID of the table
  std::vector<int64_t> untouched;  // those no case read
  std::string problem;             // why the table's rows cannot be listed
};

std::vector<TableCoverage> coverage(const std::set<std::tuple<std::string, std::string, int64_t>> &touched) {
  const char *static_db = trace::database_name(db::Database::kStatic);
  const char *dynamic_db = trace::database_name(db::Database::kDynamic);
  struct Where {
    const char *database, *table;
    const char *(*path)();
  };
  const Where kTables[] = {{static_db, schema::kCli, db::paths::static_db},
                           {static_db, schema::kMof, db::paths::static_db},
                           {static_db, schema::kSnmp, db::paths::static_db},
                           {dynamic_db, schema::kUdrole, db::paths::dynamic_db}};
  std::vector<TableCoverage> all;
  for (const Where &w : kTables) {
    TableCoverage t{w.database, w.table, {}, {}, {}};
    std::string error;
    std::unique_ptr<DatabaseFile> db = DatabaseFile::open(w.path(), &error);
    std::vector<std::vector<Cell>> rows;
    if (!db || db->query("SELECT ROWID FROM " + std::string(w.table) + " ORDER BY ROWID;", &rows, &error) !=
                   SQLITE_OK)
      t.problem = error;
    for (const auto &r : rows) {
      int64_t id = std::strtoll(r[0].value_or("0").c_str(), nullptr, 10);
      t.rows.push_back(id);
      if (!touched.count({w.database, w.table, id})) t.untouched.push_back(id);
    }
    all.push_back(std::move(t));
  }
  return all;
}

// ---- Reports ---------------------------------------------------------------------------------------

struct Result {
  const Case *c;
  Outcome o;
  bool pass;
  double seconds = 0;  // how long asking took
};

// The case's line without its alignment: runs of blanks outside double quotes made one blank, and
// none beside a '|' ("auditor | check zone-define | no").
std::string unaligned(const std::string &text) {
  std::string out;
  bool quoted = false, blank = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (quoted) {
      out += c;
      if (c == '\\' && i + 1 < text.size())
        out += text[++i];
      else if (c == '"')
        quoted = false;
      continue;
    }
    if (c == ' ' || c == '\t') {
      blank = true;
      continue;
    }
    if (c == '|') {
      out += out.empty() ? "|" : " |";
      blank = true;
      continue;
    }
    if (blank && !out.empty()) out += ' ';
    blank = false;
    out += c;
    if (c == '"') quoted = true;
  }
  return out;
}

std::string seconds_text(double seconds) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.6f", seconds);
  return buffer;
}

std::string xml_text(const std::string &text) {
  std::string out;
  for (char ch : printable(text)) {
    switch (ch) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += ch;
    }
  }
  return out;
}

std::string coverage_line(const TableCoverage &t) {
  if (!t.problem.empty()) return t.database + " " + t.table + ": the rows cannot be listed: " + t.problem;
  return t.database + " " + t.table + ": " + std::to_string(t.rows.size() - t.untouched.size()) + " of " +
         std::to_string(t.rows.size()) + " rows touched" +
         (t.untouched.empty() ? "" : "; untouched: " + rowid_list(t.untouched));
}

bool write_junit(const std::string &path, const std::string &suite, const std::vector<Result> &results,
                 const std::vector<TableCoverage> &tables, int failures, std::string *error) {
  std::ostringstream out;
  double total = 0;
  for (const Result &r : results) total += r.seconds;
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<testsuites name=\"rbac test\" tests=\"" << results.size() << "\" failures=\"" << failures
      << "\" time=\"" << seconds_text(total) << "\">\n"
      << "  <testsuite name=\"" << xml_text(suite) << "\" tests=\"" << results.size() << "\" failures=\""
      << failures << "\" errors=\"0\" time=\"" << seconds_text(total) << "\">\n";
  for (const Result &r : results) {
    out << "    <testcase classname=\"" << xml_text(suite) << "\" name=\"" << r.c->line << ": "
        << xml_text(unaligned(r.c->text)) << "\" time=\"" << seconds_text(r.seconds) << "\"";
    if (r.pass) {
      out << "/>\n";
      continue;
    }
    out << ">\n      <failure message=\"expected " << xml_text(expected_text(*r.c)) << ", answered "
        << xml_text(r.o.answer + " (" + r.o.reason + ")") << "\">";
    for (const std::string &l : r.o.explanation) out << xml_text(l) << "\n";
    out << "</failure>\n    </testcase>\n";
  }
  out << "    <system-out>";
  for (const TableCoverage &t : tables) out << xml_text(coverage_line(t)) << "\n";
  out << "</system-out>\n  </testsuite>\n</testsuites>\n";
  return write_file_atomically(path, out.str(), error);
}

// Opens the cases file at `path`; false after reporting on io when it cannot be read.
bool open_cases(const std::string &path, Io &io, std::ifstream *in, int *status) {
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *status = fail(io, "cannot read the cases: " + *problem);
    return false;
  }
  in->open(path);
  if (!*in) {
    *status = fail(io, "cannot read the cases " + quote(path) + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// The cases of the file `path` open as `in`; false after reporting on io when a line is
// malformed (every malformed line is named).
bool read_cases(std::ifstream &in, const std::string &path, Io &io, std::vector<Case> *cases, int *status) {
  std::vector<std::string> malformed;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    std::string text = trimmed(line);
    if (text.empty() || text[0] == '#') continue;
    Case c;
    c.line = number;
    c.text = text;
    std::string error;
    if (!parse_case(text, &c, &error))
      malformed.push_back(path + ":" + std::to_string(number) + ": " + error);
    else
      cases->push_back(std::move(c));
  }
  if (malformed.empty()) return true;
  for (std::size_t i = 0; i + 1 < malformed.size(); ++i) warn(io, malformed[i]);
  *status = fail(io, malformed.back(), {{"malformed", malformed}});
  return false;
}

// Every row with a ROWID the outcome's calls read, as (database, table, ROWID).
using Touched = std::set<std::tuple<std::string, std::string, int64_t>>;
void touch(const Outcome &o, Touched *touched) {
  for (const auto &kept : o.traces)
    for (const trace::Record &record : kept->records)
      if (const auto *row = std::get_if<trace::RowStep>(&record); row != nullptr && row->has_rowid)
        touched->insert({trace::database_name(row->database), trace::table_name(row->table), row->rowid});
}

void print_json_report(Io &io, const std::vector<Result> &results, const std::vector<TableCoverage> &tables,
                       int failures, bool all_covered) {
  Json list = Json::array();
  for (const Result &r : results) {
    Json item = {
        {"line", r.c->line},
        {"case", r.c->text},
        {"role", r.c->role},
        {"expected", {{"answer", json_cell(r.c->want_answer)}, {"reason", json_cell(r.c->want_reason)}}},
        {"answer", r.o.answer},
        {"reason", r.o.reason},
        {"passed", r.pass}};
    if (!r.pass) item["explanation"] = r.o.explanation;
    list.push_back(item);
  }
  Json cov = Json::array();
  for (const TableCoverage &t : tables)
    cov.push_back({{"database", t.database},
                   {"table", t.table},
                   {"rows", t.rows.size()},
                   {"untouched", t.untouched},
                   {"problem", t.problem.empty() ? Json(nullptr) : Json(t.problem)}});
  print_json(io.out, {{"cases", list},
                      {"count", results.size()},
                      {"passed", results.size() - failures},
                      {"failed", failures},
                      {"coverage", cov},
                      {"covered", all_covered}});
}

void print_text_report(Io &io, const std::string &path, const std::vector<Result> &results,
                       const std::vector<TableCoverage> &tables, int failures) {
  for (const Result &r : results) {
    if (r.pass) continue;
    std::fprintf(io.out, "FAIL %s:%d: %s\n", path.c_str(), r.c->line, printable(r.c->text).c_str());
    std::fprintf(io.out, "  expected  %s\n  answered  %s (%s)\n", expected_text(*r.c).c_str(),
                 r.o.answer.c_str(), r.o.reason.c_str());
    for (const std::string &l : r.o.explanation)
      std::fprintf(io.out, "  |%s%s\n", l.empty() ? "" : " ", printable(l).c_str());
    std::fprintf(io.out, "\n");
  }
  std::fprintf(io.out, "coverage:\n");
  for (const TableCoverage &t : tables) std::fprintf(io.out, "  %s\n", coverage_line(t).c_str());
  std::fprintf(io.out, "%zu cases: %zu passed, %d failed\n", results.size(), results.size() - failures,
               failures);
}

int run_test(const Args &args, Io &io) {
  const std::string &path = args.operands()[0];
  std::ifstream in;
  int status = kExitYes;
  if (!open_cases(path, io, &in, &status)) return status;
  if (!sim_pose_as(std::nullopt, false))
    return fail(io,
                "a decision test poses as each case's caller: it needs the simulated platform of a "
                "development build");
  std::vector<Case> cases;
  if (!read_cases(in, path, io, &cases, &status)) return status;
  std::vector<Result> results;
  Touched touched;
  int failures = 0;
  for (const Case &c : cases) {
    Result r{&c, {}, false};
    std::size_t failed_before = failed_statements().size();
    std::string error;
    auto started = std::chrono::steady_clock::now();
    if (!ask(c, &r.o, &error)) return fail(io, path + ":" + std::to_string(c.line) + ": " + error);
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    r.pass = passed(c, r.o);
    // A failed statement is the answer of a case that expects the error, not a failure of the run.
    if (r.pass && r.o.answer == "error") failed_statements().resize(failed_before);
    failures += r.pass ? 0 : 1;
    touch(r.o, &touched);
    results.push_back(std::move(r));
  }
  std::vector<TableCoverage> tables = coverage(touched);
  bool all_covered = true;
  for (const TableCoverage &t : tables) all_covered = all_covered && t.problem.empty() && t.untouched.empty();

  if (const std::string *junit = args.value("junit")) {
    std::string error;
    if (!write_junit(*junit, path, results, tables, failures, &error)) return fail(io, error);
  }
  if (args.json())
    print_json_report(io, results, tables, failures, all_covered);
  else
    print_text_report(io, path, results, tables, failures);
  if (failures > 0) return kExitNo;
  return args.has("require-coverage") && !all_covered ? kExitNo : kExitYes;
}

const Registration kTest({
    "test",
    "CASES",
    "run a decision table: expected answers, with the rows no case read",
    "Runs the cases of the file CASES, one a line:\n"
    "\n"
    "  ROLE | QUESTION | [SETTINGS |] EXPECTED\n"
    "\n"
    "ROLE is a role as --role takes it, remotedomain for a remote-domain caller, or - for\n"
    "a caller without a role.  QUESTION is one of\n"
    "  check COMMAND [OPTION]    as 'rbac check' asks (permission, context, access gateway)\n"
    "  check-any COMMAND         with any of its options (rbac_cli_any_opt_check)\n"
    "  check-char COMMAND C      with a one-character option (rbac_cli_optchar_check)\n"
    "  snmp FAMILY NOMINATOR read|write [chassis] [chassis-objects] [shortcut]\n"
    "                            as 'rbac snmp' asks (the three calls of the agent)\n"
    "  class CLASS [PROPERTY] read|write|both    as 'rbac class' asks\n"
    "SETTINGS are simulator settings without their dashes, NAME=VALUE or a flag's NAME\n"
    "(vf=1 current-vf=20 fid=20 ad=5 ad-feature=1 ag=1 board=157 svcexec role-id=...),\n"
    "over those given on the command line.  EXPECTED is yes, yes-with-privilege, no or\n"
    "error, then, or instead, the reason 'rbac explain' ends with (cell-grants,\n"
    "context-refused, ...).  Words are separated by blanks; a word in double quotes may\n"
    "hold blanks, '|' and '#', or be empty (\"\"), with \\\" and \\\\ inside.  Lines that begin\n"
    "with '#' and blank lines are left out.\n"
    "\n"
    "Each failing case is shown with the explanation of its answer, from the library's\n"
    "trace.  Then the coverage: the rows of cli, mof, snmp (static) and udrole (dynamic),\n"
    "by ROWID, that no case's question read.",
    {
        {"junit", "FILE", "also write the results as JUnit XML to FILE (written whole, then\nrenamed over FILE; a symbolic link there is replaced, not followed)"},
        {"require-coverage", nullptr, "exit 1 when a row was read by no case"},
    },
    kPrintsData | kAsksAsEveryCaller,
    1,
    1,
    "0 every case passed, 1 a case failed (or, with --require-coverage, a row was\n"
    "read by no case), 2 the cases cannot be read, a line is malformed, or a statement\n"
    "failed that no case expected.",
    run_test,
    Complete::kFiles,
});

}  // namespace
}  // namespace rbac_tool

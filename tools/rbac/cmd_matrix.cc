// rbac matrix: what each caller may run, command by command (or option by option), asked of the
// library as each caller in turn.
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

#include "db/db.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// One row of the matrix: a command (its row without option), or with --options one cli row.
struct Line {
  // option stays empty for a command's row without option and for a row whose option is NULL; area
  // keeps the text as the database spells it, or is empty when that column is NULL.
  std::string command, option, area;
};

// The commands (or rows) of the static database in ROWID order, read directly: they are the
// questions; the library gives the answers.
std::optional<std::vector<Line>> lines_of(bool options, unsigned area, std::string *error) {
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(db::paths::static_db(), error);
  if (!db) return std::nullopt;
  std::string command = column_name(trace::Column::kCommandName);
  std::string functional = column_name(trace::Column::kFunctionalArea);
  // Both queries return three columns in the same order, so the loop below reads r[0], r[1] and
  // r[2] without knowing which one ran. The grouped form gives one row per command, placed where
  // the command first appears: a command with rows 3 and 9 comes before one whose first row is 5.
  std::string sql = options ? "SELECT " + command + ", " + column_name(trace::Column::kOption) + ", " + functional +
                                  " FROM " + schema::kCli + " ORDER BY ROWID;"
                            : "SELECT " + command + ", '', " + functional + " FROM " + schema::kCli +
                                  " GROUP BY " + command + " ORDER BY min(ROWID);";
  std::vector<std::vector<Cell>> rows;
  if (db->query(sql, &rows, error) != SQLITE_OK) return std::nullopt;
  std::vector<Line> lines;
  for (const auto &r : rows) {
    // A NULL command leaves nothing to ask about, so the row is dropped rather than turned into an
    // empty name.
    if (!r[0]) continue;
    std::string row_area = r[2].value_or("");
    // area counts from 1 and 0 means no filter, so area 3 is compared with areas()[2]. The index
    // relies on the caller having checked the range. A row with no area has the text "" here and
    // matches no named area.
    if (area != 0 && strcasecmp(row_area.c_str(), names::areas()[area - 1]) != 0) continue;
    lines.push_back({*r[0], r[1].value_or(""), row_area});
  }
  return lines;
}

// The values serve as indexes into kCellForms, so the order here and the order of that table must
// change together.
enum class Cellv { kYes, kPrivileged, kNo, kError };

// How a cell is shown, by Cellv: its name (CSV and JSON), its mark and colour (text).
struct CellForm {
  // colour holds only the opening escape sequence; whoever prints it must add the reset after the
  // mark.
  const char *name, *mark, *colour;
};
constexpr CellForm kCellForms[] = {
    {"yes", "yes", "\033[32m"},                       // green
    {"yes-with-privilege", "yes*", "\033[33m"},       // yellow
    {"no", "no", "\033[2m"},                          // dim
    {"error", "ERR", "\033[1;31m"},                   // bold red
};
const CellForm &form(Cellv c) { return kCellForms[static_cast<std::size_t>(c)]; }

// Privilege matters only for a yes; an elevated flag on any other verdict is ignored. Every
// verdict other than yes and no becomes an error, so an unexpected one is never shown as a
// refusal.
Cellv cell_of(const CellAnswer &a) {
  if (a.verdict == Verdict::kYes) return a.elevated ? Cellv::kPrivileged : Cellv::kYes;
  return a.verdict == Verdict::kNo ? Cellv::kNo : Cellv::kError;
}

// Colour when asked, or on a terminal unless NO_COLOR is set to something (no-color.org).
bool use_colour(const std::string &when, std::FILE *out) {
  // The explicit choices are tested before the environment, so "always" colours the output even
  // when NO_COLOR is set or the output goes to a pipe.
  if (when == "always") return true;
  if (when == "never") return false;
  const char *no_colour = std::getenv("NO_COLOR");
  // An empty NO_COLOR counts as not set, and the terminal test still decides.
  if (no_colour != nullptr && *no_colour != '\0') return false;
  return isatty(fileno(out)) != 0;
}

// A CSV field: quoted when it holds a comma, a quote or a line break (RFC 4180).
std::string csv_field(const std::string &text) {
  if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
  std::string out = "\"";
  // A quote inside the field is doubled: a"b becomes "a""b" with the outer quotes. Commas and line
  // breaks are copied as they are, since the outer quotes protect them.
  for (char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

// What the matrix shows: its lines, the callers, and each caller's answer to each line.
struct Matrix {
  std::vector<Line> lines;
  std::vector<CallerRole> callers;
  // The outer index follows callers and the inner one follows lines. Both vectors must keep their
  // order and size once this is filled, because every printer pairs them by position.
  std::vector<std::vector<CellAnswer>> asked;  // [caller][line]
  Cellv cell(std::size_t c, std::size_t q) const { return cell_of(asked[c][q]); }
  const char *reason(std::size_t c, std::size_t q) const { return trace::reason_name(asked[c][q].reason); }
};

// The question a line asks.
Question question_of(const Line &l, bool options) {
  Question q;
  q.command = l.command;
  // Even with --options, a row whose option is empty is asked as the command alone. The option is
  // copied into the question only when there is one to ask about.
  q.entry = options && !l.option.empty() ? Entry::kOption : Entry::kNoOption;
  if (q.entry == Entry::kOption) q.option = l.option;
  return q;
}

// The reasons the cells give, in the order of the library's table, each once: the legend.
std::vector<trace::Reason> reasons_shown(const Matrix &m, bool refusals_only) {
  // The flags are indexed by the numeric value of the reason, so each value must be smaller than
  // the number of entries in kReasons.
  std::vector<bool> seen(std::size(trace::kReasons), false);
  // With refusals_only the reasons of yes and yes* cells are left out, but those of error cells
  // stay in, since the test is for anything other than a yes.
  for (const auto &row : m.asked)
    for (const CellAnswer &a : row)
      if (!refusals_only || a.verdict != Verdict::kYes) seen[static_cast<std::size_t>(a.reason)] = true;
  std::vector<trace::Reason> out;
  // Walking the library's table instead of the cells gives both the fixed order and the removal of
  // duplicates.
  for (const trace::ReasonInfo &r : trace::kReasons)
    if (seen[static_cast<std::size_t>(r.reason)]) out.push_back(r.reason);
  return out;
}

// The callers named by the operands, in their order, or every caller; false after reporting.
bool callers_from(const Args &args, Io &io, std::vector<CallerRole> *callers, int *status) {
  std::optional<std::vector<CallerRole>> every = every_caller(io);
  if (!every) {
    *status = kExitError;
    return false;
  }
  // With no operands the loop below does not run, so this copy is the whole result.
  if (args.operands().empty()) *callers = *every;
  std::vector<std::string> names;
  for (const CallerRole &c : *every) names.push_back(c.name);
  for (const std::string &wanted : args.operands()) {
    // Names are compared exactly, letter case included.
    auto found =
        std::find_if(every->begin(), every->end(), [&](const CallerRole &c) { return c.name == wanted; });
    if (found == every->end()) {
      *status = usage_error(io, unknown_name("role", wanted, names));
      return false;
    }
    // Repeats are kept: a role named twice is asked twice and gets two columns in the text and CSV
    // forms. On a later unknown name the vector is left partly filled, and run_matrix returns
    // without using it.
    callers->push_back(*found);
  }
  return true;
}

// Questions the library could not answer, told with what it answered: each asked again in full
// (ask_library) for the call and the lines it printed.
Json errors_of(const Matrix &m, bool options) {
  Json errors = Json::array();
  for (std::size_t c = 0; c < m.callers.size(); ++c)
    for (std::size_t q = 0; q < m.lines.size(); ++q) {
      if (m.asked[c][q].verdict != Verdict::kError) continue;
      // One caller and one question make a grid of one by one, hence full[0][0]. Only cells that
      // ended in an error pay for this second, fuller question.
      std::vector<std::vector<CallerAnswer>> full = ask_as_each({m.callers[c]}, {question_of(m.lines[q], options)});
      // The last step supplies the call, its result and the printed lines, so the answer must hold
      // at least one step. The reason reported with them still comes from the first asking, kept
      // in m.
      const StepAnswer &s = full[0][0].answer.steps.back();
      errors.push_back({{"command", m.lines[q].command},
                        {"option", m.lines[q].option},
                        {"role", m.callers[c].name},
                        {"call", s.call},
                        {"result_name", step_result_text(s.kind, s.result)},
                        {"printed", s.printed},
                        {"reason", m.reason(c, q)}});
    }
  return errors;
}

void print_json_matrix(const Matrix &m, unsigned area, bool options, const Json &errors, Io &io) {
  Json roles = Json::array();
  for (const CallerRole &c : m.callers) roles.push_back({{"role", c.name}, {"kind", c.kind}});
  Json rows = Json::array();
  for (std::size_t q = 0; q < m.lines.size(); ++q) {
    // Both objects are keyed by caller name, not by position; the roles array is what records the
    // order of the callers.
    Json cells = Json::object(), reasons = Json::object();
    for (std::size_t c = 0; c < m.callers.size(); ++c) {
      cells[m.callers[c].name] = form(m.cell(c, q)).name;
      reasons[m.callers[c].name] = m.reason(c, q);
    }
    rows.push_back({{"command", m.lines[q].command},
                    {"option", m.lines[q].option},
                    {"area", m.lines[q].area},
                    {"cells", cells},
                    {"reasons", reasons}});
  }
  Json legend = Json::object();
  // Every cell carries its reason in this form, the yes cells too, so the legend is built with
  // refusals_only off, unlike the text table's.
  for (trace::Reason r : reasons_shown(m, false)) legend[trace::reason_name(r)] = trace::reason_meaning(r);
  print_json(io.out, {{"area", area},
                      {"area_name", area == 0 ? Json(nullptr) : Json(names::areas()[area - 1])},
                      {"options", options},
                      {"roles", roles},
                      {"rows", rows},
                      {"count", m.lines.size()},
                      {"reasons", legend},
                      {"errors", errors}});
}

void print_csv_matrix(const Matrix &m, Io &io) {
  std::string header = "command,option,area";
  // All answer columns come first, then all reason columns: callers a and b give
  // command,option,area,a,b,a:reason,b:reason. The two loops that write each row below must keep
  // the same order.
  for (const CallerRole &c : m.callers) header += "," + csv_field(c.name);
  for (const CallerRole &c : m.callers) header += "," + csv_field(c.name + ":reason");
  std::fprintf(io.out, "%s\r\n", header.c_str());
  for (std::size_t q = 0; q < m.lines.size(); ++q) {
    const Line &l = m.lines[q];
    std::string line = csv_field(l.command) + "," + csv_field(l.option) + "," + csv_field(l.area);
    for (std::size_t c = 0; c < m.callers.size(); ++c) line += std::string(",") + form(m.cell(c, q)).name;
    for (std::size_t c = 0; c < m.callers.size(); ++c) line += std::string(",") + m.reason(c, q);
    std::fprintf(io.out, "%s\r\n", line.c_str());
  }
}

// Text: a cell that is not yes carries the number of its reason in the legend below the table
// ("no:2"), so a refusal by the context is not taken for one by the permission.
void print_text_matrix(const Matrix &m, bool paint, Io &io) {
  // This one list gives both the numbers in the cells and the lines printed under the table, so
  // the two cannot drift apart.
  std::vector<trace::Reason> legend = reasons_shown(m, true);
  auto mark_of = [&](std::size_t c, std::size_t q) {
    std::string mark = form(m.cell(c, q)).mark;
    if (m.asked[c][q].verdict == Verdict::kYes) return mark;
    // The search always succeeds, because the legend was collected from these same answers under
    // the same condition. The position counts from 0, so 1 is added: the second reason makes
    // "no:2".
    auto at = std::find(legend.begin(), legend.end(), m.asked[c][q].reason);
    return mark + ":" + std::to_string(at - legend.begin() + 1);
  };
  std::vector<std::string> firsts;
  // The width starts at the length of the heading, so the subtraction of 7 further down cannot go
  // below zero.
  std::size_t width = std::string("COMMAND").size();
  for (const Line &l : m.lines) {
    firsts.push_back(printable(l.command) + (l.option.empty() ? "" : " " + printable(l.option)));
    width = std::max(width, firsts.back().size());
  }
  std::vector<std::size_t> widths;
  std::string header = "COMMAND" + std::string(width - 7, ' ');
  for (std::size_t c = 0; c < m.callers.size(); ++c) {
    // The minimum of 4 is the length of "yes*". A longer caller name or a numbered mark such as
    // "no:12" widens the column, which keeps the padding subtractions below from wrapping around.
    std::size_t w = std::max<std::size_t>(printable(m.callers[c].name).size(), 4);
    for (std::size_t q = 0; q < m.lines.size(); ++q) w = std::max(w, mark_of(c, q).size());
    widths.push_back(w);
    header += "  " + printable(m.callers[c].name) + std::string(w - printable(m.callers[c].name).size(), ' ');
  }
  while (!header.empty() && header.back() == ' ') header.pop_back();
  std::fprintf(io.out, "%s\n", header.c_str());
  for (std::size_t q = 0; q < m.lines.size(); ++q) {
    std::string line = firsts[q] + std::string(width - firsts[q].size(), ' ');
    std::string pending;  // padding written only before a later cell, so lines end without blanks
    for (std::size_t c = 0; c < m.callers.size(); ++c) {
      const CellForm &f = form(m.cell(c, q));
      std::string mark = mark_of(c, q);
      line += pending + "  " + (paint ? f.colour + mark + "\033[0m" : mark);
      // The padding is worked out from the mark alone, because the colour codes take no room on
      // the screen. In a column 5 wide, "no:2" leaves one blank, written only if another cell
      // follows.
      pending = std::string(widths[c] - mark.size(), ' ');
    }
    std::fprintf(io.out, "%s\n", line.c_str());
  }
  std::fprintf(io.out,
               "\nyes* may run with privilege (the process is raised to user id 0); ERR the question "
               "could not be answered\n");
  for (std::size_t i = 0; i < legend.size(); ++i)
    std::fprintf(io.out, "%zu %s: %s\n", i + 1, trace::reason_name(legend[i]), trace::reason_meaning(legend[i]));
}

// The simulator's context settings --sweep runs the matrix under, over those given.
struct SweepSetting {
  const char *name;
  // Each pair is an option name without its dashes and its value, in the form Args::add_option
  // takes.
  std::vector<std::pair<const char *, const char *>> options;
};
const SweepSetting kSweep[] = {
    {"chassis context", {{"vf", "1"}, {"current-vf", "255"}}},
    {"virtual fabric 128", {{"vf", "1"}, {"current-vf", "128"}}},
    {"admin domain 5", {{"ad", "5"}, {"ad-feature", "1"}}},
    {"admin domain 5 inactive", {{"ad", "5"}, {"ad-feature", "1"}, {"ad-activated", "0"}}},
    {"access gateway", {{"ag", "1"}}},
};

// For example "no (context-refused)": the answer and its reason together, so that a change in
// either can be seen in the sweep's output.
std::string cell_words(const CellAnswer &a) {
  return std::string(form(cell_of(a)).name) + " (" + trace::reason_name(a.reason) + ")";
}

// --sweep: the matrix under the settings given, then under each context setting in turn; only the
// cells that differ from the first are shown.
int run_sweep(Matrix &m, const std::vector<Question> &questions, const Args &args, Io &io) {
  // This is the baseline every setting is compared with. The questions must be in the order of
  // m.lines, because the index q below is used for both.
  m.asked = ask_cells_as_each(m.callers, questions);
  struct Differs {
    std::string setting, command, option, role, before, after;
  };
  std::vector<Differs> found;
  for (const SweepSetting &s : kSweep) {
    // A new Args for each setting keeps them independent: the options of one do not carry over
    // into the next.
    Args settings;
    std::string words;
    for (const auto &[name, value] : s.options) {
      settings.add_option(name, value);
      // Builds the text shown beside the setting's name, such as "--vf 1 --current-vf 255", so a
      // reader can repeat the same context by hand.
      words += std::string(words.empty() ? "" : " ") + "--" + name + " " + value;
    }
    std::vector<std::vector<CellAnswer>> asked;
    std::string error;
    // The questions are asked inside the callback, while the settings are in force. A failure here
    // ends the whole sweep before anything is printed, so differences already found under earlier
    // settings are not shown.
    if (!with_sim_settings(settings, [&] { asked = ask_cells_as_each(m.callers, questions); }, &error))
      return fail(io, s.name + std::string(": ") + error);
    for (std::size_t c = 0; c < m.callers.size(); ++c)
      for (std::size_t q = 0; q < m.lines.size(); ++q) {
        const CellAnswer &a = m.asked[c][q], &b = asked[c][q];
        // A cell that stays "no" still counts as different when its reason changes, for instance
        // from cell-refuses to context-refused.
        if (cell_of(a) == cell_of(b) && a.reason == b.reason) continue;
        found.push_back({std::string(s.name) + " (" + words + ")", m.lines[q].command, m.lines[q].option,
                         m.callers[c].name, cell_words(a), cell_words(b)});
      }
  }
  if (args.json()) {
    Json cells = Json::array();
    for (const Differs &d : found)
      cells.push_back({{"setting", d.setting}, {"command", d.command}, {"option", d.option},
                       {"role", d.role}, {"given", d.before}, {"swept", d.after}});
    print_json(io.out, {{"cells", cells}, {"count", found.size()}});
  } else if (args.has("csv")) {
    std::fprintf(io.out, "setting,command,option,role,given,swept\r\n");
    for (const Differs &d : found)
      std::fprintf(io.out, "%s,%s,%s,%s,%s,%s\r\n", csv_field(d.setting).c_str(), csv_field(d.command).c_str(),
                   csv_field(d.option).c_str(), csv_field(d.role).c_str(), d.before.c_str(), d.after.c_str());
  } else {
    TextTable table({"SETTING", "COMMAND", "ROLE", "GIVEN", "SWEPT"});
    for (const Differs &d : found)
      table.add({d.setting, printable(d.command) + (d.option.empty() ? "" : " " + printable(d.option)),
                 printable(d.role), d.before, d.after});
    if (found.empty())
      std::fprintf(io.out, "no cell differs under any context setting\n");
    else
      table.print(io.out);
  }
  return kExitYes;
}

// The options are checked before any caller or command is looked up, so a usage error costs no
// database or library work. The callers, the lines and the questions are then gathered in that
// order, and one of the printers shows the answers.
int run_matrix(const Args &args, Io &io) {
  unsigned area = 0;
  std::string error;
  if (!area_from(args, &area, &error)) return usage_error(io, error);
  const std::string colour = args.value("color") ? *args.value("color") : "auto";
  if (colour != "auto" && colour != "always" && colour != "never")
    return usage_error(io, "--color is auto, always or never, not " + quote(colour));
  if (args.json() && args.has("csv")) return usage_error(io, "give one of --json and --csv");
  bool options = args.has("options");

  Matrix m;
  int status = kExitYes;
  if (!callers_from(args, io, &m.callers, &status)) return status;
  std::optional<std::vector<Line>> lines = lines_of(options, area, &error);
  if (!lines) return fail(io, "the commands cannot be read: " + error);
  m.lines = std::move(*lines);
  std::vector<Question> questions;
  for (const Line &l : m.lines) questions.push_back(question_of(l, options));
  // The sweep branches off before the matrix is asked, because run_sweep asks the baseline itself;
  // asking here first would do that work twice.
  if (args.has("sweep")) return run_sweep(m, questions, args, io);
  m.asked = ask_cells_as_each(m.callers, questions);
  // Collected once and used three times: in the JSON document, in the warnings after the output
  // and in the exit status.
  Json errors = errors_of(m, options);

  if (args.json())
    print_json_matrix(m, area, options, errors, io);
  else if (args.has("csv"))
    print_csv_matrix(m, io);
  else
    print_text_matrix(m, use_colour(colour, io.out), io);
  // The warnings follow whichever form was printed, so CSV and text output, which hold no details
  // of the failed call, still come with them.
  for (const Json &e : errors)
    warn(io, e["role"].get<std::string>() + " " + e["command"].get<std::string>() +
                 (e["option"].get<std::string>().empty() ? "" : " " + e["option"].get<std::string>()) + ": " +
                 e["call"].get<std::string>() + " = " + e["result_name"].get<std::string>());
  return errors.empty() ? kExitYes : kExitError;
}

// This object is built during static initialisation, and area_list runs then to complete the help
// text. It must not depend on a global of another source file that is itself built at startup,
// since the order between files is not fixed.
const Registration kMatrix({
    "matrix",
    "[ROLE...]",
    "show what every caller may run, command by command",
    "Asks the library the question of 'rbac check' for every command of the static\n"
    "database (its row without option; with --options every row, option by option) as\n"
    "every caller in turn: the roles 'rbac roles' lists, then a remote-domain caller\n"
    "(\"remotedomain\").  ROLE... keeps only those callers, in that order.  Each cell is\n"
    "yes, yes with privilege (the grant raises the process to user id 0), no (the\n"
    "permission, the context dispatch or the access-gateway check refuses, under the\n"
    "simulator settings given) or an error.\n"
    "\n"
    "Every cell has the stable reason the library's trace gives for it (cell-grants,\n"
    "cell-refuses, context-refused, ag-refused, lock-not-obtained, ...).  Text is a\n"
    "table (coloured on a terminal unless NO_COLOR is set, or as --color says) whose\n"
    "cells other than yes carry the number of their reason in the legend below it;\n"
    "--csv writes RFC 4180 lines with the cells yes, yes-with-privilege, no, error, then\n"
    "a column ROLE:reason per caller; --json one document with a row per command, a cell\n"
    "and a reason per caller, and the meaning of each reason.\n"
    "\n"
    "Functional areas (--area):\n" +
        area_list(80),
    {
        {"options", nullptr, "one row per cli row: every option of every command"},
        {"area", "N|NAME", "only the commands of one functional area, by number or name"},
        {"csv", nullptr, "print comma-separated values"},
        {"color", "WHEN", "colour the text table: auto (the default), always or never"},
        {"sweep", nullptr,
         "run the matrix again under each context setting (chassis\ncontext, a virtual fabric, an admin "
         "domain, access-gateway\nmode) and show only the cells that differ"},
    },
    kPrintsData | kAsksAsEveryCaller,
    0,
    -1,
    "0 shown, 2 a question could not be answered (the table is shown, and each such\n"
    "question on standard error), an unknown role, or the databases cannot be read.",
    run_matrix,
    Complete::kRoles,
    Complete::kRoles,
});

}  // namespace
}  // namespace rbac_tool

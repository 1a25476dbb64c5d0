// rbac lint: reports every row of the permission databases that the library would read in a way
// its author probably did not mean.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "db/db.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// One entry of a suppression file: KIND DATABASE:TABLE[:ROWID], the finding's kind and the place
// its line names.  An entry without ROWID suppresses only a finding of the whole table.
struct Suppression {
  std::string kind, place;
  int line = 0;
  // Set by suppress when the entry matches a finding; entries still false afterwards are warned
  // about.
  bool used = false;
};

// Must give the same text as print_text, because users copy places from lint's output into a
// suppression file and the two are compared as strings. Database static, table cli and rowid 12
// give "static:cli:12", or "static:cli" without a rowid.
std::string place_of(const Finding &f) {
  return f.database + ":" + f.table + (f.rowid ? ":" + std::to_string(*f.rowid) : "");
}

// The entries of the suppression file `path`: one a line, '#' to the end of a line a comment,
// blank lines left out.  False with *error naming every line that is not KIND PLACE or names an
// unknown kind.
bool read_suppressions(const std::string &path, std::vector<Suppression> *out, std::string *error) {
  // Tested before the stream is opened, since opening a FIFO, for one, can block until a writer
  // comes.
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *error = "cannot read the suppressions: " + *problem;
    return false;
  }
  std::ifstream in(path);
  if (!in) {
    *error = "cannot read the suppressions " + quote(path) + ": " + std::strerror(errno);
    return false;
  }
  // The known names come from walking the enumeration from 0 to kReadOnlyElevation. That has to
  // stay the last enumerator, with no gaps before it: a kind added behind it would be refused here
  // as unknown.
  std::vector<std::string> kinds;
  for (int k = 0; k <= static_cast<int>(LintKind::kReadOnlyElevation); ++k)
    kinds.push_back(lint_kind_name(static_cast<LintKind>(k)));
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find gives npos and substr keeps the whole line.
    line = line.substr(0, line.find('#'));
    std::istringstream words(line);
    Suppression s;
    s.line = number;
    std::string extra;
    // A line with no word left is skipped but still counted, so the numbers in messages match the
    // file.
    if (!(words >> s.kind)) continue;
    std::string where = path + ":" + std::to_string(number) + ": ";
    // Refuses a missing place, a third word, and a place without a colon. Reading ends at the
    // first bad line, so *error names that one alone, and the entries before it are already in
    // *out. The database and table names are not checked here; a misspelt one shows up later as an
    // entry that suppresses nothing.
    if (!(words >> s.place) || (words >> extra) || std::count(s.place.begin(), s.place.end(), ':') < 1) {
      *error = where + "a suppression is KIND DATABASE:TABLE[:ROWID] (as lint prints them)";
      return false;
    }
    if (std::find(kinds.begin(), kinds.end(), s.kind) == kinds.end()) {
      *error = where + unknown_name("kind", s.kind, kinds);
      return false;
    }
    out->push_back(std::move(s));
  }
  return true;
}

// Leaves out each finding an entry names; warns about entries that named none (the row was
// fixed or moved, so the entry would hide a later finding there).
std::size_t suppress(std::vector<Finding> &findings, std::vector<Suppression> &entries,
                     const std::string &path, Io &io) {
  std::size_t before = findings.size();
  // The inner loop goes on after a match, so that each entry naming the finding is marked used;
  // stopping early would make a duplicate entry look stale and draw a warning.
  std::erase_if(findings, [&](const Finding &f) {
    bool hidden = false;
    for (Suppression &s : entries)
      if (s.kind == lint_kind_name(f.kind) && s.place == place_of(f)) hidden = s.used = true;
    return hidden;
  });
  // Runs after all findings have been compared, as only then is it known that an entry matched
  // none.
  for (const Suppression &s : entries)
    if (!s.used)
      warn(io,
           path + ":" + std::to_string(s.line) + ": " + s.kind + " " + s.place + " suppresses no finding");
  // Counts findings, not entries: one entry that hides two findings at the same place adds 2.
  return before - findings.size();
}

void print_text(std::FILE *out, const std::vector<Finding> &findings) {
  for (const Finding &f : findings) {
    std::string where = f.database + ":" + f.table + (f.rowid ? ":" + std::to_string(*f.rowid) : "");
    std::fprintf(out, "%s: %s: %s\n", where.c_str(), lint_kind_name(f.kind), f.message.c_str());
  }
  if (findings.empty())
    std::fprintf(out, "no problems found\n");
  else
    std::fprintf(out, "%zu problem%s found\n", findings.size(), findings.size() == 1 ? "" : "s");
}

// Expects the findings left after suppress, so "count" is what remains. "suppressed" appears only
// when a suppression file was given, even if it hid nothing.
void print_json_document(std::FILE *out, const std::string &static_path, const std::string &dynamic_path,
                         const std::string *group_file, const std::vector<Finding> &findings,
                         const std::string *suppress_file, std::size_t suppressed) {
  Json problems = Json::array();
  for (const Finding &f : findings) {
    Json problem = {{"kind", lint_kind_name(f.kind)},
                    {"database", f.database},
                    {"table", f.table},
                    {"rowid", f.rowid ? Json(*f.rowid) : Json(nullptr)},
                    {"rowids", f.rowids},
                    {"column", f.column.empty() ? Json(nullptr) : Json(f.column)}};
    // The key is left out when the finding has no value, which keeps that case apart from a value
    // that was recorded.
    if (f.has_value) problem["value"] = json_cell(f.value);
    problem["message"] = f.message;
    problems.push_back(problem);
  }
  Json document = {{"static", static_path},
                   {"dynamic", dynamic_path},
                   {"groups", group_file ? *group_file : std::string("system")},
                   {"problems", problems},
                   {"count", findings.size()}};
  if (suppress_file) document["suppressed"] = {{"file", *suppress_file}, {"count", suppressed}};
  print_json(out, document);
}

int run_lint(const Args &args, Io &io) {
  std::string static_path = args.value("static") ? *args.value("static") : db::paths::fixed_static_db();
  std::string dynamic_path = args.value("dynamic") ? *args.value("dynamic") : db::paths::fixed_dynamic_db();
  std::string error;
  std::unique_ptr<DatabaseFile> sdb = DatabaseFile::open(static_path, &error);
  // The second file is opened only if the first one was, so error still holds the message about
  // the first.
  std::unique_ptr<DatabaseFile> ddb = sdb ? DatabaseFile::open(dynamic_path, &error) : nullptr;
  if (!sdb || !ddb) return fail(io, error);
  const std::string *group_file = args.value("group");
  std::optional<Groups> groups = group_file ? Groups::from_file(*group_file, &error) : Groups::system();
  if (!groups) return fail(io, error);
  std::vector<Suppression> entries;
  const std::string *suppress_file = args.value("suppress");
  // Read before the databases are examined, so a malformed suppression file ends the run without
  // any findings printed.
  if (suppress_file && !read_suppressions(*suppress_file, &entries, &error)) return fail(io, error);
  std::vector<Finding> findings = lint(*sdb, *ddb, *groups);
  // Checked before any output, because findings gathered up to a limit could be incomplete and
  // would pass for the full list.
  if (statement_limit_reached()) return fail(io, statement_limit_message());
  // Has to come before the printing and the exit status, both of which look at what is left: when
  // each finding is suppressed, the text says "no problems found" and the command returns
  // kExitYes.
  std::size_t suppressed = suppress_file ? suppress(findings, entries, *suppress_file, io) : 0;
  if (args.json()) {
    print_json_document(io.out, static_path, dynamic_path, group_file, findings, suppress_file, suppressed);
  } else {
    print_text(io.out, findings);
    if (suppress_file) std::fprintf(io.out, "%zu suppressed\n", suppressed);
  }
  return findings.empty() ? kExitYes : kExitNo;
}

// The option list is made by a lambda called on the spot, which adds --group and --suppress to the
// common database options. Their names must match those run_lint asks for.
const Registration kLint({
    "lint",
    "",
    "report rows of the permission databases that the library would misread",
    "Reads the static and the dynamic database as the library reads them and reports,\n"
    "with their ROWIDs, the rows it would read in a way their author probably did not\n"
    "mean: rule names outside their lists (case variants included), access cells\n"
    "outside \"N\", \"O\", \"M\", \"OM\", NULL where text is read, option rows without the\n"
    "command's row without option, commands whose rows do not stand together, ROWID\n"
    "gaps, rows without a mof or udrole row, role columns without a group, unknown\n"
    "functional areas, SNMP rows whose use depends on a declared type, duplicate rows,\n"
    "flags read two ways, the indexes the library's statements want but miss, keys\n"
    "with blanks at an end, an empty udrole table, and roles that write through no\n"
    "command run without elevation yet may run one with it.\n"
    "\n"
    "Each problem is one line: DATABASE:TABLE[:ROWID]: KIND: MESSAGE.  A suppression\n"
    "file (--suppress) holds lines KIND DATABASE:TABLE[:ROWID] naming findings to leave\n"
    "out ('#' begins a comment); an entry that matches no finding is warned about.",
    [] {
      std::vector<Option> options = database_options();
      options.push_back(
          {"group", "FILE", "look roles up in this group(5) file instead of the system's\ngroup database"});
      options.push_back(
          {"suppress", "FILE", "leave out the findings FILE names (KIND DATABASE:TABLE[:ROWID])"});
      return options;
    }(),
    kPrintsData,
    0,
    0,
    "0 no problems found, 1 problems found, 2 a file cannot be read.",
    run_lint,
});

}  // namespace
}  // namespace rbac_tool

// rbac report: one self-contained HTML page of the permission databases: the rights matrix as a
// heat map by functional area and role, each cell opening the commands behind it with the
// library's answers and reasons, the lint findings, and, given an old pair of databases, what
// changed.
//
// The page tells only what other subcommands compute: matrix's cells and reasons, lint's findings
// and diff's changes are their own --json documents, got by running their code in this process
// with the output kept in memory.  Nothing is decided here twice.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>

#include "db/db.h"
#include "report_page.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// ---- Escaping ----------------------------------------------------------------------------------

// `text` with every byte sequence that is not UTF-8 replaced by U+FFFD, so the page stays valid.
std::string valid_utf8(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
    bool ok = n > 0 && i + n <= text.size();
    for (std::size_t k = 1; ok && k < n; ++k) ok = (static_cast<unsigned char>(text[i + k]) >> 6) == 0x2;
    if (ok && n == 2) ok = c >= 0xc2;  // no overlong forms
    if (ok && n == 3) {
      auto c1 = static_cast<unsigned char>(text[i + 1]);
      ok = !(c == 0xe0 && c1 < 0xa0) && !(c == 0xed && c1 >= 0xa0);  // no overlong forms, no surrogates
    }
    if (ok && n == 4) {
      auto c1 = static_cast<unsigned char>(text[i + 1]);
      ok = c <= 0xf4 && !(c == 0xf0 && c1 < 0x90) && !(c == 0xf4 && c1 >= 0x90);
    }
    if (!ok) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    out.append(text.substr(i, n));
    i += n;
  }
  return out;
}

// A text for the page, as element content or a quoted attribute value: control characters shown
// as printable() shows them, then the five characters that HTML gives a meaning escaped.  No text
// from the databases reaches the page any other way.
std::string html(std::string_view text) {
  std::string out;
  for (char c : valid_utf8(printable(text))) switch (c) {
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
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  return out;
}

// A value of another subcommand's document: its text escaped, "NULL" for null.
std::string html_value(const Json &value) {
  if (value.is_null()) return "NULL";
  return html(value.is_string() ? value.get<std::string>() : value.dump());
}

// The base64 form of a SHA-256 given in hexadecimal, as a Content-Security-Policy source names it.
std::string csp_hash(std::string_view text) {
  std::string hex = sha256_text(text), bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes += static_cast<char>(std::strtoul(hex.substr(i, 2).c_str(), nullptr, 16));
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) v |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(v >> 18) & 63];
    out += kDigits[(v >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(v >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[v & 63] : '=';
  }
  return "'sha256-" + out + "'";
}

// ---- The other subcommands' documents ----------------------------------------------------------

// Runs the subcommand `name`'s own code with `args` (and --json), its document written to memory,
// its messages to io.err as this run's.  None when it reported an error (already told on io.err)
// or wrote no document; *status is its exit status.
std::optional<Json> document_of(const char *name, Args args, Io &io, int *status) {
  const Subcommand *sub = find_subcommand(name);
  char *buffer = nullptr;
  std::size_t size = 0;
  std::FILE *memory = sub ? open_memstream(&buffer, &size) : nullptr;
  if (memory == nullptr) {
    *status = fail(io, std::string("cannot run ") + name + "'s code for the report");
    return std::nullopt;
  }
  args.add_option("json", "");
  Io inner{memory, io.err, io.subcommand, true};
  *status = sub->run(args, inner);
  std::fclose(memory);
  Json doc = Json::parse(std::string(buffer, size), nullptr, false);
  std::free(buffer);
  if (doc.is_discarded() || !doc.is_object() || doc.contains("error")) {
    if (*status != kExitError) *status = fail(io, std::string(name) + " gave no document for the report");
    return std::nullopt;
  }
  return doc;
}

// The help text of each command (its row without option, else its first row), read directly.
std::map<std::string, std::string> help_texts() {
  std::map<std::string, std::string> out;
  std::string error;
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(db::paths::static_db(), &error);
  if (!db) return out;
  std::string command = column_name(trace::Column::kCommandName);
  std::string option = column_name(trace::Column::kOption);
  std::vector<std::vector<Cell>> rows;
  if (db->query("SELECT " + command + ", " + option + ", " + column_name(trace::Column::kHelp) + " FROM " +
                    schema::kCli + " ORDER BY (" + option + " <> '') , ROWID;",
                &rows, &error) != SQLITE_OK)
    return out;
  for (const auto &r : rows)
    if (r[0] && r[2]) out.emplace(*r[0], *r[2]);
  return out;
}

// ---- The heat map ------------------------------------------------------------------------------

// One command of one cell: the matrix row and the role's answer.
struct CellEntry {
  std::size_t row;
  std::string answer, reason;
  std::vector<const Json *> changes;  // diff's answer changes for this command (and its options)
};

struct HeatCell {
  std::vector<CellEntry> entries;
  std::size_t yes = 0, privileged = 0, no = 0, errors = 0;
  bool changed = false;

  // "yes", "priv", "no" or "error": the most a role may do in the area, or that a question failed.
  const char *kind() const {
    if (errors > 0) return "error";
    if (yes + privileged == 0) return "no";
    return privileged > 0 ? "priv" : "yes";
  }
  // h0 .. h4: how much of the area the role may run (none, under a third, under two thirds, not
  // all, all), the shade of the cell's colour.
  const char *shade() const {
    std::size_t runs = yes + privileged, all = entries.size();
    if (runs == 0) return "h0";
    if (runs == all) return "h4";
    if (3 * runs < all) return "h1";
    return 3 * runs < 2 * all ? "h2" : "h3";
  }
  std::string label() const {
    std::string mark = std::string(kind()) == "priv" ? "yes*" : kind();
    return mark + " " + std::to_string(yes + privileged) + "/" + std::to_string(entries.size());
  }
};

// The areas in the order of the help listing's index (letter case aside), then any other text
// the rows hold, in the order first met.
std::vector<std::string> areas_of(const Json &rows) {
  std::vector<std::string> seen;
  for (const Json &r : rows) {
    std::string a = r["area"].get<std::string>();
    if (std::find(seen.begin(), seen.end(), a) == seen.end()) seen.push_back(a);
  }
  auto rank = [](const std::string &a) {
    std::span<const char *const> known = names::areas();
    for (std::size_t i = 0; i < known.size(); ++i)
      if (strcasecmp(known[i], a.c_str()) == 0) return i;
    return known.size();
  };
  std::stable_sort(seen.begin(), seen.end(),
                   [&](const std::string &x, const std::string &y) { return rank(x) < rank(y); });
  return seen;
}

// diff's subjects name commands as "command NAME" or "command NAME OPTION".
std::optional<std::string> command_of_subject(const std::string &subject) {
  if (subject.rfind("command ", 0) != 0) return std::nullopt;
  std::string rest = subject.substr(8);
  return rest.substr(0, rest.find(' '));
}

// ---- The page ------------------------------------------------------------------------------------

struct Sources {
  std::string static_db, dynamic_db, group;
  std::optional<std::string> old_static, old_dynamic, old_group;
};

void files_section(std::string &p, const Sources &s) {
  p += "<table class=\"files\"><tr><th>side</th><th>file</th><th>path</th></tr>\n";
  auto row = [&](const char *side, const char *file, const std::string &path) {
    p += "<tr><td>" + std::string(side) + "</td><td>" + file + "</td><td class=\"mono\">" + html(path) +
         "</td></tr>\n";
  };
  const char *now = s.old_static ? "new" : "";
  row(now, "static", s.static_db);
  row(now, "dynamic", s.dynamic_db);
  row(now, "group", s.group);
  if (s.old_static) {
    row("old", "static", *s.old_static);
    row("old", "dynamic", *s.old_dynamic);
    row("old", "group", s.old_group ? *s.old_group : s.group);
  }
  p += "</table>\n";
}

void heat_map_section(std::string &p, const Json &matrix, const std::vector<std::string> &areas,
                      const std::vector<std::vector<HeatCell>> &cells,
                      const std::set<std::string> &added_roles,
                      const std::map<std::string, std::string> &help, const std::optional<Json> &diff) {
  const Json &roles = matrix["roles"], &rows = matrix["rows"];
  p += "<h2 id=\"matrix\">Rights by functional area and role</h2>\n";
  p += "<p>Each cell is the share of the area's commands the role may run, as the library answers "
       "the question of <code>rbac check</code> (<code>rbac matrix</code>'s cells). "
       "Click a cell for its commands.</p>\n";
  p += "<p class=\"legend\"><span class=\"yes h4\">yes</span><span class=\"priv h4\">yes* with "
       "privilege</span><span class=\"no\">no</span><span class=\"error\">error</span>"
       " darker: a larger share of the area";
  if (diff) p += "; \xE2\x97\x86 an answer changed since the old databases";
  p += "</p>\n<table id=\"heatmap\">\n<tr><th>area</th>";
  for (const Json &r : roles) {
    std::string name = r["role"].get<std::string>();
    p += std::string("<th") + (added_roles.count(name) ? " class=\"added\" title=\"a new role\"" : "") +
         " data-kind=\"" + html_value(r["kind"]) + "\">" + html(name) + "</th>";
  }
  p += "</tr>\n";
  for (std::size_t a = 0; a < areas.size(); ++a) {
    p += "<tr><th class=\"area\">" + html(areas[a]) + "</th>";
    for (std::size_t c = 0; c < roles.size(); ++c) {
      const HeatCell &h = cells[a][c];
      std::string id = "d-" + std::to_string(a) + "-" + std::to_string(c);
      p += std::string("<td class=\"cell ") + h.kind() + " " + h.shade() + (h.changed ? " changed" : "") +
           "\" tabindex=\"0\" role=\"button\" aria-pressed=\"false\" data-detail=\"" + id +
           "\" data-area=\"" + html(areas[a]) + "\" data-role=\"" + html_value(roles[c]["role"]) +
           "\" title=\"" + html_value(roles[c]["role"]) + ", " + html(areas[a]) + ": " +
           std::to_string(h.yes) + " yes, " + std::to_string(h.privileged) + " with privilege, " +
           std::to_string(h.no) + " no" + (h.errors ? ", " + std::to_string(h.errors) + " error" : "") +
           "\">" + h.label() + "</td>";
    }
    p += "</tr>\n";
  }
  p += "</table>\n<div id=\"details\">\n";
  for (std::size_t a = 0; a < areas.size(); ++a)
    for (std::size_t c = 0; c < roles.size(); ++c) {
      const HeatCell &h = cells[a][c];
      p += "<section class=\"detail\" id=\"d-" + std::to_string(a) + "-" + std::to_string(c) + "\" hidden>\n";
      p += "<h3>" + html_value(roles[c]["role"]) + " in " + html(areas[a]) + ": " + h.label() + "</h3>\n";
      p += "<table><tr><th>command</th><th>answer</th><th>reason</th><th>help</th>";
      if (diff) p += "<th>changed since the old databases</th>";
      p += "</tr>\n";
      for (const CellEntry &e : h.entries) {
        const Json &row = rows[e.row];
        std::string command = row["command"].get<std::string>();
        auto found = help.find(command);
        p += "<tr class=\"a-" + html(e.answer) + (e.changes.empty() ? "" : " changed") +
             "\" data-command=\"" + html(command) + "\"><td class=\"mono\">" + html(command) +
             "</td><td class=\"answer\">" + html(e.answer) + "</td><td class=\"mono\" title=\"" +
             html(matrix["reasons"].value(e.reason, std::string())) + "\">" + html(e.reason) + "</td><td>" +
             (found == help.end() ? std::string() : html(found->second)) + "</td>";
        if (diff) {
          p += "<td>";
          for (const Json *ch : e.changes)
            p += "<div class=\"change-" + html_value((*ch)["change"]) + "\">" + html_value((*ch)["subject"]) +
                 ": " + html_value((*ch)["old"]) + " \xE2\x86\x92 " + html_value((*ch)["new"]) + "</div>";
          p += "</td>";
        }
        p += "</tr>\n";
      }
      p += "</table>\n</section>\n";
    }
  p += "</div>\n";
}

void reasons_section(std::string &p, const Json &matrix) {
  p += "<h2 id=\"reasons\">Reasons</h2>\n<table><tr><th>reason</th><th>meaning</th></tr>\n";
  for (const auto &[name, meaning] : matrix["reasons"].items())
    p += "<tr><td class=\"mono\">" + html(name) + "</td><td>" + html_value(meaning) + "</td></tr>\n";
  p += "</table>\n";
}

void lint_section(std::string &p, const Json &lint) {
  const Json &problems = lint["problems"];
  p += "<h2 id=\"lint\">Lint findings: " + std::to_string(problems.size()) + "</h2>\n";
  if (problems.empty()) {
    p += "<p class=\"none\">no problems found</p>\n";
    return;
  }
  p += "<table id=\"findings\"><tr><th>where</th><th>kind</th><th>message</th></tr>\n";
  for (const Json &f : problems) {
    std::string where = f["database"].get<std::string>() + ":" + f["table"].get<std::string>() +
                        (f["rowid"].is_null() ? "" : ":" + std::to_string(f["rowid"].get<int64_t>()));
    p += "<tr><td class=\"mono\">" + html(where) + "</td><td class=\"mono\">" + html_value(f["kind"]) +
         "</td><td>" + html_value(f["message"]) + "</td></tr>\n";
  }
  p += "</table>\n";
}

void changes_section(std::string &p, const Json &diff) {
  const Json &changes = diff["changes"];
  p += "<h2 id=\"changes\">Changes since the old databases: " + std::to_string(changes.size()) + "</h2>\n";
  if (changes.empty()) {
    p += "<p class=\"none\">no changes</p>\n";
    return;
  }
  p += "<table id=\"diff\"><tr><th>section</th><th>who</th><th>change</th><th>subject</th><th>old</th>"
       "<th>new</th></tr>\n";
  for (const Json &c : changes) {
    p += "<tr class=\"change-" + html_value(c["change"]) + "\"><td>" + html_value(c["section"]) +
         "</td><td>" + html_value(c["who"]) + "</td><td>" + html_value(c["change"]) +
         "</td><td class=\"mono\">" + html_value(c["subject"]) + "</td>";
    if (c.contains("lines")) {
      std::string lines;
      for (const Json &l : c["lines"]) lines += (lines.empty() ? "" : "<br>") + html_value(l);
      bool removed = c["change"] == "removed";
      p += "<td>" + (removed ? lines : std::string()) + "</td><td>" + (removed ? std::string() : lines) +
           "</td>";
    } else {
      p += "<td>" + html_value(c["old"]) + "</td><td>" + html_value(c["new"]) + "</td>";
    }
    p += "</tr>\n";
  }
  p += "</table>\n";
}

std::string page(const Sources &sources, const Json &matrix, const Json &lint,
                 const std::optional<Json> &diff) {
  const Json &roles = matrix["roles"], &rows = matrix["rows"];
  std::vector<std::string> areas = areas_of(rows);
  std::vector<std::vector<HeatCell>> cells(areas.size(), std::vector<HeatCell>(roles.size()));
  for (std::size_t q = 0; q < rows.size(); ++q) {
    std::size_t a = static_cast<std::size_t>(
        std::find(areas.begin(), areas.end(), rows[q]["area"].get<std::string>()) - areas.begin());
    for (std::size_t c = 0; c < roles.size(); ++c) {
      std::string role = roles[c]["role"].get<std::string>();
      CellEntry e{q,
                  rows[q]["cells"].value(role, std::string("error")),
                  rows[q]["reasons"].value(role, std::string()),
                  {}};
      HeatCell &h = cells[a][c];
      if (e.answer == "yes")
        ++h.yes;
      else if (e.answer == "yes-with-privilege")
        ++h.privileged;
      else if (e.answer == "no")
        ++h.no;
      else
        ++h.errors;
      h.entries.push_back(std::move(e));
    }
  }
  // diff's answers that changed, on the cells of the command's area and role; the roles it added.
  std::set<std::string> added_roles;
  if (diff)
    for (const Json &ch : (*diff)["changes"]) {
      if (ch["section"] == "role" && ch["change"] == "added")
        added_roles.insert(ch["subject"].get<std::string>());
      if (ch["section"] != "answer") continue;
      std::optional<std::string> command = command_of_subject(ch["subject"].get<std::string>());
      if (!command) continue;
      for (std::size_t c = 0; c < roles.size(); ++c) {
        if (roles[c]["role"] != ch["who"]) continue;
        for (auto &area_cells : cells)
          for (CellEntry &e : area_cells[c].entries)
            if (rows[e.row]["command"] == *command) {
              e.changes.push_back(&ch);
              area_cells[c].changed = true;
            }
      }
    }

  std::string p;
  p += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
  p += "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src " +
       csp_hash(report_page::kStyle) + "; script-src " + csp_hash(report_page::kScript) +
       "; base-uri 'none'; form-action 'none'\">\n";
  p += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
  p += "<title>Permission databases: rights, lint";
  p += diff ? ", changes" : "";
  p += "</title>\n<style>" + std::string(report_page::kStyle) + "</style>\n</head>\n<body>\n";
  p += "<h1>Permission databases</h1>\n";
  files_section(p, sources);
  p += "<p>" + std::to_string(rows.size()) + " commands, " + std::to_string(roles.size()) + " callers, " +
       std::to_string(lint["problems"].size()) + " lint findings";
  if (diff) p += ", " + std::to_string((*diff)["changes"].size()) + " changes";
  p += ".</p>\n";
  heat_map_section(p, matrix, areas, cells, added_roles, help_texts(), diff);
  reasons_section(p, matrix);
  lint_section(p, lint);
  if (diff) changes_section(p, *diff);
  p += "<script>" + std::string(report_page::kScript) + "</script>\n</body>\n</html>\n";
  return p;
}

// ---- The subcommand ----------------------------------------------------------------------------

int run_report(const Args &args, Io &io) {
  const std::string *out = args.value("html");
  if (out == nullptr) return usage_error(io, "--html FILE is missing: the report is a page written to FILE");
  if (args.has("old-static") != args.has("old-dynamic"))
    return usage_error(io, "give both --old-static and --old-dynamic, or neither");
  if (args.has("old-group") && !args.has("old-static"))
    return usage_error(io,
                       "--old-group names the old databases' groups: give --old-static and --old-dynamic");

  Sources sources{db::paths::static_db(),
                  db::paths::dynamic_db(),
                  args.value("group") ? *args.value("group") : std::string("system"),
                  std::nullopt,
                  std::nullopt,
                  std::nullopt};
  int status = kExitYes;
  // The changes first: diff asks each side in processes of its own, started before this process
  // opens a connection of the embedded library.
  std::optional<Json> diff;
  if (args.has("old-static")) {
    sources.old_static = *args.value("old-static");
    sources.old_dynamic = *args.value("old-dynamic");
    if (const std::string *g = args.value("old-group")) sources.old_group = *g;
    Args asked;
    asked.add_option("old-static", *sources.old_static);
    asked.add_option("old-dynamic", *sources.old_dynamic);
    asked.add_option("new-static", sources.static_db);
    asked.add_option("new-dynamic", sources.dynamic_db);
    if (const std::string *g = args.value("group")) asked.add_option("new-group", *g);
    const std::string *old_group = sources.old_group ? &*sources.old_group : args.value("group");
    if (old_group) asked.add_option("old-group", *old_group);
    diff = document_of("diff", asked, io, &status);
    if (!diff) return kExitError;
  }
  int matrix_status = kExitYes;
  std::optional<Json> matrix = document_of("matrix", Args(), io, &matrix_status);
  if (!matrix) return kExitError;
  Args lint_args;
  lint_args.add_option("static", sources.static_db);
  lint_args.add_option("dynamic", sources.dynamic_db);
  if (const std::string *g = args.value("group")) lint_args.add_option("group", *g);
  int lint_status = kExitYes;
  std::optional<Json> lint = document_of("lint", lint_args, io, &lint_status);
  if (!lint) return kExitError;

  std::string error;
  if (!write_file_atomically(*out, page(sources, *matrix, *lint, diff), &error)) return fail(io, error);
  std::fprintf(io.out, "report written to %s\n", printable(*out).c_str());
  // Questions the library could not answer, here or on either side of the changes, are shown on
  // the page as errors; the page is no full answer then.
  return status == kExitError || matrix_status == kExitError ? kExitError : kExitYes;
}

const Registration kReport({
    "report",
    "",
    "write one HTML page: the rights as a heat map, the lint findings, the changes",
    "Writes one self-contained HTML page to FILE (--html), written whole or not at all:\n"
    "no network, no other file, its style and script inline under a Content-Security-\n"
    "Policy that allows nothing else.  It shows:\n"
    "  the rights matrix as a heat map, a row per functional area and a column per\n"
    "    caller (those 'rbac matrix' asks as): each cell yes, yes* (with privilege) or\n"
    "    no, shaded by the share of the area's commands the caller may run; a click on\n"
    "    a cell opens its commands with the library's answer, its stable reason and\n"
    "    the help text;\n"
    "  the lint findings ('rbac lint');\n"
    "  given the old databases (--old-static and --old-dynamic), what 'rbac diff' finds\n"
    "    changed from them to the databases in use, the cells whose answers changed\n"
    "    marked in the heat map.\n"
    "Every text from the databases is escaped, so none can add markup or script.",
    {
        {"html", "FILE", "write the page to FILE"},
        {"old-static", "FILE", "the old static database, to show what changed"},
        {"old-dynamic", "FILE", "the old dynamic database"},
        {"old-group", "FILE", "the old side's group(5) file (default: that of --group)"},
    },
    kAsksAsEveryCaller,
    0,
    0,
    "0 the page is written, 2 it is not, or a question could not be answered (the page\n"
    "is written, such cells shown as errors).",
    run_report,
});

}  // namespace
}  // namespace rbac_tool

// rbac lint: reports every row of the permission databases that the library would read in a way
// its author probably did not mean.
#include "db/db.h"
#include "tool.h"

namespace rbac_tool {
namespace {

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

void print_json_document(std::FILE *out, const std::string &static_path, const std::string &dynamic_path,
                         const std::string *group_file, const std::vector<Finding> &findings) {
  Json problems = Json::array();
  for (const Finding &f : findings) {
    Json problem = {{"kind", lint_kind_name(f.kind)},
                    {"database", f.database},
                    {"table", f.table},
                    {"rowid", f.rowid ? Json(*f.rowid) : Json(nullptr)},
                    {"rowids", f.rowids},
                    {"column", f.column.empty() ? Json(nullptr) : Json(f.column)}};
    if (f.has_value) problem["value"] = json_cell(f.value);
    problem["message"] = f.message;
    problems.push_back(problem);
  }
  print_json(out, {{"static", static_path},
                   {"dynamic", dynamic_path},
                   {"groups", group_file ? *group_file : std::string("system")},
                   {"problems", problems},
                   {"count", findings.size()}});
}

int run_lint(const Args &args, Io &io) {
  std::string static_path = args.value("static") ? *args.value("static") : db::paths::fixed_static_db();
  std::string dynamic_path = args.value("dynamic") ? *args.value("dynamic") : db::paths::fixed_dynamic_db();
  std::string error;
  std::unique_ptr<DatabaseFile> sdb = DatabaseFile::open(static_path, &error);
  std::unique_ptr<DatabaseFile> ddb = sdb ? DatabaseFile::open(dynamic_path, &error) : nullptr;
  if (!sdb || !ddb) return fail(io, error);
  const std::string *group_file = args.value("group");
  std::optional<Groups> groups = group_file ? Groups::from_file(*group_file, &error) : Groups::system();
  if (!groups) return fail(io, error);
  std::vector<Finding> findings = lint(*sdb, *ddb, *groups);
  if (statement_limit_reached()) return fail(io, statement_limit_message());
  if (args.json())
    print_json_document(io.out, static_path, dynamic_path, group_file, findings);
  else
    print_text(io.out, findings);
  return findings.empty() ? kExitYes : kExitNo;
}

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
    "flags read two ways, and the indexes the library's statements want but miss.\n"
    "\n"
    "Each problem is one line: DATABASE:TABLE[:ROWID]: KIND: MESSAGE.",
    [] {
      std::vector<Option> options = database_options();
      options.push_back(
          {"group", "FILE", "look roles up in this group(5) file instead of the system's\ngroup database"});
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

// rbac who: every caller that may run a command, asked of the library as each caller in turn.
#include <algorithm>

#include "db/db.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// A cli row the question reads: what the command (with that option) needs.
struct Need {
  int64_t rowid = 0;
  Cell option, class_name, property, requested, privileged;
};

// The rows of the command (with the option asked, or every row for --any), read directly for
// showing: the library decides with them, the tool only shows them.
std::vector<Need> needs_of(const Question &q) {
  std::vector<Need> needs;
  std::string error;
  std::unique_ptr<DatabaseFile> db = DatabaseFile::open(db::paths::static_db(), &error);
  if (!db) return needs;
  using trace::Column;
  std::string sql = "SELECT ROWID";
  for (Column c : {Column::kOption, Column::kMofClass, Column::kMofProperty, Column::kRequestedAccessMode,
                   Column::kPrivilegedMode})
    sql += ", " + column_name(c);
  sql += std::string(" FROM ") + schema::kCli + " WHERE " + column_name(Column::kCommandName) + " = " +
         sql_text(looked_up_name(q.command));
  if (q.entry != Entry::kAny)
    sql += " AND " + column_name(Column::kOption) + " = " + sql_text(q.permission_option() ? q.permission_option() : "");
  std::vector<std::vector<Cell>> rows;
  if (db->query(sql + " ORDER BY ROWID;", &rows, &error) != SQLITE_OK) return needs;
  for (const auto &r : rows)
    needs.push_back({std::strtoll(r[0].value_or("0").c_str(), nullptr, 10), r[1], r[2], r[3], r[4], r[5]});
  return needs;
}

// A rule code from one of the lookups, with its name: "2 (VF_CONTEXT)", or the error's name.
Json rule_json(int code, std::span<const char *const> list) {
  const char *name = names::name_of(list, code);
  return {{"code", code},
          {"name", name != nullptr ? Json(name) : Json(nullptr)},
          {"result_name", code < 0 ? Json(result_name(code)) : Json(nullptr)}};
}
std::string rule_text(const Json &rule) {
  if (!rule["name"].is_null()) return rule["name"].get<std::string>();
  if (!rule["result_name"].is_null()) return rule["result_name"].get<std::string>();
  return std::to_string(rule["code"].get<int>());
}

struct Row {
  const CallerRole *caller;
  const CallerAnswer *asked;
  Verdict permission, here;
};

std::string permission_text(const Row &r) {
  const StepAnswer &p = r.asked->answer.steps.front();
  return r.permission == Verdict::kYes
             ? "yes"
             : std::string(verdict_name(r.permission)) + " (" + result_name(p.result) + ")";
}

std::string here_text(const Row &r) {
  if (r.permission != Verdict::kYes) return "-";
  if (r.here == Verdict::kYes) return "yes";
  return std::string(verdict_name(r.here)) + " (" + r.asked->answer.steps.back().call + ")";
}

// The rules every caller but a remote-domain caller meets, from the library's lookups, and the
// lines the lookups printed.
Json rules_of(const Question &q, std::vector<std::string> *printed) {
  const char *cmd = q.command.c_str();
  const char *opt = q.context_option();
  Json rules;
  *printed = capture_stdout([&] {
    rules = {{"context", rule_json(rbac_vf_type_get(cmd, opt), names::context_rules())},
             {"logical_switch", rule_json(rbac_switch_type_get(cmd, opt), names::switch_rules())},
             {"admin_domain", rule_json(rbac_ad_type_get(cmd, opt), names::ad_rules())}};
    int ag = rbac_ag_get(cmd, opt);
    rules["access_gateway"] = {{"code", ag},
                               {"available", ag == 1   ? Json(true)
                                             : ag == 2 ? Json(false)
                                                       : Json(nullptr)},
                               {"result_name", ag < 0 ? Json(result_name(ag)) : Json(nullptr)}};
  });
  return rules;
}

bool is_remote_domain(const CallerRole &c) { return c.kind == trace::caller_name(trace::Caller::kRemoteDomain); }

// What who found: the rows read, the rules, and every caller's answer.
struct Who {
  Question q;
  std::vector<Need> needs;
  Json rules;
  std::vector<std::string> rule_lines;
  std::vector<Row> rows;
  Verdict overall = Verdict::kNo;
  bool error_seen = false;
};

void print_json_who(const Who &w, Io &io) {
  Json need_list = Json::array();
  for (const Need &n : w.needs)
    need_list.push_back({{"rowid", n.rowid},
                         {"option", json_cell(n.option)},
                         {"class", json_cell(n.class_name)},
                         {"property", json_cell(n.property)},
                         {"requested_access", json_cell(n.requested)},
                         {"privileged", json_cell(n.privileged)}});
  Json list = Json::array(), may = Json::array();
  for (const Row &r : w.rows) {
    list.push_back({{"role", r.caller->name},
                    {"kind", r.caller->kind},
                    {"column", r.caller->column.empty() ? Json(nullptr) : Json(r.caller->column)},
                    {"permission", verdict_name(r.permission)},
                    {"elevates", r.permission == Verdict::kYes && r.asked->elevated},
                    {"context_rules_apply", !is_remote_domain(*r.caller)},
                    {"answer", verdict_name(r.here)},
                    {"steps", answer_steps_json(r.asked->answer)}});
    if (r.here == Verdict::kYes) may.push_back(r.caller->name);
  }
  print_json(io.out, {{"question", question_json(w.q)},
                      {"needs", need_list},
                      {"rules", w.rules},
                      {"printed", w.rule_lines},
                      {"callers", list},
                      {"may", may},
                      {"answer", w.error_seen ? "error" : verdict_name(w.overall)}});
}

void print_needs(const Who &w, Io &io) {
  for (const Need &n : w.needs) {
    // A class-level row has the empty property.
    std::string what =
        printable(n.class_name.value_or("NULL")) + (!n.property           ? ".NULL"
                                                    : n.property->empty() ? " (class)"
                                                                          : "." + printable(*n.property));
    std::string where = "static:cli:" + std::to_string(n.rowid) +
                        (w.q.entry == Entry::kAny ? ", option " + quote_cell(n.option) : std::string());
    std::fprintf(io.out, "needs: %s %s, privileged %s (%s)\n", what.c_str(), quote_cell(n.requested).c_str(),
                 quote_cell(n.privileged).c_str(), where.c_str());
  }
  if (w.needs.empty()) std::fprintf(io.out, "needs: no cli row holds this command and option\n");
}

void print_text_who(const Who &w, Io &io) {
  std::fprintf(io.out, "who may run %s?\n", w.q.describe().c_str());
  print_needs(w, io);
  std::fprintf(io.out,
               "rules: context %s, logical switch %s, admin domain %s (not for a remote-domain caller)\n",
               rule_text(w.rules["context"]).c_str(), rule_text(w.rules["logical_switch"]).c_str(),
               rule_text(w.rules["admin_domain"]).c_str());
  for (const std::string &line : w.rule_lines) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  std::fprintf(io.out, "\n");
  TextTable table({"ROLE", "KIND", "PERMISSION", "ELEVATES", "HERE"});
  for (const Row &r : w.rows)
    table.add({printable(r.caller->name), r.caller->kind, permission_text(r),
               r.permission != Verdict::kYes ? "-"
               : r.asked->elevated           ? "yes"
                                             : "no",
               here_text(r)});
  table.print(io.out);
  for (const Row &r : w.rows)
    for (const StepAnswer &s : r.asked->answer.steps)
      for (const std::string &line : s.printed)
        std::fprintf(io.out, "  %s, %s printed: %s\n", printable(r.caller->name).c_str(), s.call.c_str(),
                     quote(line).c_str());
  std::string may;
  for (const Row &r : w.rows)
    if (r.here == Verdict::kYes) may += (may.empty() ? "" : ", ") + printable(r.caller->name);
  std::fprintf(io.out, "\nmay run it here: %s\n", may.empty() ? "nobody" : may.c_str());
}

int run_who(const Args &args, Io &io) {
  Who w;
  std::string error;
  if (!question_from(args, &w.q, &error)) return usage_error(io, error);
  std::optional<std::vector<std::string>> commands = known_commands();
  std::string name = looked_up_name(w.q.command);
  if (commands && std::find(commands->begin(), commands->end(), name) == commands->end())
    return fail(io, unknown_name("command", name, *commands));
  warn_unknown_question(w.q, io);  // an option the command does not have
  std::optional<std::vector<CallerRole>> callers = every_caller(io);
  if (!callers) return kExitError;

  w.rules = rules_of(w.q, &w.rule_lines);
  w.needs = needs_of(w.q);
  std::vector<std::vector<CallerAnswer>> asked = ask_as_each(*callers, {w.q});
  for (std::size_t i = 0; i < callers->size(); ++i) {
    const CallerAnswer &a = asked[i][0];
    Row r{&(*callers)[i], &a, a.answer.steps.front().verdict, a.answer.verdict};
    if (r.here == Verdict::kYes) w.overall = Verdict::kYes;
    if (r.here == Verdict::kError) w.error_seen = true;
    w.rows.push_back(r);
  }
  if (args.json())
    print_json_who(w, io);
  else
    print_text_who(w, io);
  return w.error_seen ? kExitError : exit_status(w.overall);
}

const Registration kWho({
    "who",
    "COMMAND [OPTION]",
    "list every caller that may run a command, and how",
    "Asks the library the question of 'rbac check' as every caller in turn: each built-in\n"
    "and user-defined role of the databases (as 'rbac roles' lists them) and a\n"
    "remote-domain caller (the platform role \"remotedomain\" with ROLE_ID\n"
    "\"remotedomain\").  For each it shows the permission's answer, whether the grant\n"
    "raises the process to user id 0, and the answer here: the context dispatch and the\n"
    "access-gateway check under the simulator settings given.\n"
    "\n"
    "Above the table: the cli rows the question reads (class, property, requested access\n"
    "and privilege, with their ROWIDs), and the context rules that apply to every caller\n"
    "but a remote-domain caller (rbac_vf_type_get, rbac_switch_type_get,\n"
    "rbac_ad_type_get).  A command the static database does not hold is an error.",
    question_options(),
    kPrintsData | kAsksAsEveryCaller,
    1,
    2,
    "0 some caller may run it here, 1 none may, 2 an unknown command or a question that\n"
    "could not be answered.",
    run_who,
    Complete::kCommands,
    Complete::kOptionsOfCommand,
});

}  // namespace
}  // namespace rbac_tool

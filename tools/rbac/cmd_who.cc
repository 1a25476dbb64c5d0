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
  std::unique_ptr<Database> db = Database::open(db::paths::static_db(), &error);
  if (!db) return needs;
  std::string sql =
      "SELECT ROWID, Option, MOF_Class, MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli "
      "WHERE Command_Name = " +
      sql_text(looked_up_name(q.command));
  if (q.entry != Entry::kAny)
    sql += " AND Option = " + sql_text(q.permission_option() ? q.permission_option() : "");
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

int run_who(const Args &args, Io &io) {
  Question q;
  std::string error;
  if (!question_from(args, &q, &error)) return usage_error(io, error);
  std::optional<std::vector<std::string>> commands = known_commands();
  std::string name = looked_up_name(q.command);
  if (commands && std::find(commands->begin(), commands->end(), name) == commands->end())
    return fail(io, unknown_name("command", name, *commands));
  warn_unknown_question(q, io);  // an option the command does not have
  std::optional<std::vector<CallerRole>> callers = every_caller(io);
  if (!callers) return kExitError;

  // The rules every caller but a remote-domain caller meets, from the library's lookups.
  const char *cmd = q.command.c_str();
  const char *opt = q.context_option();
  Json rules;
  std::vector<std::string> rule_lines = capture_stdout([&] {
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
  std::vector<Need> needs = needs_of(q);

  std::vector<std::vector<CallerAnswer>> asked = ask_as_each(*callers, {q});
  std::vector<Row> rows;
  Verdict overall = Verdict::kNo;
  bool error_seen = false;
  for (std::size_t i = 0; i < callers->size(); ++i) {
    const CallerAnswer &a = asked[i][0];
    Row r{&(*callers)[i], &a, a.answer.steps.front().verdict, a.answer.verdict};
    if (r.here == Verdict::kYes) overall = Verdict::kYes;
    if (r.here == Verdict::kError) error_seen = true;
    rows.push_back(r);
  }
  int status = error_seen ? kExitError : exit_status(overall);

  if (args.json()) {
    Json need_list = Json::array();
    for (const Need &n : needs)
      need_list.push_back({{"rowid", n.rowid},
                           {"option", json_cell(n.option)},
                           {"class", json_cell(n.class_name)},
                           {"property", json_cell(n.property)},
                           {"requested_access", json_cell(n.requested)},
                           {"privileged", json_cell(n.privileged)}});
    Json list = Json::array(), may = Json::array();
    for (const Row &r : rows) {
      list.push_back({{"role", r.caller->name},
                      {"kind", r.caller->kind},
                      {"column", r.caller->column.empty() ? Json(nullptr) : Json(r.caller->column)},
                      {"permission", verdict_name(r.permission)},
                      {"elevates", r.permission == Verdict::kYes && r.asked->elevated},
                      {"context_rules_apply", r.caller->kind != "remote-domain"},
                      {"answer", verdict_name(r.here)},
                      {"steps", answer_steps_json(r.asked->answer)}});
      if (r.here == Verdict::kYes) may.push_back(r.caller->name);
    }
    print_json(io.out, {{"question", question_json(q)},
                        {"needs", need_list},
                        {"rules", rules},
                        {"printed", rule_lines},
                        {"callers", list},
                        {"may", may},
                        {"answer", error_seen ? "error" : verdict_name(overall)}});
    return status;
  }

  std::fprintf(io.out, "who may run %s?\n", q.describe().c_str());
  for (const Need &n : needs) {
    // A class-level row has the empty property.
    std::string what =
        printable(n.class_name.value_or("NULL")) + (!n.property           ? ".NULL"
                                                    : n.property->empty() ? " (class)"
                                                                          : "." + printable(*n.property));
    std::string where = "static:cli:" + std::to_string(n.rowid) +
                        (q.entry == Entry::kAny ? ", option " + quote_cell(n.option) : std::string());
    std::fprintf(io.out, "needs: %s %s, privileged %s (%s)\n", what.c_str(), quote_cell(n.requested).c_str(),
                 quote_cell(n.privileged).c_str(), where.c_str());
  }
  if (needs.empty()) std::fprintf(io.out, "needs: no cli row holds this command and option\n");
  std::fprintf(io.out,
               "rules: context %s, logical switch %s, admin domain %s (not for a remote-domain caller)\n",
               rule_text(rules["context"]).c_str(), rule_text(rules["logical_switch"]).c_str(),
               rule_text(rules["admin_domain"]).c_str());
  for (const std::string &line : rule_lines) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  std::fprintf(io.out, "\n");
  TextTable table({"ROLE", "KIND", "PERMISSION", "ELEVATES", "HERE"});
  for (const Row &r : rows)
    table.add({printable(r.caller->name), r.caller->kind, permission_text(r),
               r.permission != Verdict::kYes ? "-"
               : r.asked->elevated           ? "yes"
                                             : "no",
               here_text(r)});
  table.print(io.out);
  for (const Row &r : rows)
    for (const StepAnswer &s : r.asked->answer.steps)
      for (const std::string &line : s.printed)
        std::fprintf(io.out, "  %s, %s printed: %s\n", printable(r.caller->name).c_str(), s.call.c_str(),
                     quote(line).c_str());
  std::string may;
  for (const Row &r : rows)
    if (r.here == Verdict::kYes) may += (may.empty() ? "" : ", ") + printable(r.caller->name);
  std::fprintf(io.out, "\nmay run it here: %s\n", may.empty() ? "nobody" : may.c_str());
  return status;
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

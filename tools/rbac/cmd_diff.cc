// rbac diff: what a new pair of permission databases changes, caller by caller, computed by asking
// the library on both sides.  Each side is asked in a child process of its own, its embedded
// library pointed at that side's files, so the two never share a connection, a cached statement
// or a lock; the rows are read directly only to list the names the questions name.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <set>

#include "db/db.h"
#include "db/embedded.h"
#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

struct Side {
  std::string static_db, dynamic_db;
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
  std::unique_ptr<Database> db = Database::open(side.static_db, error);
  if (!db) return false;
  std::vector<std::vector<Cell>> found;
  std::string sql = "SELECT " + column_name(trace::Column::kCommandName) + ", " +
                    column_name(trace::Column::kOption) + " FROM " + schema::kCli + " ORDER BY ROWID;";
  if (db->query(sql, &found, error) != SQLITE_OK)
    return false;
  for (const auto &r : found)
    if (r[0]) rows->push_back({*r[0], r[1].value_or("")});
  found.clear();
  if (db->query("SELECT Family, Nominator FROM snmp ORDER BY ROWID;", &found, error) != SQLITE_OK)
    return false;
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

const char *cell_of(const LibraryAnswer &a) {
  switch (a.verdict) {
    case Verdict::kYes:
      return elevates(a) ? "yes-with-privilege" : "yes";
    case Verdict::kNo:
      return "no";
    case Verdict::kError:
      break;
  }
  return "error";
}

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

Json callers_json(const std::vector<CallerRole> &callers) {
  Json list = Json::array();
  for (const CallerRole &c : callers)
    list.push_back({{"role", c.name}, {"kind", c.kind}, {"column", c.column}});
  return list;
}

// The side's callers: its roles, then the remote-domain caller.
Json ask_callers() {
  RoleListing listing = list_every_role();
  Json out = {{"result", listing.result}, {"printed", listing.printed}};
  if (listing.dynamic_problem)
    out["problem"] = "the user-defined roles cannot be listed: " + *listing.dynamic_problem;
  listing.roles.push_back(remote_domain_caller());
  out["callers"] = callers_json(listing.roles);
  return out;
}

Json ask_everything(const std::vector<CallerRole> &callers, const std::vector<CommandRow> &rows,
                    const std::vector<SnmpObject> &objects) {
  Json out = Json::object();
  Json rules = Json::object();
  capture_stdout([&] {
    for (const CommandRow &r : rows) {
      const char *cmd = r.command.c_str();
      const char *opt = r.option.empty() ? nullptr : r.option.c_str();
      int ag = rbac_ag_get(cmd, opt);
      rules["command " + subject(r)] = {
          {"context", rule_text(rbac_vf_type_get(cmd, opt), names::context_rules())},
          {"logical switch", rule_text(rbac_switch_type_get(cmd, opt), names::switch_rules())},
          {"admin domain", rule_text(rbac_ad_type_get(cmd, opt), names::ad_rules())},
          {"access gateway", ag == 1   ? "available"
                             : ag == 2 ? "not available"
                             : ag < 0  ? result_name(ag)
                                       : "N/A"}};
    }
    for (const SnmpObject &o : objects) {
      const char *fam = o.family.c_str();
      rules["SNMP " + subject(o)] = {
          {"context", rule_text(rbac_snmp_context_get(fam, o.nominator), names::context_rules())},
          {"admin domain read", rule_text(rbac_snmp_ad_type_get(fam, o.nominator, 1), names::ad_rules())},
          {"admin domain write", rule_text(rbac_snmp_ad_type_get(fam, o.nominator, 2), names::ad_rules())}};
    }
  });
  out["rules"] = rules;

  Json answers = Json::object();
  for (const CallerRole &caller : callers) {
    sim_pose_as(caller.name, caller.kind == "remote-domain");
    Json mine = Json::object();
    for (const CommandRow &r : rows) {
      Question q;
      q.command = r.command;
      q.entry = r.option.empty() ? Entry::kNoOption : Entry::kOption;
      if (!r.option.empty()) q.option = r.option;
      mine["command " + subject(r)] = cell_of(ask_library(q));
    }
    // The SNMP agent, the permission listing and the help walk know no remote-domain caller: for
    // it only the commands are compared.
    if (caller.kind == "remote-domain") {
      answers[caller.name] = mine;
      continue;
    }
    for (const SnmpObject &o : objects)
      for (int mode : {1, 2}) {
        const char *answer = nullptr;
        capture_stdout([&] { answer = snmp_answer(o, mode); });
        mine[std::string("SNMP ") + (mode == 1 ? "read " : "write ") + subject(o)] = answer;
      }
    Listing perms = list_role_perms(caller.name);
    if (perms.result != RBAC_OK) mine["classes"] = "error " + result_name(perms.result);
    for (const ListedRecord &p : perms.records)
      mine["class " + p.class_name.value_or("") +
           (p.property.value_or("").empty() ? "" : " " + *p.property)] = mode_letters(p.mode);
    HelpListing help = list_help(0);
    if (help.result != RBAC_OK && help.result != RBAC_ENOENT)
      mine["help"] = "error " + result_name(help.result);
    for (const HelpEntry &h : help.entries)
      mine["help " + h.command.value_or("") + (h.option.value_or("").empty() ? "" : " " + *h.option)] =
          "shown";
    answers[caller.name] = mine;
  }
  out["answers"] = answers;
  return out;
}

// Runs `ask` in a child pointed at the side's databases and hands back the document it wrote, with
// the statements that failed there.  None with *error set when the child could not answer.
std::optional<Json> in_child(const Side &side, const std::function<Json()> &ask, std::string *error) {
  int fds[2];
  if (pipe(fds) != 0) {
    *error = std::string("pipe: ") + std::strerror(errno);
    return std::nullopt;
  }
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) {
    *error = std::string("fork: ") + std::strerror(errno);
    close(fds[0]);
    close(fds[1]);
    return std::nullopt;
  }
  if (pid == 0) {
    close(fds[0]);
    db::embedded::set_databases(side.static_db.c_str(), side.dynamic_db.c_str());
    failed_statements().clear();
    Json doc;
    {
      TraceRecorder recorder;  // keeps every failed statement of the side, outside the steps' recorders too
      doc = {{"document", ask()}};
    }
    Json statements = Json::array();
    for (const FailedStatement &f : failed_statements())
      statements.push_back({{"code", f.code}, {"message", f.message}});
    doc["statements"] = statements;
    doc["step_limit_reached"] = statement_limit_reached();
    std::string text = doc.dump(-1, ' ', false, Json::error_handler_t::replace);
    std::size_t done = 0;
    while (done < text.size()) {
      ssize_t n = write(fds[1], text.data() + done, text.size() - done);
      if (n <= 0) _exit(3);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0 || (n < 0 && errno == EINTR))
    if (n > 0) text.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  Json doc = Json::parse(text, nullptr, false);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || doc.is_discarded()) {
    *error = "the process asking about " + side.static_db + " ended without an answer";
    return std::nullopt;
  }
  for (const Json &s : doc["statements"])
    failed_statements().push_back({s["code"].get<int>(), s["message"].get<std::string>()});
  if (doc["step_limit_reached"].get<bool>()) note_statement_limit();
  return doc["document"];
}

// ---- Comparing ---------------------------------------------------------------------------------

// What an answer says: the access letters of a listing and "shown" grant as "yes" does; "-" (not
// there), "no" and "N" refuse.
enum class Says { kGrants, kRefuses, kError };
Says says(const std::string &v) {
  if (v.rfind("error", 0) == 0) return Says::kError;
  return v == "-" || v == "no" || v == "N" ? Says::kRefuses : Says::kGrants;
}

// "gained", "lost" or "changed" for two answers that differ.
const char *change_of(const std::string &before, const std::string &after) {
  if (says(before) == Says::kRefuses && says(after) == Says::kGrants) return "gained";
  if (says(before) == Says::kGrants && says(after) == Says::kRefuses) return "lost";
  return "changed";
}

std::string value_at(const Json &map, const std::string &key) {
  auto it = map.find(key);
  return it == map.end() ? "-" : it->get<std::string>();
}

struct Change {
  std::string who, change, subject, before, after;
};

// Every key of either map whose values differ: the first map's keys in its order, then the second's.
std::vector<std::pair<std::string, std::pair<std::string, std::string>>> differences(const Json &before,
                                                                                     const Json &after) {
  std::vector<std::pair<std::string, std::pair<std::string, std::string>>> out;
  std::set<std::string> seen;
  for (const Json *side : {&before, &after})
    for (const auto &[key, value] : side->items()) {
      if (!seen.insert(key).second) continue;
      std::string a = value_at(before, key), b = value_at(after, key);
      if (a != b) out.push_back({key, {a, b}});
    }
  return out;
}

int run_diff(const Args &args, Io &io) {
  if (args.has("static") || args.has("dynamic"))
    return usage_error(io,
                       "diff compares two sides: give OLD NEW, or --old-static, --old-dynamic, --new-static "
                       "and --new-dynamic");
  Side sides[2];
  const char *kFlags[2][2] = {{"old-static", "old-dynamic"}, {"new-static", "new-dynamic"}};
  bool by_flags = false;
  for (auto &pair : kFlags)
    for (const char *f : pair) by_flags = by_flags || args.has(f);
  if (by_flags == (args.operands().size() == 2))
    return usage_error(io, "give OLD NEW (directories holding db and dynamic), or the four database options");
  for (int s = 0; s < 2; ++s) {
    if (by_flags) {
      for (const char *f : kFlags[s])
        if (!args.has(f)) return usage_error(io, std::string("--") + f + " is missing");
      sides[s] = {*args.value(kFlags[s][0]), *args.value(kFlags[s][1])};
    } else {
      sides[s] = {args.operands()[s] + "/db", args.operands()[s] + "/dynamic"};
    }
    for (const std::string *path : {&sides[s].static_db, &sides[s].dynamic_db})
      if (std::optional<std::string> problem = database_file_problem(*path))
        return fail(io, *problem, {{"side", s == 0 ? "old" : "new"}, {"path", *path}});
  }
  if (!sim_pose_as(std::nullopt, false))
    return fail(io, "diff asks as every caller: it needs the simulated platform of a development build");

  // The questions: the names of both sides.
  std::vector<CommandRow> rows;
  std::vector<SnmpObject> objects;
  std::map<std::string, std::set<unsigned>> named;
  std::set<std::string> every_object;
  for (const Side &side : sides) {
    std::string error;
    std::vector<CommandRow> side_rows;
    if (!read_names(side, &side_rows, &named, &every_object, &error))
      return fail(io, "the names of " + side.static_db + " cannot be read: " + error);
    for (CommandRow &r : side_rows)
      if (std::find_if(rows.begin(), rows.end(), [&](const CommandRow &k) {
            return k.command == r.command && k.option == r.option;
          }) == rows.end())
        rows.push_back(std::move(r));
  }
  for (const auto &[family, numbers] : named)
    for (unsigned n : numbers) objects.push_back({family, n});
  for (const std::string &family : every_object) {
    unsigned n = 1;
    while (named.count(family) && named[family].count(n)) ++n;
    objects.push_back({family, n});
  }

  // The callers of both sides.
  std::vector<CallerRole> callers;
  Json side_callers[2];
  for (int s = 0; s < 2; ++s) {
    std::string error;
    std::optional<Json> listed = in_child(sides[s], ask_callers, &error);
    if (!listed) return fail(io, error);
    if ((*listed)["result"].get<int>() != RBAC_OK)
      return fail(io,
                  "the roles of " + sides[s].static_db +
                      " cannot be listed: " + result_name((*listed)["result"].get<int>()),
                  {{"printed", (*listed)["printed"]}});
    if (listed->contains("problem")) return fail(io, (*listed)["problem"].get<std::string>());
    side_callers[s] = (*listed)["callers"];
    for (const Json &c : side_callers[s]) {
      std::string name = c["role"].get<std::string>();
      if (std::none_of(callers.begin(), callers.end(), [&](const CallerRole &k) { return k.name == name; }))
        callers.push_back(
            {name, c["kind"].get<std::string>(), c["column"].get<std::string>(), std::nullopt, std::nullopt});
    }
  }

  Json asked[2];
  for (int s = 0; s < 2; ++s) {
    std::string error;
    std::optional<Json> doc = in_child(
        sides[s], [&] { return ask_everything(callers, rows, objects); }, &error);
    if (!doc) return fail(io, error);
    asked[s] = *doc;
  }

  // The changes: callers gained and lost, each caller's answers, the rules.
  std::vector<Change> changes;
  Json roles_before = Json::object(), roles_after = Json::object();
  for (const Json &c : side_callers[0])
    roles_before[c["role"].get<std::string>()] =
        c["kind"].get<std::string>() + " " + c["column"].get<std::string>();
  for (const Json &c : side_callers[1])
    roles_after[c["role"].get<std::string>()] =
        c["kind"].get<std::string>() + " " + c["column"].get<std::string>();
  for (const auto &[key, v] : differences(roles_before, roles_after))
    changes.push_back({"roles",
                       v.first == "-"    ? "gained"
                       : v.second == "-" ? "lost"
                                         : "changed",
                       key, v.first, v.second});
  bool errors = false;
  Json callers_doc = Json::array();
  for (const CallerRole &caller : callers) {
    const Json &before = asked[0]["answers"][caller.name];
    const Json &after = asked[1]["answers"][caller.name];
    Json item = {{"role", caller.name},
                 {"kind", caller.kind},
                 {"gained", Json::array()},
                 {"lost", Json::array()},
                 {"changed", Json::array()}};
    for (const Json *side : {&before, &after})
      for (const auto &[key, value] : side->items())
        errors = errors || says(value.get<std::string>()) == Says::kError;
    for (const auto &[key, v] : differences(before, after)) {
      const char *change = change_of(v.first, v.second);
      changes.push_back({caller.name, change, key, v.first, v.second});
      item[change].push_back({{"subject", key}, {"old", v.first}, {"new", v.second}});
    }
    if (!item["gained"].empty() || !item["lost"].empty() || !item["changed"].empty())
      callers_doc.push_back(item);
  }
  Json rules_doc = Json::array();
  for (const auto &[subject_key, rule_before] : asked[0]["rules"].items()) {
    const Json &rule_after = asked[1]["rules"][subject_key];
    for (const auto &[rule, value] : rule_before.items()) {
      std::string a = value.get<std::string>(), b = rule_after.value(rule, std::string("-"));
      if (a == b) continue;
      changes.push_back({"rules", "changed", subject_key + " " + rule, a, b});
      rules_doc.push_back({{"subject", subject_key}, {"rule", rule}, {"old", a}, {"new", b}});
    }
  }

  bool changed = !changes.empty();
  if (args.json()) {
    Json roles_doc = Json::array();
    for (const Change &c : changes)
      if (c.who == "roles")
        roles_doc.push_back({{"role", c.subject}, {"change", c.change}, {"old", c.before}, {"new", c.after}});
    print_json(io.out, {{"old", {{"static", sides[0].static_db}, {"dynamic", sides[0].dynamic_db}}},
                        {"new", {{"static", sides[1].static_db}, {"dynamic", sides[1].dynamic_db}}},
                        {"roles", roles_doc},
                        {"callers", callers_doc},
                        {"rules", rules_doc},
                        {"changed", changed}});
  } else {
    std::size_t who = 0, subj = 0;
    for (const Change &c : changes) {
      who = std::max(who, printable(c.who).size());
      subj = std::max(subj, printable(c.subject).size());
    }
    for (const Change &c : changes)
      std::fprintf(io.out, "%-*s  %-7s  %-*s  %s -> %s\n", static_cast<int>(who), printable(c.who).c_str(),
                   c.change.c_str(), static_cast<int>(subj), printable(c.subject).c_str(),
                   printable(c.before).c_str(), printable(c.after).c_str());
    if (!changed) std::fprintf(io.out, "no changes\n");
  }
  if (errors) {
    warn(io, "some questions could not be answered (\"error\" above, or in either side's answers)");
    return kExitError;
  }
  return changed ? kExitNo : kExitYes;
}

const Registration kDiff({
    "diff",
    "[OLD NEW]",
    "show what a new pair of databases changes, caller by caller",
    "Asks the library the same questions about two pairs of databases and shows what\n"
    "changed: for every caller (the roles of either side, then a remote-domain caller),\n"
    "each command and option it may run (yes, yes with privilege, no), each SNMP object\n"
    "it may read and write, each class and property of its permission listing, and the\n"
    "commands its help listing shows; and for every command, option and SNMP object its\n"
    "context, logical-switch, admin-domain and access-gateway rules.  OLD and NEW are\n"
    "directories holding db and dynamic; or give the four files with --old-static,\n"
    "--old-dynamic, --new-static and --new-dynamic.\n"
    "\n"
    "Each side is asked by a process of its own, its embedded library pointed at that\n"
    "side's files (a grant with privilege is then reported, not performed).  The names\n"
    "asked about are those of both sides: a name one side lacks is asked there too, and\n"
    "the library's answer there is the answer.  The simulator settings apply to both\n"
    "sides alike.  One line a change: caller, gained / lost / changed, what, old -> new.",
    {
        {"old-static", "FILE", "the old static database"},
        {"old-dynamic", "FILE", "the old dynamic database"},
        {"new-static", "FILE", "the new static database"},
        {"new-dynamic", "FILE", "the new dynamic database"},
    },
    kPrintsData | kAsksAsEveryCaller | kTwoSides,
    0,
    2,
    "0 nothing changed, 1 something changed, 2 a side cannot be read or a question\n"
    "could not be answered.",
    run_diff,
    Complete::kFiles,
    Complete::kFiles,
});

}  // namespace
}  // namespace rbac_tool

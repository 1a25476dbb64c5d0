// rbac explain: the question of `rbac check`, asked of the library once with its trace on, and
// told step by step from that trace.
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "tool.h"

namespace rbac_tool {
namespace {

// Facts come in the order they were recorded, then the library's own printed lines, the result and
// the reason. The label column is 11 wide, which "environment" fills exactly; a longer kind would
// push its text to the right, not be cut.
void print_step(std::FILE *out, const Question &q, const ExplainedStep &s) {
  std::fprintf(out, "\n%s: %s\n", step_title(s.kind), call_text(q, s.kind).c_str());
  for (const Fact &f : s.facts) std::fprintf(out, "  %-11s  %s\n", f.kind.c_str(), f.text.c_str());
  for (const std::string &line : s.printed) std::fprintf(out, "  %-11s  %s\n", "prints", quote(line).c_str());
  std::fprintf(out, "  %-11s  %s\n", "result", step_result_text(s.kind, s.result).c_str());
  std::fprintf(out, "  %-11s  %s\n", "reason", s.reason.c_str());
}

// "rbac_cli_cmd_check RBAC_OK, rbac_context_type_handler RBAC_OK, ..."
std::string returned(const LibraryAnswer &library) {
  std::string calls;
  // The separator goes before each call but the first, so nothing has to be trimmed at the end.
  // With no steps the result is empty.
  for (const StepAnswer &s : library.steps)
    calls += (calls.empty() ? "" : ", ") + s.call + " " + step_result_text(s.kind, s.result);
  return calls;
}

}  // namespace

// Stands between two unnamed namespaces, so it has external linkage and other source files can
// call it; run_explain uses it for the text form. The steps come from e, while the closing
// "library:" line comes from library, so the two accounts can be compared.
void print_explanation(std::FILE *out, const Question &q, const Explanation &e,
                       const LibraryAnswer &library) {
  std::fprintf(out, "question: may the caller run %s?\n", q.describe().c_str());
  for (const ExplainedStep &s : e.steps) print_step(out, q, s);
  // The number of steps told serves as an index into kAll, so e.steps must be a leading part of
  // that order: permission, context, access gateway. After a refusal at the first step the calls
  // of the other two are named here; with all three steps present nothing is printed.
  if (e.steps.size() < 3) {
    static const StepKind kAll[] = {StepKind::kPermission, StepKind::kContext, StepKind::kAccessGateway};
    std::fprintf(out, "\nnot asked: ");
    for (std::size_t i = e.steps.size(); i < 3; ++i)
      std::fprintf(out, "%s%s", i == e.steps.size() ? "" : ", ", call_text(q, kAll[i]).c_str());
    std::fprintf(out, " (a tool stops at the first refusal)\n");
  }
  std::fprintf(out, "\nanswer: %s (%s)\n", verdict_name(e.verdict), e.reason.c_str());
  std::fprintf(out, "library: %s\n", returned(library).c_str());
}

namespace {

// The JSON counterpart of print_explanation. It has no "not asked" entry: a reader sees that from
// a "steps" array shorter than three. The top "answer" is the explanation's verdict, the one under
// "library" the library's.
Json json_document(const Question &q, const Explanation &e, const LibraryAnswer &library) {
  // Made as an array at once, so that the field is [] and not null when nothing is added; the same
  // holds for facts below.
  Json steps = Json::array();
  for (const ExplainedStep &s : e.steps) {
    Json facts = Json::array();
    for (const Fact &f : s.facts) {
      Json fact = {{"kind", f.kind}, {"text", f.text}};
      // The keys of a fact depend on its kind: a row says where it was read and what it held, a
      // platform or environment fact what was asked and answered, and other kinds have "kind" and
      // "text" alone.
      if (f.kind == "row") {
        fact["database"] = f.database;
        fact["table"] = f.table;
        // The key stays present without a rowid, with null as its value.
        fact["rowid"] = f.rowid ? Json(*f.rowid) : Json(nullptr);
        Json values = Json::object();
        for (const auto &v : f.values) values[v.first] = json_cell(v.second);
        fact["values"] = values;
      } else if (f.kind == "platform" || f.kind == "environment") {
        // Both kinds keep their data in f.call and f.answer; only the key names differ, "call" and
        // "answer" for the platform, "variable" and "value" for the environment.
        fact[f.kind == "platform" ? "call" : "variable"] = f.call;
        fact[f.kind == "platform" ? "answer" : "value"] = json_cell(f.answer);
      }
      facts.push_back(fact);
    }
    steps.push_back({{"step", step_title(s.kind)},
                     {"call", s.call},
                     {"facts", facts},
                     {"result", s.result},
                     {"result_name", step_result_text(s.kind, s.result)},
                     {"verdict", verdict_name(s.verdict)},
                     {"reason", s.reason},
                     {"elevation", s.elevation},
                     {"printed", s.printed}});
  }
  return {{"question", question_json(q)},
          {"caller", e.caller_kind},
          {"steps", steps},
          {"answer", verdict_name(e.verdict)},
          {"reason", e.reason},
          {"library", {{"steps", answer_steps_json(library)}, {"answer", verdict_name(library.verdict)}}}};
}

// The call of an SNMP question as C: rbac_snmp_check("ksPortEntry", 5, 2, 0).
std::string snmp_call_text(const SnmpQuestion &q, const StepAnswer &c) {
  // The first two arguments are common to all forms; c.call then picks the rest. With chassis 1
  // and chassis_objects 0 the context handler reads rbac_snmp_context_handler("ksPortEntry", 5, 1,
  // 0). A call of another name falls through to the last form, with the mode alone.
  std::string object = quote(q.family) + ", " + std::to_string(q.nominator) + ", ";
  if (c.call == "rbac_snmp_check")
    return c.call + "(" + object + std::to_string(q.mode) + ", " + std::to_string(q.shortcut) + ")";
  if (c.call == "rbac_snmp_context_handler")
    return c.call + "(" + object + std::to_string(q.chassis) + ", " + std::to_string(q.chassis_objects) + ")";
  return c.call + "(" + object + std::to_string(q.mode) + ")";
}

// explain --snmp FAMILY NOMINATOR: the agent's three calls, each told one line a step.
int run_explain_snmp(const Args &args, Io &io) {
  // Reads operands()[0] unchecked, so at least one operand must have been given. A missing second
  // one becomes an empty string, which the number check below refuses.
  SnmpQuestion q;
  q.family = args.operands()[0];
  const std::string number = args.operands().size() > 1 ? args.operands()[1] : std::string();
  // strtoul sets errno on overflow but does not clear it on success, so a value left by an earlier
  // call would look like a failure.
  errno = 0;
  unsigned long parsed = std::strtoul(number.c_str(), nullptr, 10);
  // The digits test is needed because strtoul itself takes leading blanks and a sign, and turns
  // "-1" into a huge number; an empty string would pass as 0. The comparison with UINT_MAX matters
  // where unsigned long is wider than unsigned: with a 32-bit unsigned, 4294967296 is refused here
  // and not cut to 0 by the cast.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || errno != 0 ||
      parsed > UINT_MAX)
    return usage_error(io, "with --snmp, NOMINATOR is a number from 0 to " + std::to_string(UINT_MAX) +
                               ", not " + quote(number));
  q.nominator = static_cast<unsigned>(parsed);
  // Without --mode the default in SnmpQuestion stands. A value above 2 is refused even if
  // parse_mode accepts it.
  if (const std::string *m = args.value("mode")) {
    std::optional<unsigned> given = parse_mode(*m);
    if (!given || *given > 2) return usage_error(io, "--mode is read or write, not " + quote(*m));
    q.mode = static_cast<int>(*given);
  }
  q.shortcut = args.has("shortcut") ? 1 : 0;
  q.chassis = args.has("chassis") ? 1 : 0;
  q.chassis_objects = args.has("chassis-objects") ? 1 : 0;
  // Asked once, before anything is printed; both output forms and the suggestion work from this
  // one answer.
  SnmpAnswer answer = ask_snmp(q);
  std::optional<Suggestion> suggestion;
  std::string error;
  if (args.has("suggest")) suggestion = suggest_snmp(q, answer, &error);
  const char *access = q.mode == 1 ? "read" : "write";

  if (args.json()) {
    Json calls = Json::array();
    for (const StepAnswer &c : answer.calls) {
      Json lines = Json::array();
      // A call without a trace gives an empty "steps" array. The indent that step_lines puts
      // before a line for the text form is cut off here, which needs a character other than a
      // blank in each line: substr throws when find_first_not_of finds none.
      for (const std::string &line : c.trace ? step_lines(*c.trace) : std::vector<std::string>())
        lines.push_back(line.substr(line.find_first_not_of(' ')));
      calls.push_back({{"call", snmp_call_text(q, c)},
                       {"result", c.result},
                       {"result_name", result_name(c.result)},
                       {"verdict", verdict_name(c.verdict)},
                       {"reason", trace::reason_name(c.reason)},
                       {"steps", lines},
                       {"printed", c.printed}});
    }
    Json doc = {
        {"question", {{"snmp", {{"family", q.family}, {"nominator", q.nominator}, {"mode", access}}}}},
        {"calls", calls},
        {"answer", verdict_name(answer.verdict)},
        {"reason", answer.reason}};
    if (args.has("suggest")) {
      // The explanation goes along with the error, so a failed suggestion does not lose the answer
      // already found. The status is then fail's, not the verdict's.
      if (!suggestion) return fail(io, error, {{"explanation", doc}});
      doc["suggestion"] = suggestion_json(*suggestion);
    }
    print_json(io.out, doc);
    return exit_status(answer.verdict);
  }
  std::fprintf(io.out, "question: may the caller %s %s?\n", access, q.describe().c_str());
  for (const StepAnswer &c : answer.calls) {
    std::fprintf(io.out, "\n%s = %s (%s)\n", snmp_call_text(q, c).c_str(), result_name(c.result).c_str(),
                 trace::reason_name(c.reason));
    if (c.trace)
      for (const std::string &line : step_lines(*c.trace)) std::fprintf(io.out, "%s\n", line.c_str());
    for (const std::string &line : c.printed)
      std::fprintf(io.out, "  %-10s  %s\n", "prints", quote(line).c_str());
  }
  std::fprintf(io.out, "\nanswer: %s (%s)\n", verdict_name(answer.verdict), answer.reason.c_str());
  if (args.has("suggest")) {
    // The explanation is already on the output by now, so only the error is added.
    if (!suggestion) return fail(io, error);
    print_suggestion(io.out, *suggestion);
  }
  return exit_status(answer.verdict);
}

int run_explain(const Args &args, Io &io) {
  if (args.has("snmp")) {
    // Options of the other kind of question are refused, not ignored: an ignored --any would leave
    // the caller believing it had shaped the answer. The loop after the SNMP branch does the same
    // the other way round.
    for (const char *command_only : {"option", "optchar", "any"})
      if (args.has(command_only))
        return usage_error(io, std::string("--") + command_only + " asks about a command, not with --snmp");
    return run_explain_snmp(args, io);
  }
  for (const char *snmp_only : {"mode", "shortcut", "chassis", "chassis-objects"})
    if (args.has(snmp_only)) return usage_error(io, std::string("--") + snmp_only + " is given with --snmp");
  Question q;
  std::string error;
  if (!question_from(args, &q, &error)) return usage_error(io, error);
  // A warning only; the question is still put to the library.
  warn_unknown_question(q, io);
  // The explanation is derived from this answer, and the same value is handed on to the printing
  // and to suggest, so that all of them speak of one and the same call.
  LibraryAnswer library = ask_library(q);
  Explanation e = explain(q, library);
  if (!args.has("suggest")) {
    if (args.json())
      print_json(io.out, json_document(q, e, library));
    else
      print_explanation(io.out, q, e, library);
    return exit_status(e.verdict);
  }
  // Worked out before any output. With --json that leaves room for a single document either way:
  // the explanation with "suggestion" added, or an error that carries the explanation.
  std::optional<Suggestion> suggestion = suggest(q, e, library, &error);
  if (args.json()) {
    if (!suggestion) return fail(io, error, {{"explanation", json_document(q, e, library)}});
    Json doc = json_document(q, e, library);
    doc["suggestion"] = suggestion_json(*suggestion);
    print_json(io.out, doc);
    return exit_status(e.verdict);
  }
  // Text is printed even when there is no suggestion, so the reader gets the explanation first and
  // the error after it.
  print_explanation(io.out, q, e, library);
  if (!suggestion) return fail(io, error);
  print_suggestion(io.out, *suggestion);
  // A suggestion does not alter the status: a refusal that one changed cell would lift is still
  // reported as a refusal.
  return exit_status(e.verdict);
}

// Extends the options that question_options returns. The names must match the strings that
// run_explain and run_explain_snmp look up; a nullptr in second place marks an option without a
// value, as against --mode with its MODE. A new SNMP option also belongs in run_explain's list of
// options refused without --snmp.
std::vector<Option> explain_options() {
  std::vector<Option> options = question_options();
  options.push_back({"suggest", nullptr,
                     "for a refusal, the smallest change of one stored cell that would permit it,\n"
                     "checked against a changed copy of the databases, and everything else that\n"
                     "reads the same cell, asked before and after as each role of its column"});
  options.push_back({"snmp", nullptr,
                     "ask about the SNMP object FAMILY NOMINATOR (the two operands) as the\n"
                     "agent asks: rbac_snmp_check, then its context and admin-domain handlers"});
  options.push_back({"mode", "MODE", "with --snmp: read (the default) or write"});
  options.push_back(
      {"shortcut", nullptr, "with --snmp: grant reads at once to role ids 0 and 600 (shortcut 1)"});
  options.push_back(
      {"chassis", nullptr, "with --snmp: the request is served in chassis context (chassis 1)"});
  options.push_back({"chassis-objects", nullptr,
                     "with --snmp: let CHASSIS_CONTEXT objects through outside chassis context"});
  return options;
}

// Built during static initialization, when explain_options() runs too. The bounds 1 and 2 match
// the usage text, one operand required and one optional, and run_explain_snmp counts on the first
// being there.
const Registration kExplain({
    "explain",
    "COMMAND [OPTION]",
    "answer the question of 'check' step by step",
    "Answers the question of 'rbac check' step by step: the kind of caller and why, the\n"
    "rows read from the databases (with their ROWIDs), the cell compared and the rule\n"
    "applied, whether the process is raised to user id 0, the context rule and the\n"
    "platform's answers it used, the lines the library prints, and one stable reason\n"
    "name at the end (cell-grants, no-row, cell-refuses, requested-none,\n"
    "context-refused, ag-refused, service-execution, ...; see rbac(1)).\n"
    "\n"
    "The library is asked once, as 'rbac check' asks it, with its trace on: every fact\n"
    "shown is a step the library reported, and the answer is the one it returned.\n"
    "\n"
    "With --suggest, a refusal by a role's access cell (mof for a built-in role,\n"
    "udrole for a user-defined one) is followed by the smallest change of that cell\n"
    "that would permit it, checked by asking the library again against a changed\n"
    "copy of the databases (the files given are never written), and by its blast\n"
    "radius: every command, option and SNMP object that reads the same cell, asked\n"
    "as every role the column serves, before and after.  A refusal that no cell\n"
    "causes (context, admin domain, access gateway, lock, an unknown command) is\n"
    "said to be one, and no change is suggested.",
    explain_options(),
    kPrintsData | kAsksLibrary,
    1,
    2,
    "0 the command may run, 1 it may not, 2 the question could not be answered.",
    run_explain,
    Complete::kCommands,
    Complete::kOptionsOfCommand,
});

}  // namespace
}  // namespace rbac_tool

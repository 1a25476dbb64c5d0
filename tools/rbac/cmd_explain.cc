// rbac explain: the question of `rbac check`, asked of the library once with its trace on, and
// told step by step from that trace.
#include "tool.h"

namespace rbac_tool {
namespace {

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
  for (const StepAnswer &s : library.steps)
    calls += (calls.empty() ? "" : ", ") + s.call + " " + step_result_text(s.kind, s.result);
  return calls;
}

}  // namespace

void print_explanation(std::FILE *out, const Question &q, const Explanation &e,
                       const LibraryAnswer &library) {
  std::fprintf(out, "question: may the caller run %s?\n", q.describe().c_str());
  for (const ExplainedStep &s : e.steps) print_step(out, q, s);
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

Json json_document(const Question &q, const Explanation &e, const LibraryAnswer &library) {
  Json steps = Json::array();
  for (const ExplainedStep &s : e.steps) {
    Json facts = Json::array();
    for (const Fact &f : s.facts) {
      Json fact = {{"kind", f.kind}, {"text", f.text}};
      if (f.kind == "row") {
        fact["database"] = f.database;
        fact["table"] = f.table;
        fact["rowid"] = f.rowid ? Json(*f.rowid) : Json(nullptr);
        Json values = Json::object();
        for (const auto &v : f.values) values[v.first] = json_cell(v.second);
        fact["values"] = values;
      } else if (f.kind == "platform" || f.kind == "environment") {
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

int run_explain(const Args &args, Io &io) {
  Question q;
  std::string error;
  if (!question_from(args, &q, &error)) return usage_error(io, error);
  warn_unknown_question(q, io);
  LibraryAnswer library = ask_library(q);
  Explanation e = explain(q, library);
  if (!args.has("suggest")) {
    if (args.json())
      print_json(io.out, json_document(q, e, library));
    else
      print_explanation(io.out, q, e, library);
    return exit_status(e.verdict);
  }
  std::optional<Suggestion> suggestion = suggest(q, e, library, &error);
  if (args.json()) {
    if (!suggestion) return fail(io, error, {{"explanation", json_document(q, e, library)}});
    Json doc = json_document(q, e, library);
    doc["suggestion"] = suggestion_json(*suggestion);
    print_json(io.out, doc);
    return exit_status(e.verdict);
  }
  print_explanation(io.out, q, e, library);
  if (!suggestion) return fail(io, error);
  print_suggestion(io.out, *suggestion);
  return exit_status(e.verdict);
}

std::vector<Option> explain_options() {
  std::vector<Option> options = question_options();
  options.push_back({"suggest", nullptr,
                     "for a refusal, the smallest change of one stored cell that would permit it,\n"
                     "checked against a changed copy of the databases, and everything else that\n"
                     "reads the same cell, asked before and after as each role of its column"});
  return options;
}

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

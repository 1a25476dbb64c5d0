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

void print_text(std::FILE *out, const Question &q, const Explanation &e, const LibraryAnswer &library) {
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

void print_json(std::FILE *out, const Question &q, const Explanation &e, const LibraryAnswer &library) {
  JsonWriter json(out);
  json.begin_object();
  write_question_json(json, q);
  json.key("caller").string(e.caller_kind);
  json.key("steps").begin_array();
  for (const ExplainedStep &s : e.steps) {
    json.begin_object();
    json.key("step").string(step_title(s.kind));
    json.key("call").string(s.call);
    json.key("facts").begin_array();
    for (const Fact &f : s.facts) {
      json.begin_object();
      json.key("kind").string(f.kind);
      json.key("text").string(f.text);
      if (f.kind == "row") {
        json.key("database").string(f.database);
        json.key("table").string(f.table);
        json.key("rowid");
        if (f.rowid)
          json.number(*f.rowid);
        else
          json.null();
        json.key("values").begin_object();
        for (const auto &v : f.values) json.key(v.first).string_or_null(v.second);
        json.end_object();
      } else if (f.kind == "platform" || f.kind == "environment") {
        json.key(f.kind == "platform" ? "call" : "variable").string(f.call);
        json.key(f.kind == "platform" ? "answer" : "value").string_or_null(f.answer);
      }
      json.end_object();
    }
    json.end_array();
    json.key("result").number(s.result);
    json.key("result_name").string(step_result_text(s.kind, s.result));
    json.key("verdict").string(verdict_name(s.verdict));
    json.key("reason").string(s.reason);
    json.key("elevation").boolean(s.elevation);
    json.key("printed").begin_array();
    for (const std::string &line : s.printed) json.string(line);
    json.end_array();
    json.end_object();
  }
  json.end_array();
  json.key("answer").string(verdict_name(e.verdict));
  json.key("reason").string(e.reason);
  json.key("library").begin_object();
  write_answer_steps_json(json, library);
  json.key("answer").string(verdict_name(library.verdict));
  json.end_object();
  json.end_object();
  json.finish();
}

int run_explain(const Args &args, Io &io) {
  Question q;
  std::string error;
  if (!question_from(args, &q, &error)) {
    std::fprintf(io.err, "rbac explain: %s\nTry 'rbac explain --help'.\n", error.c_str());
    return kExitError;
  }
  LibraryAnswer library = ask_library(q);
  Explanation e = explain(q, library);
  if (args.json())
    print_json(io.out, q, e, library);
  else
    print_text(io.out, q, e, library);
  return exit_status(e.verdict);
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
    "shown is a step the library reported, and the answer is the one it returned.",
    question_options(),
    kPrintsData | kAsksLibrary,
    1,
    2,
    "0 the command may run, 1 it may not, 2 the question could not be answered.",
    run_explain,
});

}  // namespace
}  // namespace rbac_tool

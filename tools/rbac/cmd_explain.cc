// rbac explain: the question of `rbac check`, worked out step by step from the databases, the
// environment and the platform, then confirmed by asking the library.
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

void print_text(std::FILE *out, const Question &q, const Explanation &e, const LibraryAnswer &library,
                const std::vector<std::string> &differences) {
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
  if (differences.empty()) {
    std::string calls;
    for (const StepAnswer &s : library.steps)
      calls += (calls.empty() ? "" : ", ") + s.call + " " + step_result_text(s.kind, s.result);
    std::fprintf(out, "library: the same (%s)\n", calls.c_str());
  }
  for (const StepAnswer &s : library.steps)
    for (const std::string &line : s.printed)
      if (line.rfind("ERROR: UID change error:", 0) == 0)
        std::fprintf(out, "library: %s printed %s\n", s.call.c_str(), quote(line).c_str());
}

void print_json_document(std::FILE *out, const Question &q, const Explanation &e,
                         const LibraryAnswer &library, const std::vector<std::string> &differences) {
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
  print_json(out, {{"question", question_json(q)},
                   {"caller", e.caller_kind},
                   {"steps", steps},
                   {"answer", verdict_name(e.verdict)},
                   {"reason", e.reason},
                   {"library",
                    {{"agrees", differences.empty()},
                     {"steps", answer_steps_json(library)},
                     {"answer", verdict_name(library.verdict)},
                     {"disagreements", differences}}}});
}

int run_explain(const Args &args, Io &io) {
  Question q;
  std::string error;
  if (!question_from(args, &q, &error)) return usage_error(io, error);
  warn_unknown_question(q, io);
  std::string missing;
  if (!platform::available(&missing))
    return fail(io, "the platform call " + missing + " is not available in this process");
  std::unique_ptr<Database> sdb = Database::open(paths::kStaticDb, &error);
  if (!sdb) return fail(io, error);
  std::string dyn_error;
  std::unique_ptr<Database> ddb = Database::open(paths::kDynamicDb, &dyn_error);

  Explanation e = explain(q, *sdb, ddb.get());
  LibraryAnswer library = ask_library(q);
  std::vector<std::string> differences = disagreements(e, library);
  if (args.json())
    print_json_document(io.out, q, e, library, differences);
  else
    print_text(io.out, q, e, library, differences);
  if (!differences.empty()) {
    for (const std::string &d : differences) std::fprintf(io.err, "rbac explain: %s\n", d.c_str());
    std::fprintf(io.err, "rbac explain: this explanation disagrees with the library; please report it\n");
    return kExitError;
  }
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
    "The explanation is worked out from the databases and the platform without asking\n"
    "the library; then the library is asked the same question, as 'rbac check' asks it,\n"
    "and the two answers are compared: a difference is reported on standard error with\n"
    "exit status 2.",
    question_options(),
    kPrintsData | kAsksLibrary,
    1,
    2,
    "0 the command may run, 1 it may not, 2 the question could not be answered or the\n"
    "explanation disagrees with the library.",
    run_explain,
    Complete::kCommands,
    Complete::kOptionsOfCommand,
});

}  // namespace
}  // namespace rbac_tool

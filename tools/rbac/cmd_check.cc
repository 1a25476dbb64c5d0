// rbac check: asks the library whether the caller may run a command, as a tool on the switch asks.
#include "tool.h"

namespace rbac_tool {
namespace {

int run_check(const Args &args, Io &io) {
  Question q;
  std::string error;
  // A question that cannot be formed from the arguments ends here, before any database or library
  // call.
  if (!question_from(args, &q, &error)) return usage_error(io, error);
  // A name the databases do not hold only brings a warning. The library is still asked, and its
  // answer alone decides the result.
  warn_unknown_question(q, io);
  LibraryAnswer answer = ask_library(q);
  if (args.json()) {
    // Both forms of output come from the same answer and end in the same exit status, so a script
    // may switch to JSON without changing how it tests the result.
    print_json(io.out, {{"question", question_json(q)},
                        {"steps", answer_steps_json(answer)},
                        {"answer", verdict_name(answer.verdict)}});
    return exit_status(answer.verdict);
  }
  // Shows the calls in the order the answer holds them, each followed by what the library printed
  // during it.
  for (const StepAnswer &s : answer.steps) {
    std::fprintf(io.out, "%s = %s\n", call_text(q, s.kind).c_str(),
                 step_result_text(s.kind, s.result).c_str());
    for (const std::string &line : s.printed) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  }
  // Needs at least one step, since back() on an empty list is undefined. Calls stop at the first
  // one that does not permit the command, so for any verdict but yes the last step is the one to
  // name: the output reads as the verdict followed by that call in parentheses.
  const StepAnswer &last = answer.steps.back();
  if (answer.verdict == Verdict::kYes)
    std::fprintf(io.out, "answer: yes\n");
  else
    std::fprintf(io.out, "answer: %s (%s)\n", verdict_name(answer.verdict), last.call.c_str());
  return exit_status(answer.verdict);
}

const Registration kCheck({
    "check",
    "COMMAND [OPTION]",
    "ask whether the caller may run a command here",
    "Asks the library whether the caller may run COMMAND, as a tool on the switch asks\n"
    "before it does any work: the permission entry point for the command without\n"
    "option (rbac_cli_cmd_check), with OPTION (rbac_cli_opt_check), with a one-character\n"
    "option (rbac_cli_optchar_check) or with any of its options (rbac_cli_any_opt_check);\n"
    "then, when that permits, the context dispatch (rbac_context_type_handler) and the\n"
    "access-gateway check (rbac_ag_handler), given the option (none for --any).  It stops\n"
    "at the first call that does not let the command run, as the tool would.\n"
    "\n"
    "Prints each call with its result and the lines the library printed.  COMMAND is\n"
    "passed as given: a path and upper-case letters are allowed, as tools pass their\n"
    "name.  The checks have their usual effects: a privileged grant raises this process\n"
    "to user id 0, and refusals are recorded as audit events.  'rbac explain' answers the\n"
    "same question step by step.",
    question_options(),
    kPrintsData | kAsksLibrary,
    1,
    2,
    "0 the command may run, 1 it may not (refused, not in the database, no role),\n"
    "2 the question could not be answered (a lock, a connection or a statement failed).",
    run_check,
    Complete::kCommands,
    Complete::kOptionsOfCommand,
});

}  // namespace
}  // namespace rbac_tool

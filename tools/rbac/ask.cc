// A command question asked of the library, as a tool on the switch asks it.
#include <cstring>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// By Entry, StepKind and Verdict, in their order.
constexpr const char *kPermissionCalls[] = {"rbac_cli_opt_check", "rbac_cli_cmd_check", "rbac_cli_optchar_check",
                                            "rbac_cli_any_opt_check"};
// A new StepKind needs its title at the same position, and likewise for the verdict tables below.
constexpr const char *kStepTitles[] = {"permission", "context", "access gateway"};
constexpr const char *kVerdictNames[] = {"yes", "no", "error"};
constexpr int kExitStatuses[] = {kExitYes, kExitNo, kExitError};

template <class T, std::size_t N>
T at(const T (&table)[N], auto e) {
  // Takes any of the enums. A value past the end yields the last entry, so an unknown verdict
  // reads as "error" and exits with kExitError.
  auto i = static_cast<std::size_t>(e);
  return table[i < N ? i : N - 1];
}

}  // namespace

const char *Question::permission_call() const { return at(kPermissionCalls, entry); }

const char *Question::permission_option() const {
  // The pointer leads into this Question and lasts only as long as its option is unchanged. Null
  // means no option, while an option that is present but empty gives "", which is a different
  // question.
  return (entry == Entry::kOption || entry == Entry::kOptChar) && option ? option->c_str() : nullptr;
}

// For --optchar x the permission call gets the character 'x', but the context and gateway calls
// get the string "x".
const char *Question::context_option() const { return permission_option(); }

std::string Question::describe() const {
  switch (entry) {
    case Entry::kOption:
    case Entry::kOptChar:
      return quote(command) + " with option " + quote(option ? *option : std::string());
    case Entry::kNoOption:
      return quote(command) + " without option";
    case Entry::kAny:
      break;
  }
  // Reached for kAny and for a value outside the enum, in line with at() and ask_permission, which
  // also fall back to the any-option call.
  return quote(command) + " with any of its options";
}

const char *step_title(StepKind kind) { return at(kStepTitles, kind); }

const char *verdict_name(Verdict verdict) { return at(kVerdictNames, verdict); }

int exit_status(Verdict verdict) { return at(kExitStatuses, verdict); }

Verdict step_verdict(StepKind kind, int result) {
  switch (kind) {
    case StepKind::kPermission:
      if (result == RBAC_OK) return Verdict::kYes;
      // A missing entry or role counts as a plain no for the permission. The context step below
      // treats the same codes as errors, with RBAC_EDENIED its only no.
      if (result == RBAC_EDENIED || result == RBAC_ENOENT || result == RBAC_ENOROLE) return Verdict::kNo;
      return Verdict::kError;
    case StepKind::kContext:
      if (result == RBAC_OK) return Verdict::kYes;
      return result == RBAC_EDENIED ? Verdict::kNo : Verdict::kError;
    case StepKind::kAccessGateway:
      break;
  }
  // The access gateway answers 1 or 0 and not with an RBAC code, so its result needs a reading of
  // its own.
  if (result == 1) return Verdict::kYes;
  return result == 0 ? Verdict::kNo : Verdict::kError;
}

std::string step_result_text(StepKind kind, int result) {
  if (kind != StepKind::kAccessGateway) return result_name(result);
  if (result == 1) return "1 (may run)";
  if (result == 0) return "0 (refused)";
  return std::to_string(result);
}

const std::vector<Option> &question_options() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid. A
  // null second member marks an option that takes no value.
  static const std::vector<Option> options = {
      {"option", "TEXT",
       "the option, exactly as stored (rbac_cli_opt_check); the same as a\nsecond operand, but may begin "
       "with a dash"},
      {"optchar", "C", "a one-character option (rbac_cli_optchar_check)"},
      {"any", nullptr, "any of the command's options (rbac_cli_any_opt_check)"},
  };
  return options;
}

bool question_from(const Args &args, Question *q, std::string *error) {
  *q = Question();
  // The caller must already have made sure that a command was given. When false is returned, q
  // holds just this command and error says why.
  q->command = args.operands().at(0);
  const std::string *option = args.value("option");
  const std::string *optchar = args.value("optchar");
  if (args.operands().size() > 1) {
    if (option != nullptr) {
      *error = "give the option either as --option or as the second operand";
      return false;
    }
    // From here on the second operand is treated as --option, so the count below also catches it
    // next to another form: "portcfg speed --any" gives 2 and is refused.
    option = &args.operands()[1];
  }
  int given = (option != nullptr) + (optchar != nullptr) + args.has("any");
  if (given > 1) {
    *error = "ask with one of an option, --optchar and --any";
    return false;
  }
  // Counts bytes, not characters: "é" in UTF-8 has two and is refused, as is an empty value.
  if (optchar != nullptr && optchar->size() != 1) {
    *error = "--optchar takes exactly one character, not " + quote(*optchar);
    return false;
  }
  // Tests the pointer and not the text, so an empty option is still asked as an option rather than
  // as no option.
  if (option != nullptr) {
    q->entry = Entry::kOption;
    q->option = *option;
  } else if (optchar != nullptr) {
    q->entry = Entry::kOptChar;
    q->option = *optchar;
  } else {
    q->entry = args.has("any") ? Entry::kAny : Entry::kNoOption;
  }
  return true;
}

namespace {

std::string c_text(const char *text) { return text != nullptr ? quote(text) : "NULL"; }

}  // namespace

std::string call_text(const Question &q, StepKind kind) {
  std::string cmd = quote(q.command);
  switch (kind) {
    case StepKind::kPermission:
      switch (q.entry) {
        case Entry::kOption:
          return std::string(q.permission_call()) + "(" + cmd + ", " + c_text(q.permission_option()) + ")";
        case Entry::kOptChar: {
          // Goes through quote() to get its escaping, then swaps the outer double quotes for
          // single ones: x becomes "x", and then 'x'.
          std::string c = quote(q.option ? *q.option : std::string());
          return std::string(q.permission_call()) + "(" + cmd + ", '" + c.substr(1, c.size() - 2) + "')";
        }
        case Entry::kNoOption:
        case Entry::kAny:
          break;
      }
      return std::string(q.permission_call()) + "(" + cmd + ")";
    case StepKind::kContext:
      return "rbac_context_type_handler(" + cmd + ", " + c_text(q.context_option()) + ")";
    case StepKind::kAccessGateway:
      break;
  }
  return "rbac_ag_handler(" + cmd + ", " + c_text(q.context_option()) + ")";
}

Json question_json(const Question &q) {
  bool has_option = q.entry == Entry::kOption || q.entry == Entry::kOptChar;
  return {{"command", q.command},
          {"option", has_option ? json_cell(q.option) : Json(nullptr)},
          {"any", q.entry == Entry::kAny},
          {"entry", q.permission_call()}};
}

Json answer_steps_json(const LibraryAnswer &answer) {
  // Made an array at once, so an answer without steps is written as [] and not as null.
  Json steps = Json::array();
  for (const StepAnswer &s : answer.steps)
    steps.push_back({{"step", step_title(s.kind)},
                     {"call", s.call},
                     {"result", s.result},
                     {"result_name", step_result_text(s.kind, s.result)},
                     {"verdict", verdict_name(s.verdict)},
                     {"printed", s.printed}});
  return steps;
}

void TraceRecorder::record(const trace::Record &record) {
  // The texts of the incoming record are borrowed, so the copy is pointed at strings that kept_
  // owns. Those strings must not move as more are added, since the records hold their c_str()
  // pointers. A null text stays null.
  trace::Record kept = record;
  std::visit(
      [this](auto &r) {
        std::apply(
            [this](auto &...text) {
              ((text = text != nullptr ? kept_->texts.emplace_back(text).c_str() : nullptr), ...);
            },
            r.texts());
      },
      kept);
  // Gives access to the field pointer inside the copy itself, so that it can be redirected to the
  // fields kept here. It is null for a record that has no fields.
  auto [fields, n] = trace::fields(kept);
  if (fields != nullptr) {
    std::vector<trace::Field> &copy = kept_->fields.emplace_back(*fields, *fields + n);
    for (trace::Field &f : copy) {
      if (f.value != nullptr) f.value = kept_->texts.emplace_back(f.value).c_str();
      if (f.name != nullptr) f.name = kept_->texts.emplace_back(f.name).c_str();
    }
    *fields = copy.data();
  }
  kept_->records.push_back(kept);
  // Failures also go to the shared list, beside the trace, where callers.cc adds its own. A null
  // message is kept as an empty one.
  if (const auto *failed = std::get_if<trace::StatementStep>(&record))
    failed_statements().push_back({failed->code, failed->message != nullptr ? failed->message : ""});
}

std::shared_ptr<const KeptTrace> record_trace(const std::function<void()> &call) {
  // Nothing is passed to call(): the recorder gathers records by being alive while it runs. The
  // kept trace is shared, so it outlasts the recorder.
  TraceRecorder recorder;
  call();
  return recorder.kept();
}

trace::Reason traced_reason(const KeptTrace &kept, const char *function) {
  // Later matches overwrite earlier ones, so the last result wins; kNone is left when there is
  // none. A null function accepts the result of any function.
  trace::Reason reason = trace::Reason::kNone;
  for (const trace::Record &r : kept.records)
    if (const auto *result = std::get_if<trace::ResultStep>(&r))
      if (function == nullptr ||
          (result->function != nullptr && std::strcmp(result->function, function) == 0))
        reason = result->reason;
  return reason;
}

// Unless any_result is set, call must be the bare function name, as it is compared with the name
// in the result records. Text from call_text, with its arguments, would match nothing and leave
// the reason at kNone.
StepAnswer ask_step(StepKind kind, std::string call, const std::function<int()> &ask, bool any_result) {
  StepAnswer s{kind, std::move(call), 0, {}, Verdict::kYes, trace::Reason::kNone, nullptr};
  s.printed = capture_stdout([&] { s.trace = record_trace([&] { s.result = ask(); }); });
  // The trace ends with the entry point's result and its reason.
  s.reason = traced_reason(*s.trace, any_result ? nullptr : s.call.c_str());
  s.verdict = step_verdict(kind, s.result);
  return s;
}

int ask_permission(const Question &q) {
  const char *cmd = q.command.c_str();
  switch (q.entry) {
    case Entry::kOption:
      return rbac_cli_opt_check(cmd, q.permission_option());
    case Entry::kNoOption:
      return rbac_cli_cmd_check(cmd);
    case Entry::kOptChar:
      // A missing or empty option is asked as the NUL character.
      return rbac_cli_optchar_check(cmd, q.option && !q.option->empty() ? (*q.option)[0] : '\0');
    case Entry::kAny:
      break;
  }
  return rbac_cli_any_opt_check(cmd);
}

// Asks permission, context and access gateway in turn and stops after the first step that is not
// yes. If permission is granted and the context gives RBAC_EDENIED, the answer has two steps and
// the verdict no. ask_cell in callers.cc follows the same order, so a change here belongs there
// too.
LibraryAnswer ask_library(const Question &q) {
  LibraryAnswer answer;
  const char *cmd = q.command.c_str();
  const char *opt = q.context_option();

  auto step = [&answer](StepKind kind, const char *call, const std::function<int()> &ask) {
    answer.steps.push_back(ask_step(kind, call, ask));
    // The overall verdict is that of the latest step, so it is yes only when the last step asked
    // also said yes.
    answer.verdict = answer.steps.back().verdict;
    return answer.verdict == Verdict::kYes;
  };

  bool go_on = step(StepKind::kPermission, q.permission_call(), [&] { return ask_permission(q); });
  if (go_on)
    go_on = step(StepKind::kContext, "rbac_context_type_handler",
                 [&] { return rbac_context_type_handler(cmd, opt); });
  if (go_on) step(StepKind::kAccessGateway, "rbac_ag_handler", [&] { return rbac_ag_handler(cmd, opt); });
  return answer;
}

}  // namespace rbac_tool

// The lines the command handlers print for a refusal: every text in one table, printed once the
// decision is made.
#include <iterator>

#include "context/context.h"

namespace context {

namespace {

// The texts, by Message.
constexpr const char *kTexts[] = {
    nullptr,
    "Error finding VF type: %d",
    "Error finding AD type: %d",
    "Environment information is not available",
    "%d VF ID is deleted",
    "VF ID of switch instance is changed, Please logout",
    "Not allowed to execute in VF environment",
    "Context is not known",
    "should be executed in only VF context",
    "should be executed only in base switch",
    "should be executed only in default switch",
    "Current AD has been deactivated. Please Logout.",
    "Current AD has been deleted. Please Logout.",
    "Operation allowed only if the local switch is part of the current AD",
    "Operation not allowed in AD1-AD254 context",
    "Operation allowed only in AD255 context",
    "Operation allowed only in AD255 context or AD0 context (if no ADs are configured)",
    "Operation allowed only in AD0 context and if no ADs are configured",
    "Unknown AD context",
    "Error: This command is not supported in AG mode",
};
// Only the count is checked: 20 texts require kAgUnsupported to be 19. Two swapped texts would
// still compile, so keep the table in enum order by hand.
static_assert(std::size(kTexts) == static_cast<std::size_t>(Message::kAgUnsupported) + 1,
              "a text per message");

const char *or_null(const char *text) { return text != nullptr ? text : "(null)"; }

}  // namespace

// Leaves the ruling unchanged. The table entry for kNone is null, so that case must return before
// the text is used.
void print(const Ruling &v, const char *cmd, const char *opt) {
  const char *text = kTexts[static_cast<std::size_t>(v.message)];
  switch (v.message) {
    case Message::kNone:
      return;
    // These texts hold a %d, filled from the ruling's number: vf_ruling puts the failed lookup's
    // code or the dead fabric id there.
    case Message::kVfLookupFailed:
    case Message::kAdLookupFailed:
    case Message::kFabricDeleted:
      return report::printf_line(text, v.number);
    case Message::kContextUnavailable:
      report::print("Context unavailable");
      return report::print(text);
    // For cmd "foo" and opt "-x" the line begins "foo with option -x should be executed"; a null
    // opt drops the middle part, an empty one does not.
    case Message::kOnlyVfContext:
    case Message::kOnlyBaseSwitch:
    case Message::kOnlyDefaultSwitch:
      // "<cmd> [with option <opt> ]<message>"
      if (opt != nullptr) return report::printf_line("%s with option %s %s", or_null(cmd), opt, text);
      return report::printf_line("%s %s", or_null(cmd), text);
    // No argument is passed here, so a new text with a conversion needs a case above.
    default:
      return report::print(text);
  }
}

// Prints cmd as the caller spelled it, whereas rbac_context_type_handler prints the lower-cased
// name, tests for a remote domain first and audits refusals.
int handle(const char *handler, Ruling (*decide)(const char *, const char *), const char *cmd,
           const char *opt) {
  trace::call(handler, cmd, opt);
  Ruling v = decide(cmd, opt);
  print(v, cmd, opt);
  trace::result(handler, v.decision.code, v.decision.reason);
  return v.decision.code;
}

}  // namespace context

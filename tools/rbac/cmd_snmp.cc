// rbac snmp: may the caller's role read or write one SNMP object, here and now?
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

// One library call: its text for display, the raw result, the lines it printed and the verdict
// drawn from the result. run_snmp gathers the steps in call order and judges them afterwards, so a
// refusal by one call does not keep the others from being asked and shown.
struct SnmpStep {
  std::string call;
  int result = 0;
  std::vector<std::string> printed;
  Verdict verdict = Verdict::kYes;
};

// Turns a return code into yes, no or error. For a permission call an unknown object or a missing
// role is a plain no; for the two handlers the same codes mean that the question went unanswered.
// RBAC_ENOENT thus gives kNo from rbac_snmp_check and kError from rbac_snmp_context_handler.
Verdict snmp_verdict(bool permission, int rc) {
  if (rc == RBAC_OK) return Verdict::kYes;
  if (rc == RBAC_EDENIED || (permission && (rc == RBAC_ENOENT || rc == RBAC_ENOROLE))) return Verdict::kNo;
  return Verdict::kError;
}

// A negative code is a failed lookup and not a rule, so it is shown by its result name. A rule the
// list has no name for is shown as its bare number.
std::string rule_text(int code, std::span<const char *const> list) {
  if (code < 0) return result_name(code);
  const char *name = names::name_of(list, code);
  return std::to_string(code) + (name != nullptr ? std::string(" (") + name + ")" : std::string());
}

Json rule_json(int code, std::span<const char *const> list) {
  const char *name = names::name_of(list, code);
  return name != nullptr ? Json(name) : Json(nullptr);
}

int run_snmp(const Args &args, Io &io) {
  const std::string &family = args.operands()[0];
  const std::string &number = args.operands()[1];
  // strtoul reports overflow through errno and leaves it alone on success, so an older error would
  // refuse a good number if errno were not cleared here.
  errno = 0;
  char *end = nullptr;
  unsigned long parsed = std::strtoul(number.c_str(), &end, 10);
  // The digit test stops a sign or a leading blank, both of which strtoul accepts: "-1" would come
  // back as a huge value. The bound matters where unsigned long is wider than unsigned, since the
  // cast below would cut 4294967296 to 0.
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos || errno != 0 ||
      parsed > UINT_MAX) {
    return usage_error(
        io, "NOMINATOR is a number from 0 to " + std::to_string(UINT_MAX) + ", not " + quote(number));
  }
  auto nominator = static_cast<unsigned>(parsed);
  int mode = 1;
  if (const std::string *m = args.value("mode")) {
    std::optional<unsigned> given = parse_mode(*m);
    if (!given) return usage_error(io, "--mode is read or write, not " + quote(*m));
    mode = static_cast<int>(*given);
  }
  int shortcut = args.has("shortcut") ? 1 : 0;
  int chassis = args.has("chassis") ? 1 : 0;
  int chassis_objects = args.has("chassis-objects") ? 1 : 0;
  const char *fam = family.c_str();
  std::string object = quote(family) + ", " + std::to_string(nominator);

  int context_rule = 0, ad_rule = 0;
  // These two rules are looked up for display and take no part in the verdict, which comes from
  // the steps below.
  std::vector<std::string> rule_lines = capture_stdout([&] {
    context_rule = rbac_snmp_context_get(fam, nominator);
    ad_rule = rbac_snmp_ad_type_get(fam, nominator, mode);
  });

  std::vector<SnmpStep> steps;
  // Runs ask under capture_stdout, which sets s.result from inside the lambda; the verdict can
  // therefore be worked out just after the capture, not before.
  auto step = [&](std::string call, bool permission, const std::function<int()> &ask) {
    SnmpStep s;
    s.call = std::move(call);
    s.printed = capture_stdout([&] { s.result = ask(); });
    s.verdict = snmp_verdict(permission, s.result);
    steps.push_back(std::move(s));
  };
  step("rbac_snmp_check(" + object + ", " + std::to_string(mode) + ", " + std::to_string(shortcut) + ")",
       true, [&] { return rbac_snmp_check(fam, nominator, mode, shortcut); });
  step("rbac_snmp_context_handler(" + object + ", " + std::to_string(chassis) + ", " +
           std::to_string(chassis_objects) + ")",
       false, [&] { return rbac_snmp_context_handler(fam, nominator, chassis, chassis_objects); });
  step("rbac_snmp_ad_type_handler(" + object + ", " + std::to_string(mode) + ")", false,
       [&] { return rbac_snmp_ad_type_handler(fam, nominator, mode); });

  // The first call that does not say yes decides, so a no followed by an error answers no. decider
  // points into steps, so nothing may be added to the vector from here on.
  Verdict verdict = Verdict::kYes;
  const SnmpStep *decider = nullptr;
  for (const SnmpStep &s : steps)
    if (s.verdict != Verdict::kYes) {
      verdict = s.verdict;
      decider = &s;
      break;
    }

  if (args.json()) {
    Json step_list = Json::array();
    for (const SnmpStep &s : steps)
      step_list.push_back({{"call", s.call},
                           {"result", s.result},
                           {"result_name", result_name(s.result)},
                           {"verdict", verdict_name(s.verdict)},
                           {"printed", s.printed}});
    print_json(io.out, {{"object", {{"family", family}, {"nominator", nominator}, {"mode", mode}}},
                        {"rules",
                         {{"context", context_rule},
                          {"context_name", rule_json(context_rule, names::context_rules())},
                          {"admin_domain", ad_rule},
                          {"admin_domain_name", rule_json(ad_rule, names::ad_rules())}}},
                        {"steps", step_list},
                        {"answer", verdict_name(verdict)}});
    return exit_status(verdict);
  }
  std::fprintf(io.out, "rbac_snmp_context_get(%s) = %s\n", object.c_str(),
               rule_text(context_rule, names::context_rules()).c_str());
  std::fprintf(io.out, "rbac_snmp_ad_type_get(%s, %d) = %s\n", object.c_str(), mode,
               rule_text(ad_rule, names::ad_rules()).c_str());
  for (const std::string &line : rule_lines) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  for (const SnmpStep &s : steps) {
    std::fprintf(io.out, "%s = %s\n", s.call.c_str(), result_name(s.result).c_str());
    for (const std::string &line : s.printed) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  }
  // The deciding call is named without its arguments: the text up to the first parenthesis, as in
  // "answer: no (rbac_snmp_check)".
  if (decider == nullptr)
    std::fprintf(io.out, "answer: yes\n");
  else
    std::fprintf(io.out, "answer: %s (%s)\n", verdict_name(verdict),
                 decider->call.substr(0, decider->call.find('(')).c_str());
  return exit_status(verdict);
}

// The option names have to match the strings run_snmp looks up. run_snmp also indexes operands 0
// and 1 without counting them, so it relies on both having been given.
const Registration kSnmp({
    "snmp",
    "FAMILY NOMINATOR",
    "ask whether the caller's role may read or write an SNMP object here",
    "Asks the library the three questions the SNMP agent asks about one object (a\n"
    "family and the object's number in it), for reading or writing: may the caller's\n"
    "role access it (rbac_snmp_check), may it be served in the current context\n"
    "(rbac_snmp_context_handler), and in the caller's admin domain\n"
    "(rbac_snmp_ad_type_handler).  All three are asked; the answer is yes when all\n"
    "three permit.  The object's context and admin-domain rules are shown first\n"
    "(rbac_snmp_context_get, rbac_snmp_ad_type_get).",
    {
        {"mode", "MODE", "read (the default) or write"},
        {"shortcut", nullptr, "grant reads at once to role ids 0 and 600 (shortcut 1)"},
        {"chassis", nullptr, "the request is served in chassis context (chassis 1)"},
        {"chassis-objects", nullptr, "let CHASSIS_CONTEXT objects through outside chassis context"},
    },
    kPrintsData | kAsksLibrary,
    2,
    2,
    "0 all three permit, 1 one refuses (or the object is unknown, or there is no role),\n"
    "2 a question could not be answered.",
    run_snmp,
    Complete::kSnmpFamilies,
    Complete::kSnmpObjectsOfFamily,
});

}  // namespace
}  // namespace rbac_tool

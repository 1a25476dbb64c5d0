// rbac class: may the caller's role access a class, as a whole or property by property?
#include <algorithm>
#include <climits>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {
namespace {

constexpr int kNotWritten = INT_MIN;  // a result slot the library did not write

// Names a class, or a property of it, that the static database does not hold.
void warn_unknown_class(const std::string &cls, const std::vector<std::string> &props, Io &io) {
  // This check is advice only: it writes warnings and returns nothing, so run_class puts its
  // question to the library whatever is found here. When the names cannot be had, it stays silent
  // rather than call a good name unknown.
  std::optional<std::vector<std::string>> classes = known_classes();
  if (!classes) return;
  // An unknown class ends the check with one warning; its properties are not looked at, since
  // there is nothing to compare them with.
  if (std::find(classes->begin(), classes->end(), cls) == classes->end()) {
    warn(io, unknown_name("class", cls, *classes));
    return;
  }
  std::optional<std::vector<std::string>> known = known_properties(cls);
  if (!known) return;
  // The match is exact, letter case included. A property given twice is warned about twice, and
  // only the first of the nearest names is suggested.
  for (const std::string &p : props)
    if (std::find(known->begin(), known->end(), p) == known->end())
      warn(io, quote(cls) + " has no property " + quote(p) +
                   (nearest_names(p, *known).empty()
                        ? ""
                        : " (did you mean " + quote(nearest_names(p, *known)[0]) + "?)"));
}

// Reading operand 0 without a check relies on the minimum of one operand in kClass below.
int run_class(const Args &args, Io &io) {
  const std::string &cls = args.operands()[0];
  std::vector<std::string> props(args.operands().begin() + 1, args.operands().end());
  unsigned mode = 1;
  if (const std::string *m = args.value("mode")) {
    std::optional<unsigned> parsed = parse_mode(*m);
    if (!parsed) return usage_error(io, "--mode is read, write or both, not " + quote(*m));
    mode = *parsed;
  }
  warn_unknown_class(cls, props, io);
  // The pointers lead into the strings of props, so props must not grow, shrink or be reassigned
  // while the list is in use.
  std::vector<char *> names;
  for (std::string &p : props) names.push_back(p.data());
  // Filling the slots beforehand is what later tells a property the library never reached from one
  // it answered. With three properties and a refusal at the second, the third slot keeps
  // kNotWritten and shows as "not checked", or null in JSON.
  std::vector<int> results(props.size(), kNotWritten);
  rbac_props_t list{static_cast<int>(props.size()), names.data(), results.data()};
  int failed_index = -1;
  int rc = 0;
  // Whatever the library prints during these calls is held back and shown later as "printed", so
  // it cannot break up the JSON document or the table.
  std::vector<std::string> printed = capture_stdout([&] {
    rbac_props_init(&list);
    // A null list, not an empty one, asks about the class as a whole.
    rc = rbac_class_check(cls.c_str(), props.empty() ? nullptr : &list, mode, &failed_index);
    rbac_props_clean(&list);
  });
  // Three codes count as a refusal; any other failure means the question was not answered.
  // RBAC_EDB, for instance, becomes kError, not kNo.
  Verdict verdict = rc == RBAC_OK                                                     ? Verdict::kYes
                    : (rc == RBAC_EDENIED || rc == RBAC_ENOENT || rc == RBAC_ENOROLE) ? Verdict::kNo
                                                                                      : Verdict::kError;
  if (args.json()) {
    Json properties = Json::array();
    for (std::size_t i = 0; i < props.size(); ++i) {
      bool checked = results[i] != kNotWritten;
      properties.push_back({{"property", props[i]},
                            {"result", checked ? Json(results[i]) : Json(nullptr)},
                            {"result_name", checked ? Json(result_name(results[i])) : Json(nullptr)}});
    }
    print_json(io.out, {{"class", cls},
                        {"mode", mode},
                        {"result", rc},
                        {"result_name", result_name(rc)},
                        {"properties", properties},
                        {"failed_index", failed_index >= 0 ? Json(failed_index) : Json(nullptr)},
                        {"printed", printed},
                        {"answer", verdict_name(verdict)}});
    return exit_status(verdict);
  }
  std::string list_text;
  for (const std::string &p : props) list_text += (list_text.empty() ? "" : ", ") + quote(p);
  std::fprintf(io.out, "rbac_class_check(%s, %s, %u) = %s\n", quote(cls).c_str(),
               props.empty() ? "NULL" : ("[" + list_text + "]").c_str(), mode, result_name(rc).c_str());
  if (!props.empty()) {
    TextTable table({"  PROPERTY", "RESULT"});
    for (std::size_t i = 0; i < props.size(); ++i)
      table.add({"  " + props[i], results[i] == kNotWritten ? "not checked" : result_name(results[i])});
    table.print(io.out);
    // The index starts at -1, so a negative value means the library named no failing property;
    // JSON gives null for it.
    if (failed_index >= 0) std::fprintf(io.out, "failed_index = %d\n", failed_index);
  }
  for (const std::string &line : printed) std::fprintf(io.out, "  printed: %s\n", quote(line).c_str());
  std::fprintf(io.out, "answer: %s\n", verdict_name(verdict));
  return exit_status(verdict);
}

// The 1 and -1 are the operand limits: at least a class, then properties without an upper limit.
const Registration kClass({
    "class",
    "CLASS [PROPERTY...]",
    "ask whether the caller's role may access a class or its properties",
    "Asks the library whether the caller's role may access CLASS for reading or writing\n"
    "(rbac_class_check): the class as a whole (its row with the empty property) when no\n"
    "PROPERTY is given, else each PROPERTY in turn, stopping at the first that is not\n"
    "granted.  The role's own column of the static mof table decides, so a user-defined\n"
    "role, which has no such column, gets RBAC_EDB.",
    {
        {"mode", "MODE", "read (the default), write, or both (which the library refuses)"},
    },
    kPrintsData | kAsksLibrary,
    1,
    -1,
    "0 granted, 1 refused, no such class or property, or no role, 2 the question could\n"
    "not be answered.",
    run_class,
    Complete::kClasses,
    Complete::kPropertiesOfClass,
});

}  // namespace
}  // namespace rbac_tool

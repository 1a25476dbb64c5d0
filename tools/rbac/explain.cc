// explain: the library's answer told step by step, in words, from its own records.  Nothing here
// decides: every fact is one step the library reported, and every result and reason is the one it
// returned.  The words name what a step meant, with the library's own constants and names.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <variant>

#include "authz/authz.h"
#include "context/context.h"
#include "db/db.h"
#include "tool.h"

namespace rbac_tool {

namespace {

using trace::Reason;

// The trace steps hand over C strings that may be null. The helpers below turn them into Cells, so
// a null value stays distinct from an empty string down to the point where quote_cell words it.
std::string text_of(const Cell &c) { return quote_cell(c); }
std::string number(long long n) { return std::to_string(n); }

// A rule's test of a first character: "begins with "A"" or "does not begin with "A"".
std::string begins_with(char mark, bool holds = true) {
  // The mark stands inside plain double quotes here and does not go through quote() or
  // quote_cell().
  return std::string(holds ? "begins with \"" : "does not begin with \"") + mark + "\"";
}

using trace::Call;
using trace::Column;
using trace::Env;

// A null pointer becomes a Cell without a value, while "" becomes a Cell holding an empty string;
// the option words and the platform answers below depend on that difference.
Cell cell_of(const char *text) { return text != nullptr ? Cell(text) : Cell(); }
std::string env(Env variable) { return trace::env_name(variable); }

// "f(1, 3)".
std::string call_of(Call call, const int *args, int nargs) {
  std::string out = std::string(trace::call_name(call)) + "(";
  for (int i = 0; i < nargs; ++i) out += (i ? ", " : "") + number(args[i]);
  return out + ")";
}

// The name list a rule attribute is decoded with.
std::span<const char *const> rule_list(Column column) {
  // A column other than these two falls through to the admin-domain list, so a new rule attribute
  // with its own names needs a line here, or its codes would be looked up in the wrong list.
  if (column == Column::kVfType) return names::switch_rules();
  if (column == Column::kContextType) return names::context_rules();
  return names::ad_rules();
}


// Keeps the order of the trace, and keeps fields whose value is null as pairs with an empty Cell.
std::vector<std::pair<std::string, Cell>> pairs_of(const trace::Field *fields, int n) {
  std::vector<std::pair<std::string, Cell>> out;
  for (int i = 0; i < n; ++i) out.emplace_back(fields[i].column_name(), cell_of(fields[i].value));
  return out;
}

// The value of `column` among `fields`, if there.
Cell field(const trace::Field *fields, int n, Column column) {
  // The first field with this column wins. An empty result means either that the column is absent
  // or that its value is null; a caller that must tell these apart asks has_field first.
  for (int i = 0; i < n; ++i)
    if (fields[i].column == column) return cell_of(fields[i].value);
  return std::nullopt;
}
// True also when the column is there with a null value, which field() alone cannot show.
bool has_field(const trace::Field *fields, int n, Column column) {
  for (int i = 0; i < n; ++i)
    if (fields[i].column == column) return true;
  return false;
}

std::string statement_words(const trace::StatementStep &e) {
  return "a statement fails: SQLite code " + number(e.code) + ": " + (e.message ? e.message : "");
}

// "Column "a", Other "b"" after a blank, or "" for no fields.
std::string fields_words(const trace::Field *fields, int n) {
  // The leading blank comes with the first field, so callers can append the result straight after
  // a row id or the word "for" and get no stray blank when there are no fields.
  std::string out;
  for (const auto &v : pairs_of(fields, n))
    out += (out.empty() ? " " : ", ") + v.first + " " + quote_cell(v.second);
  return out;
}

// A rule's name in the list its attribute is decoded with, or "?".
std::string rule_name(Column column, long long code) {
  // The "?" covers a code that the list has no name for; callers that print the number beside the
  // name still show which code it was.
  const char *name = names::name_of(rule_list(column), code);
  return name != nullptr ? name : "?";
}

// One line a step, for test's SNMP and class questions; the steps it does not show give none.
class StepLines {
 public:
  // Filled in the order the steps are visited; step_lines moves it out once the trace is done.
  std::vector<std::string> lines;

  // A negative group id is left out of the line, as there is no group to show.
  void operator()(const trace::CallerStep &e) {
    add("caller", std::string(trace::caller_name(e.caller)) + " role " + quote_cell(cell_of(e.role)) +
                      (e.gid >= 0 ? ", group id " + number(e.gid) : std::string()));
  }
  void operator()(const trace::RowStep &e) {
    // Reads as database:table:rowid and then the fields, with "?" in place of the row id when the
    // step carries none.
    add("row", std::string(trace::database_name(e.database)) + ":" + trace::table_name(e.table) + ":" +
                   (e.has_rowid ? number(e.rowid) : "?") + fields_words(e.values, e.nvalues));
  }
  void operator()(const trace::NoRowsStep &e) {
    // Computed first because the word "for" is wanted only when there are fields to name; their
    // leading blank separates them from it.
    std::string values = fields_words(e.values, e.nvalues);
    add("note",
        "no " + std::string(trace::table_name(e.table)) + " row" + (values.empty() ? "" : " for" + values));
  }
  void operator()(const trace::CellStep &e) {
    add("cell", std::string(e.column != nullptr ? e.column : "") + " " + quote_cell(cell_of(e.cell)) +
                    ", requested " + quote_cell(cell_of(e.requested)));
  }
  void operator()(const trace::RuleStep &e) {
    add("rule", column_name(e.column) + " " + quote_cell(cell_of(e.value)) + " is rule " +
                    rule_name(e.column, e.code) + " (" + number(e.code) + ")");
  }
  void operator()(const trace::DecisionStep &e) {
    add("rule", column_name(e.column) + " " + number(e.code) + " decides " + result_name(e.decision.code) +
                    " (" + trace::reason_name(e.decision.reason) + ")");
  }
  // A text answer is preferred when there is one; otherwise the numeric answer is shown, also for
  // a call whose text came back null.
  void operator()(const trace::PlatformStep &e) {
    add("platform", call_of(e.call, e.args, e.nargs) + " = " + (e.text ? quote(e.text) : number(e.answer)));
  }
  void operator()(const trace::EnvStep &e) {
    add("environment", env(e.variable) + (e.value ? " " + quote(e.value) : std::string(" unset")));
  }
  void operator()(const trace::LockStep &e) {
    add("lock", std::string(trace::call_name(e.call)) + " = " + number(e.answer));
  }
  void operator()(const trace::StatementStep &e) { add("note", statement_words(e)); }
  // Catches the record types without an overload above, since a non-template overload wins over
  // this one when both match. A new record type therefore compiles and gives no line until it gets
  // its own overload.
  void operator()(const auto &) {}

 private:
  void add(const char *kind, const std::string &text) {
    // Two blanks, the kind padded to ten characters, two blanks: 14 characters for "row".
    // "environment" has eleven letters, so its text starts one column further right. The buffer of
    // 24 leaves room for both.
    char head[24];
    std::snprintf(head, sizeof head, "  %-10s  ", kind);
    lines.push_back(head + text);
  }
};

// Turns the records of one call into facts, keeping what the words of a later step rest on.
class Teller {
 public:
  // Holds references to the question, the step and the environment list, so all three must outlive
  // the Teller. The list is shared between the Tellers of one answer, while the remaining state
  // starts fresh for each step.
  Teller(const Question &q, ExplainedStep &step, std::vector<std::pair<std::string, Cell>> &environment)
      : q_(q), s_(step), shown_env_(environment) {}

  // Goes through the records in order, which matters: several told() overloads leave state behind
  // that a later one reads. There is no catch-all here, so a new record type needs a told()
  // overload for the visit to compile.
  void tell(const KeptTrace &kept) {
    for (const trace::Record &r : kept.records) {
      bool row_kind = std::holds_alternative<trace::RowStep>(r) || std::holds_alternative<trace::CellStep>(r) ||
                      std::holds_alternative<trace::NoRowsStep>(r);
      // The first record that is not about rows, coming after a comparison, closes the group of
      // rows. This must run before the record adds its own fact, or the mark would lie behind that
      // fact.
      if (!row_kind) end_rows();
      std::visit([this](const auto &e) { told(e); }, r);
    }
  }

  // Set by a CallerStep and read by explain() after tell(); stays empty when the trace has none.
  std::string caller_kind;

 private:
  // Upper-case digits without a prefix; the caller writes the "0x". Sixteen digits are enough for
  // a 64-bit value, so the buffer has room to spare.
  static std::string hex(long long n) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%llX", n);
    return buf;
  }

  void fact(const char *kind, std::string text) {
    Fact f;
    f.kind = kind;
    f.text = std::move(text);
    s_.facts.push_back(std::move(f));
  }

  void told(const trace::EntryStep &) {}
  void told(const trace::AssertionStep &) {}
  // The trace can hold results of other functions too; only the one belonging to the call this
  // step explains sets the step's result and reason.
  void told(const trace::ResultStep &e) {
    if (e.function != nullptr && e.function == s_.call) result(e);
  }
  void told(const trace::FileStep &e) {
    fact("file", std::string(e.path != nullptr ? e.path : "") +
                     (e.exists ? " exists: the instance is in access-gateway mode"
                               : " does not exist: the instance is not in access-gateway mode"));
  }
  void told(const trace::StatementStep &e) { fact("note", statement_words(e)); }
  // Printed lines are kept apart from the facts, in the step's own list.
  void told(const trace::PrintStep &e) { s_.printed.push_back(e.line != nullptr ? e.line : ""); }
  void told(const trace::AuditStep &e) {
    fact("event", "the audit event 0x" + hex(e.event_id) + " is raised, naming " +
                      quote(e.command != nullptr ? e.command : ""));
  }

  void told(const trace::CommandStep &e) {
    // Stored before the early return, because the handlers' steps give no "command" fact but their
    // rule texts still quote the name that was looked up.
    std::string looked_up = e.looked_up != nullptr ? e.looked_up : "";
    looked_up_ = looked_up;
    if (s_.kind != StepKind::kPermission) return;  // the handlers' lookups name it the same way
    if (looked_up == q_.command)
      fact("command", "looked up as " + quote(looked_up));
    else
      fact("command",
           "looked up as " + quote(looked_up) + ", the lower-case base name of " + quote(q_.command));
  }

  // Puts a reading into words. For the first two variables there are three cases, in this order:
  // the test held, the variable is set but fails the test, or it is unset. The order matters,
  // since a held test also implies a set variable.
  std::string environment_meaning(const trace::EnvStep &e) const {
    bool set = e.value != nullptr;
    switch (e.variable) {
      case Env::kSvcexecFlag:
        return e.held ? "a service execution: every command is granted and nothing is looked up"
               : set  ? "not \"1\": not a service execution"
                      : "not a service execution";
      case Env::kRoleId:
        // Within a context step a held test ends the matter, so it is told by its consequence and
        // not by the prefix that was found.
        if (s_.kind == StepKind::kContext && e.held) return "a remote-domain caller: no context rule applies";
        return e.held ? "begins with \"" + std::string(authz::kRemoteDomainPrefix) + "\": a remote-domain caller"
               : set  ? "does not begin with \"" + std::string(authz::kRemoteDomainPrefix) +
                           "\": not a remote-domain caller"
                      : "not a remote-domain caller";
      case Env::kCurrentVf:
        // Goes by how the library read the value and not by the text, so the words agree with the
        // decision even for a value that is no number.
        switch (e.reading) {
          case trace::VfReading::kNegative:
            return "negative: the caller's context is unknown";
          case trace::VfReading::kChassis:
            return "the caller works in chassis context (" + number(e.number) + ")";
          case trace::VfReading::kFabric:
            return "the caller works in virtual fabric " + number(e.number);
          default:
            return "the caller's context is unknown";
        }
      default:
        return set ? "set" : "unset";
    }
  }

  // A variable is shown once with each value it was read with.
  void told(const trace::EnvStep &e) {
    // Done before the check for repeats. The list of shown variables spans all steps but
    // in_chassis_ belongs to this one, so a value already shown for an earlier step must still be
    // noted here, or the context rule would be worded for the wrong context. An unset variable
    // leaves the flag as it was.
    if (e.variable == Env::kCurrentVf && e.value != nullptr)
      in_chassis_ = e.reading == trace::VfReading::kChassis;
    // Name and value together form the key, so a variable read again with a different value is
    // shown again.
    std::pair<std::string, Cell> key{env(e.variable), cell_of(e.value)};
    bool shown = false;
    for (const auto &k : shown_env_) shown = shown || k == key;
    // The exception is a context step whose test held: that reading is the reason the step ended
    // as it did, so it is told even if an earlier step showed the same value.
    if (shown && !(s_.kind == StepKind::kContext && e.held)) return;
    shown_env_.push_back(key);
    Fact f;
    f.kind = "environment";
    f.call = key.first;
    f.answer = key.second;
    f.text = key.first + (e.value ? " " + quote(e.value) : std::string(" unset")) + ": " + environment_meaning(e);
    s_.facts.push_back(std::move(f));
  }

  // A platform fact: "call = answer", and what it means; a rule outcome that follows says it.
  void told(const trace::PlatformStep &e) {
    // Becomes a plain note and returns before platform_fact_ is set, so a later outcome cannot be
    // written over it.
    if (e.call == Call::kFcswInstances) {
      fact("note", "the platform has no record of switch instance " + (e.nargs == 0 ? "" : number(e.args[0])));
      return;
    }
    trace::Answer kind = trace::call_info(e.call).answer;
    Fact f;
    f.kind = "platform";
    f.call = call_of(e.call, e.args, e.nargs);
    // Numeric calls are shown by their number, others by their text. A null text leaves the answer
    // empty and is shown as NULL, so it is not mistaken for the quoted empty string "".
    f.answer = kind != trace::Answer::kNumber ? cell_of(e.text) : Cell(number(e.answer));
    std::string shown = !f.answer ? "NULL" : kind == trace::Answer::kText ? quote(*f.answer) : *f.answer;
    s_.facts.push_back(std::move(f));
    // An index and not a pointer, because later facts can make the vector reallocate. The base
    // text "call = answer" is kept beside it so that the meaning can be rewritten without taking
    // the old sentence apart.
    platform_fact_ = s_.facts.size() - 1;
    platform_base_ = s_.facts.back().call + " = " + shown;
    // A first meaning drawn from the answer alone; it stands unless a board, switch, fabric, AD or
    // membership step replaces it.
    retell_platform(trace::answer_meaning(e.call, e.answer, e.text));
  }

  // Replaces the meaning of the last platform fact.
  void retell_platform(const std::string &meaning) {
    // Without an earlier platform fact there is nothing to reword and the outcome is dropped.
    // Otherwise the text is rebuilt from the base, so a second outcome replaces the first and does
    // not pile up behind it; an empty meaning leaves just "call = answer".
    if (!platform_fact_) return;
    s_.facts[*platform_fact_].text = platform_base_ + (meaning.empty() ? "" : ": " + meaning);
  }

  // Like the four overloads after it, adds no fact of its own: it says what the platform answer
  // just told meant to the library. It therefore relies on the PlatformStep coming first.
  void told(const trace::BoardStep &e) {
    retell_platform(e.analytics ? "the analytics platform: only commands marked for it run"
                                : "not the analytics platform (" + number(e.analytics_board) + ")");
  }
  void told(const trace::SwitchStep &e) {
    if (e.test == trace::SwitchTest::kBaseSwitch)
      retell_platform(e.holds ? "this is the base switch" : "not the base switch");
    else
      retell_platform(e.holds ? "the default switch"
                              : "not the default switch (" + number(e.default_switch) + ")");
  }
  // Whether the id is live is settled first, since a comparison with the caller's fabric means
  // nothing for an id outside the range. matches_caller is looked at only when the step says a
  // comparison was made.
  void told(const trace::FabricStep &e) {
    if (!e.live)
      retell_platform("not a live fabric id (" + number(e.first_live) + " to " + number(e.last_live) + ")");
    else if (e.compared && !e.matches_caller)
      retell_platform("not the caller's fabric " + number(e.caller_vf));
    else
      retell_platform("the caller's fabric");
  }
  // A code above the last one is not refused but counted as another domain, so the text names both
  // the limit and the domain used.
  void told(const trace::AdCodeStep &e) {
    retell_platform(e.above_last ? "above " + number(e.last) + ": counts as AD" + number(e.counted_as)
                                 : "the caller's admin domain is AD" + number(e.counted_as));
  }
  void told(const trace::MembershipStep &e) {
    retell_platform(e.member ? "the local switch is part of the admin domain"
                             : "not a member (" + number(e.member_answer) + " would be)");
  }

  void told(const trace::CallerStep &e) {
    // A later CallerStep in the same trace would overwrite this; across steps, explain() keeps the
    // first kind found.
    caller_kind = trace::caller_name(e.caller);
    std::string role = e.role != nullptr ? e.role : "";
    std::string column = e.column != nullptr ? e.column : "";
    // The four kinds with a caller class return from the switch. Only the two kinds without a role
    // reach the code below, which has to find out why there is none.
    switch (e.caller) {
      case trace::Caller::kServiceExecution:
        fact("caller", "service execution, because " + env(Env::kSvcexecFlag) + " is \"1\"");
        return;
      case trace::Caller::kRemoteDomain:
        fact("caller", "remote-domain caller, because " + env(Env::kRoleId) + " begins with \"" +
                           std::string(authz::kRemoteDomainPrefix) + "\": the command's " +
                           column_name(Column::kRemoteDomainExecution) + " decides");
        return;
      // The boundary belongs to the built-in roles: an id equal to RBAC_UDROLE_BASE is told as
      // built-in, the next higher one as user-defined.
      case trace::Caller::kUserDefined:
        fact("caller", "user-defined role, because the group " + quote(role) + " has id " + number(e.gid) +
                           ", above " + number(RBAC_UDROLE_BASE) + ": its column is " + column);
        return;
      case trace::Caller::kBuiltIn:
        fact("caller", "built-in role, because the group " + quote(role) + " has id " + number(e.gid) +
                           ", from 0 to " + number(RBAC_UDROLE_BASE) + ": its column is " + column);
        return;
      case trace::Caller::kNoRole:
      case trace::Caller::kNone:
        break;
    }
    // Tells a platform that named no role from a role name that matches no group; the second case
    // quotes the name so that it can be looked for.
    if (schema::is_empty(e.role))
      fact("caller", "no role, because the platform names no role for the caller");
    else
      fact("caller", "no role, because there is no group named " + quote(role));
  }

  void told(const trace::RowStep &e) {
    Fact f;
    f.kind = "row";
    f.database = trace::database_name(e.database);
    f.table = trace::table_name(e.table);
    if (e.has_rowid) f.rowid = e.rowid;
    f.values = pairs_of(e.values, e.nvalues);
    std::string text = f.database + ":" + f.table + ":" + (e.has_rowid ? number(e.rowid) : "?");
    for (std::size_t i = 0; i < f.values.size(); ++i)
      text += std::string(i == 0 ? " " : ", ") + f.values[i].first + " " + quote_cell(f.values[i].second);
    f.text = text;
    s_.facts.push_back(std::move(f));
    // Kept because a DecisionStep does not bring the cell it rests on; last_value() reads it from
    // here. The next row replaces it.
    last_row_ = e;
  }

  void told(const trace::NoRowsStep &e) {
    // An absent row means something different in each table, so the table is tested before the
    // kind of step.
    if (e.table == trace::Table::kMof) {
      std::string key;
      for (const auto &v : pairs_of(e.values, e.nvalues))
        key += (key.empty() ? "" : ", ") + v.first + " " + quote_cell(v.second);
      fact("note", "no mof row for " + key + ": unknown to the check");
    } else if (e.table == trace::Table::kUdrole) {
      // Here an absent row permits: with no entry for the class and property, no user-defined role
      // is held back.
      fact("note", "udrole has no row for class " + text_of(field(e.values, e.nvalues, Column::kClass)) +
                       ", property " + text_of(field(e.values, e.nvalues, Column::kProperty)) +
                       ": every user-defined role is permitted it");
    } else if (s_.kind == StepKind::kPermission) {
      // The question's command is only a fallback. When the step names the command it searched
      // for, that name is used, and a null one shows as "".
      std::string cmd = q_.command;
      if (has_field(e.values, e.nvalues, Column::kCommandName))
        cmd = field(e.values, e.nvalues, Column::kCommandName).value_or("");
      // Three cases: the search did not involve an option, so nothing is said; it did and the
      // option was null or empty, giving "without option"; or the option is quoted.
      std::string option;
      if (has_field(e.values, e.nvalues, Column::kOption)) {
        Cell opt = field(e.values, e.nvalues, Column::kOption);
        option = opt && !opt->empty() ? " with option " + quote(*opt) : std::string(" without option");
      }
      fact("note", "no cli row for " + quote(cmd) + option + ": not in the database");
    } else {
      // No fact yet, because the effect depends on the attribute: the RuleStep that follows words
      // it and clears the flag.
      no_row_ = true;  // the attribute's rule that follows says what that reads as
    }
  }

  // " with option "x"" or " without option", as the handlers were asked.
  std::string context_option_words() const {
    const char *opt = q_.context_option();
    return opt != nullptr ? " with option " + quote(opt) : std::string(" without option");
  }

  void told(const trace::CellStep &e) {
    // Counted before any return, so a row that was passed over or refused also lets end_rows() set
    // its mark.
    ++compared_;
    const trace::Decision &d = e.decision;
    std::string column = e.column != nullptr ? e.column : "";
    // Tested first, because nothing was compared in this case and the cell values would explain
    // nothing. The reasons that refuse come next, and whatever is left is told as a grant.
    if (d.reason == Reason::kNone) {
      fact("cell", "not compared: an earlier row granted with privilege");
      return;
    }
    if (d.reason == Reason::kRequestedNone) {
      fact("cell", std::string(column_name(Column::kRequestedAccessMode)) + " " + text_of(cell_of(e.requested)) +
                       " asks for no access: no role may run it");
      return;
    }
    if (d.reason == Reason::kCellRefuses) {
      fact("cell", column + " " + text_of(cell_of(e.cell)) + " does not contain the requested " +
                       text_of(cell_of(e.requested)) + ": refused");
      return;
    }
    fact("cell", column + " " + text_of(cell_of(e.cell)) + " contains the requested " +
                     text_of(cell_of(e.requested)) + ": granted; " + privilege_words(cell_of(e.privileged), d.elevate));
  }

  // The cell is shown as stored, but the consequence comes from the decision's own elevate flag,
  // so the sentence follows what the library concluded and not a second reading of the cell.
  static std::string privilege_words(const Cell &privileged, bool elevate) {
    return std::string(column_name(Column::kPrivilegedMode)) + " " + text_of(privileged) +
           (elevate ? ": a grant raises the process to user id 0" : ": a grant leaves the user id as it is");
  }

  void told(const trace::RuleStep &e) {
    std::string column = column_name(e.column);
    // Read and cleared at once: a missing row explains only the next rule, and a flag left
    // standing would make a later rule look as if its row were missing too.
    bool no_row = no_row_;
    no_row_ = false;
    std::string none = "no cli row for " + quote(looked_up_) + context_option_words();
    // The missing row has two readings. For access-gateway availability it means not available;
    // every other attribute reads as N/A with code 0, just like a value that matches no rule name.
    if (no_row && e.column == Column::kAgAvailable) {
      fact("rule", none + ": not available in access-gateway mode");
      return;
    }
    if (no_row) {
      fact("rule", none + ": " + column + " reads as N/A (0)");
      return;
    }
    if (e.column == Column::kAgAvailable) {
      // For this attribute the code is a yes or no, with 1 for a value that begins with the mark,
      // so it must not go through rule_name().
      bool yes = e.code == 1;
      fact("rule", column + " " + text_of(cell_of(e.value)) +
                       (yes ? " " + begins_with(schema::kAvailableMark) + ": available in access-gateway mode"
                            : " " + begins_with(schema::kAvailableMark, false) +
                                  ": not available in access-gateway mode"));
      return;
    }
    // The value is still quoted, since the comparison is exact and a difference in case or a stray
    // blank is enough to end up at N/A.
    if (!e.matched)
      fact("rule", column + " " + text_of(cell_of(e.value)) +
                       " is none of the rule names (they are compared exactly): read as N/A (0)");
    else
      fact("rule", column + " " + text_of(cell_of(e.value)) + " is rule " + rule_name(e.column, e.code) +
                       " (" + number(e.code) + ")");
  }

  void told(const trace::DecisionStep &e) {
    const trace::Decision &d = e.decision;
    std::string column = column_name(e.column);
    switch (e.column) {
      case Column::kRemoteDomainExecution: {
        // The step carries the code and the decision but not the cell, so the cell is taken from
        // the last row told. This needs the RowStep to come before the DecisionStep.
        Cell exec = last_value(Column::kRemoteDomainExecution);
        // Counts as a comparison although no role cell is involved. Otherwise, with no cell
        // compared, end_rows() would set no mark and the sentence on which row decided would be
        // dropped.
        ++compared_;
        if (d.code != RBAC_OK)
          fact("rule",
               column + " " + text_of(exec) + " " + begins_with(schema::kAllowedMark, false) + ": refused");
        else
          fact("rule", column + " " + text_of(exec) + " " + begins_with(schema::kAllowedMark) +
                           ": allowed; " + privilege_words(last_value(Column::kPrivilegedMode), d.elevate));
        return;
      }
      case Column::kAnalyticsModeAvailable:
        fact("rule", d.code == RBAC_OK ? column + " " + begins_with(schema::kAllowedMark) +
                                             ": available on the analytics platform"
                                       : column + " " + begins_with(schema::kAllowedMark, false) +
                                             ": not available on the analytics platform");
        return;
      // The wording depends on in_chassis_, so the caller's context must have been read earlier in
      // this same step.
      case Column::kContextType:
        fact("rule", schema::context_rule_meaning(e.code, in_chassis_));
        return;
      case Column::kVfType:
        // The two restricted codes give no fact here: their outcome comes from a SwitchStep, which
        // rewords the platform fact. Any other code is told as no restriction, with "?" if it has
        // no name.
        if (e.code != schema::kBaseSwitchOnly && e.code != schema::kDefaultSwitchOnly) {
          const char *name = names::name_of(names::switch_rules(), e.code);
          fact("rule", std::string(name ? name : "?") + ": no logical-switch restriction");
        }
        return;
      case Column::kAdType:
      case Column::kAdWriteType:
        fact("rule", schema::ad_rule_meaning(e.code));
        return;
      // Decisions on other columns add nothing.
      default:
        return;
    }
  }

  // Empty when no row has been told yet, when the row lacks the column, or when its value is null.
  Cell last_value(Column column) const {
    return last_row_ ? field(last_row_->values, last_row_->nvalues, column) : std::nullopt;
  }

  // An answer of zero or more counts as a lock taken, a negative one as not obtained.
  void told(const trace::LockStep &e) {
    switch (e.call) {
      case Call::kSecAcctDbLock: {
        Fact f;
        f.kind = "platform";
        // call_of takes an array of arguments; the address of the single one serves as an array of
        // length one.
        f.call = call_of(e.call, &e.arg, 1);
        f.answer = number(e.answer);
        f.text = f.call + " = " + number(e.answer) +
                 (e.answer >= 0 ? ": the security-account lock is taken"
                                : ": the security-account lock is not obtained");
        s_.facts.push_back(std::move(f));
        return;
      }
      case Call::kRbacDbLock:
        fact("note", e.answer >= 0 ? "the shared database lock is taken; udrole is read under both locks"
                                   : "the shared database lock (" + std::string(trace::call_name(e.call)) +
                                         ") is not obtained");
        return;
      case Call::kRbacDbUnlock:
        fact("note", "the shared database lock is released");
        return;
      // Every call not named above is told as the release of the security-account lock, so a
      // further lock call would need its own case.
      default:
        fact("note", "the security-account lock is released (" + call_of(e.call, &e.arg, 1) + " = " +
                         number(e.answer) + ")");
    }
  }

  void told(const trace::ElevationStep &e) {
    const int root = 0;
    // Only text for the facts: call_of formats the call with the argument 0, and no user id is
    // changed here.
    std::string setuid = call_of(Call::kZorvSetuid, &root, 1);
    switch (e.how) {
      case trace::Elevation::kRealUid99:
        fact("privilege", "permitted; the real user id is " + number(authz::kExemptUid) +
                              ", so the user id is not raised");
        break;
      case trace::Elevation::kEffectiveUid99:
        fact("privilege", "permitted; the effective user id is " + number(authz::kExemptUid) +
                              ", so the user id is not raised");
        break;
      case trace::Elevation::kReported:
        fact("privilege",
             "permitted, and the process would be raised to user id 0; it is not, since these are not "
             "the databases at the fixed paths");
        break;
      case trace::Elevation::kPerformed:
        // Set before the answer is looked at, so the flag means that raising the user id was
        // attempted, not that it succeeded; the answer is told in the text.
        s_.elevation = true;
        if (e.answer == 0)
          fact("privilege", "permitted, and the process is raised to user id 0 (" + setuid +
                                "); a failed change prints \"ERROR: UID change error:<n>: ...\" and the grant "
                                "stands");
        else
          fact("privilege", "permitted; raising the process to user id 0 failed (" + setuid + " = " +
                                number(e.answer) + "), and the grant stands");
        break;
    }
    // Keeps result() from adding "permitted without raising the user id" after one of the
    // sentences above. The ElevationStep must therefore come before the ResultStep.
    elevation_seen_ = true;
  }

  // Where the rows of a permission step end: the rule that chose among them is told there.
  void end_rows() {
    // Only permission steps choose among rows. The mark is set once, at the first step after a
    // comparison that is not about rows; with five facts told so far it becomes 5, the place where
    // the next fact will go.
    if (s_.kind != StepKind::kPermission || compared_ == 0 || rows_end_) return;
    rows_end_ = s_.facts.size();
  }

  // Which row decided, after the rows it chose among.
  void told(const trace::AggregationStep &e) {
    // Without a mark no rows were compared, so there is no choice to explain.
    if (!rows_end_) return;
    std::optional<int64_t> decider = e.has_rowid ? std::optional<int64_t>(e.deciding_rowid) : std::nullopt;
    std::string at = "cli:" + (decider ? number(*decider) : std::string("?"));
    Fact f;
    f.kind = "rule";
    f.text = std::string(trace::aggregation_meaning(e.rule)) + ": " + at;
    // Inserted at the mark and not appended, since platform or rule facts may have been told
    // between the rows and this step; the sentence should stand right behind the rows it speaks
    // of.
    s_.facts.insert(s_.facts.begin() + static_cast<std::ptrdiff_t>(*rows_end_), std::move(f));
    // The insertion moves every fact from the mark on by one. With the mark at 4 and the platform
    // fact at 5, that fact is now at 6; without the correction the next retelling would overwrite
    // its neighbour.
    if (platform_fact_ && *platform_fact_ >= *rows_end_) ++*platform_fact_;
  }

  void result(const trace::ResultStep &e) {
    // A grant without an ElevationStep would otherwise leave the question of privilege unanswered.
    // Refusals and the other kinds of step get no such sentence.
    if (s_.kind == StepKind::kPermission && e.code == RBAC_OK && !elevation_seen_)
      fact("privilege", "permitted without raising the user id");
    s_.result = e.code;
    s_.reason = trace::reason_name(e.reason);
  }

  const Question &q_;
  ExplainedStep &s_;
  std::vector<std::pair<std::string, Cell>> &shown_env_;
  // A copy of the last RowStep, for the decisions that name only a column.
  std::optional<trace::RowStep> last_row_;
  std::optional<std::size_t> rows_end_;  // the index of the first fact after the rows compared
  // Index in s_.facts of the fact that retell_platform() rewords; it has to be kept in line with
  // any insertion before it.
  std::optional<std::size_t> platform_fact_;
  std::string platform_base_;
  std::string looked_up_;
  bool in_chassis_ = false, no_row_ = false;
  bool elevation_seen_ = false;
  int compared_ = 0;
};

}  // namespace

std::vector<std::string> step_lines(const KeptTrace &kept) {
  StepLines told;
  // The visitor is passed as a named object, so each record reaches the same StepLines and the
  // lines add up.
  for (const trace::Record &r : kept.records) std::visit(told, r);
  // The move is written out because returning a member of a local object would copy it.
  return std::move(told.lines);
}

// Tells each step of the answer with a Teller of its own. Only the environment list and the caller
// kind carry over from one step to the next.
Explanation explain(const Question &q, const LibraryAnswer &answer) {
  Explanation e;
  // Lives outside the loop so that a variable read with the same value in several steps is
  // normally shown only in the first.
  std::vector<std::pair<std::string, Cell>> environment;
  for (const StepAnswer &a : answer.steps) {
    // Result, verdict and reason are filled from the step's answer at once, so a step without a
    // trace still reports them and merely has no facts.
    ExplainedStep s{a.kind, a.call, {}, a.result, {}, a.verdict, trace::reason_name(a.reason), false};
    Teller teller(q, s, environment);
    if (a.trace) teller.tell(*a.trace);
    // The first step that names a caller settles it for the whole explanation.
    if (e.caller_kind.empty()) e.caller_kind = teller.caller_kind;
    // The returned result is the answer; the trace ends with the same one.
    s.result = a.result;
    s.verdict = a.verdict;
    // The Teller still refers to s, so nothing may be told after this move.
    e.steps.push_back(std::move(s));
  }
  e.verdict = answer.verdict;
  // A yes gives the reason of the first step; any other verdict gives that of the last. With three
  // steps, a yes takes step 1 and a no takes step 3. Without steps the reason is empty, which also
  // keeps front() and back() from being called on an empty list.
  e.reason = e.verdict == Verdict::kYes || e.steps.empty() ? (e.steps.empty() ? "" : e.steps.front().reason)
                                                           : e.steps.back().reason;
  return e;
}

// Joins each compared cell with the rows that led to it. The trace reports rows and cells as
// separate records, so the rows seen since the previous cell are remembered until the next cell
// uses them.
std::vector<ComparedCell> compared_cells(const KeptTrace &kept) {
  std::vector<ComparedCell> out;
  std::optional<trace::RowStep> cli_row, role_row;
  for (const trace::Record &r : kept.records) {
    if (const auto *row = std::get_if<trace::RowStep>(&r)) {
      (row->table == trace::Table::kCli ? cli_row : role_row) = *row;
      // A row from any table but cli counts as the role row, and a later row of the same sort
      // replaces the earlier one before a cell is reached.
      continue;
    }
    const auto *c = std::get_if<trace::CellStep>(&r);
    if (c == nullptr) continue;
    ComparedCell cell;
    cell.column = c->column != nullptr ? c->column : "";
    cell.cell = cell_of(c->cell);
    cell.requested = cell_of(c->requested);
    cell.privileged = cell_of(c->privileged);
    // Cells that were not compared are listed too; the reason is what tells them apart.
    cell.reason = c->decision.reason;
    if (cli_row && cli_row->has_rowid) cell.cli_rowid = cli_row->rowid;
    // Without a role row the database, table, class and property keep their default values.
    if (role_row) {
      cell.database = trace::database_name(role_row->database);
      cell.table = trace::table_name(role_row->table);
      if (role_row->has_rowid) cell.rowid = role_row->rowid;
      cell.class_name = field(role_row->values, role_row->nvalues, Column::kClass);
      cell.property = field(role_row->values, role_row->nvalues, Column::kProperty);
    }
    out.push_back(std::move(cell));
    // Both rows are used up by this cell. If a mof row were kept, a following cell with no role
    // row of its own would be shown with the wrong row id, class and property.
    cli_row.reset();
    role_row.reset();
  }
  return out;
}

// Lists the role values of the mof and udrole rows in the trace, whether or not a cell was
// compared. The result uses the same type as compared_cells(), but the requested mode, the
// privilege, the reason and the cli row id are left at their defaults.
std::vector<ComparedCell> role_rows(const KeptTrace &kept) {
  std::vector<ComparedCell> out;
  for (const trace::Record &r : kept.records) {
    const auto *row = std::get_if<trace::RowStep>(&r);
    if (row == nullptr || (row->table != trace::Table::kMof && row->table != trace::Table::kUdrole)) continue;
    for (int i = 0; i < row->nvalues; ++i) {
      // One entry for each role field, so a row without one gives nothing.
      if (row->values[i].column != Column::kRole) continue;
      ComparedCell cell;
      // Written as table.column, since the column name alone would not say which of the two tables
      // the value came from.
      cell.column = std::string(trace::table_name(row->table)) + "." + row->values[i].column_name();
      cell.database = trace::database_name(row->database);
      cell.table = trace::table_name(row->table);
      if (row->has_rowid) cell.rowid = row->rowid;
      cell.class_name = field(row->values, row->nvalues, Column::kClass);
      cell.property = field(row->values, row->nvalues, Column::kProperty);
      cell.cell = cell_of(row->values[i].value);
      out.push_back(std::move(cell));
    }
  }
  return out;
}

}  // namespace rbac_tool

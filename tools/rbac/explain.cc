// explain: the library's answer told step by step, in words, from its own trace.  Nothing here
// decides: every fact is one step the library reported, and every result and reason is the one it
// returned.  The words name what a step meant, with the library's own constants and names.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "authz/authz.h"
#include "context/context.h"
#include "db/db.h"
#include "tool.h"

namespace rbac_tool {

namespace {

using trace::Reason;
using trace::Step;

std::string text_of(const Cell &c) { return quote_cell(c); }
std::string number(long long n) { return std::to_string(n); }

// "f(1, 3)".
std::string call_of(const TraceEvent &e) {
  std::string out = e.name + "(";
  for (std::size_t i = 0; i < e.args.size(); ++i) out += (i ? ", " : "") + number(e.args[i]);
  return out + ")";
}

// The name list a rule attribute is decoded with.
std::span<const char *const> rule_list(const std::string &column) {
  if (column == "VF_Type") return names::switch_rules();
  if (column == "CONTEXT_Type") return names::context_rules();
  return names::ad_rules();
}

// What a context rule means, by its attribute and code.
std::string context_rule_words(long long code, bool in_chassis) {
  const char *name = names::name_of(names::context_rules(), code);
  switch (code) {
    case schema::kVfContext:
      return in_chassis ? "VF_CONTEXT in chassis context: the command runs only inside a virtual fabric"
                        : "VF_CONTEXT inside the caller's fabric: the logical-switch rule decides "
                          "(rbac_switch_type_handler)";
    case schema::kCtxDisallowed:
      return "DISALLOWED: the command does not run on a switch with virtual fabrics";
    case schema::kChassisContext:
    case schema::kPermitBothContext:
    case schema::kDeprecated:
      return std::string(name) +
             (in_chassis ? " may run in chassis context" : " may run inside a virtual fabric");
    default:
      return "N/A: no context rule is known for the command";
  }
}

std::string ad_rule_words(long long code) {
  std::string name = names::name_of(names::ad_rules(), code) ? names::name_of(names::ad_rules(), code) : "?";
  switch (code) {
    case schema::kSwitchMember:
    case schema::kSpecial:
      return name + ": only if the local switch is part of the current AD";
    case schema::kPortMember:
    case schema::kAdAllowed:
      return name + ": may run in every active admin domain";
    case schema::kAdDisallowed:
      return "Disallowed: not in a domain that refuses such operations";
    case schema::kPhysFabricOnly:
      return "PhysFabricOnly: only in AD255";
    case schema::kAd0Disallowed:
      return "AD0Disallowed: in AD255, or anywhere while no admin domains are configured";
    case schema::kAd0Only:
      return "AD0Only: only in AD0 while no admin domains are configured";
    default:
      return "N/A: no admin-domain rule is known for the command";
  }
}

// Turns the events of one call into facts, keeping what the words of a later step rest on.
class Teller {
 public:
  Teller(const Question &q, ExplainedStep &step, std::vector<std::pair<std::string, Cell>> &environment)
      : q_(q), s_(step), shown_env_(environment) {}

  void tell(const std::vector<TraceEvent> &events) {
    for (const TraceEvent &e : events) {
      if (e.step != Step::kRow && e.step != Step::kCell && e.step != Step::kNoRows) end_rows();
      switch (e.step) {
        case Step::kCall:
        case Step::kAssertion:
          break;
        case Step::kResult:
          if (e.name == s_.call) result(e);
          break;
        case Step::kCommand:
          command(e);
          break;
        case Step::kEnvironment:
          environment(e);
          break;
        case Step::kPlatform:
          platform(e);
          break;
        case Step::kCaller:
          caller(e);
          break;
        case Step::kRow:
          row(e);
          break;
        case Step::kNoRows:
          no_rows(e);
          break;
        case Step::kCell:
          cell(e);
          break;
        case Step::kRule:
          rule(e);
          break;
        case Step::kDecision:
          decision(e);
          break;
        case Step::kLock:
          lock(e);
          break;
        case Step::kFile:
          fact("file", *e.text + (e.held ? " exists: the instance is in access-gateway mode"
                                         : " does not exist: the instance is not in access-gateway mode"));
          break;
        case Step::kStatement:
          fact("note", "a statement fails: SQLite code " + number(e.number) + ": " + e.text.value_or(""));
          break;
        case Step::kPrint:
          s_.printed.push_back(e.text.value_or(""));
          break;
        case Step::kAudit:
          fact("event",
               "the audit event 0x" + hex(e.number) + " is raised, naming " + quote(e.text.value_or("")));
          break;
        case Step::kElevation:
          elevation(e);
          break;
      }
    }
  }

  std::string caller_kind;

 private:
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

  void command(const TraceEvent &e) {
    std::string looked_up = e.text.value_or("");
    looked_up_ = looked_up;
    if (s_.kind != StepKind::kPermission) return;  // the handlers' lookups name it the same way
    if (looked_up == q_.command)
      fact("command", "looked up as " + quote(looked_up));
    else
      fact("command",
           "looked up as " + quote(looked_up) + ", the lower-case base name of " + quote(q_.command));
  }

  std::string environment_meaning(const TraceEvent &e) const {
    bool set = e.text.has_value();
    if (e.name == "SVCEXEC_FLAG")
      return e.held ? "a service execution: every command is granted and nothing is looked up"
             : set  ? "not \"1\": not a service execution"
                    : "not a service execution";
    if (e.name == "ROLE_ID") {
      if (s_.kind == StepKind::kContext && e.held) return "a remote-domain caller: no context rule applies";
      return e.held
                 ? "begins with \"" + std::string(authz::kRemoteDomainPrefix) + "\": a remote-domain caller"
             : set ? "does not begin with \"" + std::string(authz::kRemoteDomainPrefix) +
                         "\": not a remote-domain caller"
                   : "not a remote-domain caller";
    }
    if (e.name == "CURRENT_VF") {
      if (!set) return "the caller's context is unknown";
      long v = std::strtol(e.text->c_str(), nullptr, 10);
      if (v < 0) return "negative: the caller's context is unknown";
      if (v == schema::kChassisVf)
        return "the caller works in chassis context (" + number(schema::kChassisVf) + ")";
      return "the caller works in virtual fabric " + number(v);
    }
    return set ? "set" : "unset";
  }

  // A variable is shown once with each value it was read with.
  void environment(const TraceEvent &e) {
    if (e.name == "CURRENT_VF" && e.text) {
      long v = std::strtol(e.text->c_str(), nullptr, 10);
      in_chassis_ = v == schema::kChassisVf;
      current_vf_ = v;
    }
    std::pair<std::string, Cell> key{e.name, e.text};
    bool shown = false;
    for (const auto &k : shown_env_) shown = shown || k == key;
    if (shown && !(s_.kind == StepKind::kContext && e.held)) return;
    shown_env_.push_back(key);
    Fact f;
    f.kind = "environment";
    f.call = e.name;
    f.answer = e.text;
    f.text = e.name + (e.text ? " " + quote(*e.text) : std::string(" unset")) + ": " + environment_meaning(e);
    s_.facts.push_back(std::move(f));
  }

  std::string platform_meaning(const TraceEvent &e) {
    long long v = e.number;
    if (e.name == "geps_role")
      return schema::is_empty(e.text ? e.text->c_str() : nullptr) ? "the caller has no role name" : "";
    if (e.name == "sysconHwBoardModel")
      return v == authz::kAnalyticsBoard
                 ? "the analytics platform: only commands marked for it run"
                 : "not the analytics platform (" + number(authz::kAnalyticsBoard) + ")";
    if (e.name == "scf_get_vf")
      return v != 0 ? "virtual fabrics are enabled: rbac_vf_type_handler decides"
                    : "virtual fabrics are off: rbac_ad_type_handler decides";
    if (e.name == "getMySwitch") {
      my_switch_ = v;
      if (base_switch_) return v == *base_switch_ ? "this is the base switch" : "not the base switch";
      if (default_rule_)
        return v == schema::kDefaultSwitch
                   ? "the default switch"
                   : "not the default switch (" + number(schema::kDefaultSwitch) + ")";
      return "this process's switch instance";
    }
    if (e.name == "ls_mgr_get_bs") {
      base_switch_ = v;
      return "the base switch's instance";
    }
    if (e.name == "scf_get_fid") {
      if (!schema::live_fabric(static_cast<int>(v)))
        return "not a live fabric id (" + number(schema::kFirstLiveFid) + " to " +
               number(schema::kLastLiveFid) + ")";
      if (v != current_vf_) return "not the caller's fabric " + number(current_vf_);
      return "the caller's fabric";
    }
    if (e.name == "geps_ad_code") {
      if (static_cast<unsigned long long>(static_cast<unsigned>(v)) > schema::kPhysicalFabricAd)
        return "above " + number(schema::kPhysicalFabricAd) + ": counts as AD0";
      return "the caller's admin domain is AD" + number(v);
    }
    if (e.name == "adIsActivated")
      return v != 0 ? "the admin domain is active" : "the admin domain is not active";
    if (e.name == "adIsCreated") return v == 1 ? "it still exists" : "it no longer exists";
    if (e.name == "adFeatureActive")
      return v == 0 ? "no admin domains are configured" : "admin domains are configured";
    if (e.name == "ad_is_disallowed")
      return v == 0 ? "the admin domain allows such operations" : "the admin domain refuses them";
    if (e.name == "fgetNodeName") return "the switch's node name";
    if (e.name == "ad_get_switch_access_ng")
      return v == 4 ? "the local switch is part of the admin domain" : "not a member (4 would be)";
    return "";
  }

  void platform(const TraceEvent &e) {
    if (e.name == "kestos_fcsw_instances") {
      fact("note",
           "the platform has no record of switch instance " + (e.args.empty() ? "" : number(e.args[0])));
      return;
    }
    Fact f;
    f.kind = "platform";
    f.call = call_of(e);
    bool text_answer = e.name == "geps_role" || e.name == "fgetNodeName" || e.name == "getRoleFromGId";
    f.answer = text_answer ? e.text : Cell(number(e.number));
    std::string shown = !f.answer                                 ? "NULL"
                        : text_answer && e.name != "fgetNodeName" ? quote(*f.answer)
                                                                  : *f.answer;
    std::string meaning = platform_meaning(e);
    f.text = f.call + " = " + shown + (meaning.empty() ? "" : ": " + meaning);
    s_.facts.push_back(std::move(f));
  }

  void caller(const TraceEvent &e) {
    caller_kind = trace::caller_name(e.caller);
    std::string role = e.text.value_or("");
    switch (e.caller) {
      case trace::Caller::kServiceExecution:
        fact("caller", "service execution, because SVCEXEC_FLAG is \"1\"");
        return;
      case trace::Caller::kRemoteDomain:
        fact("caller", "remote-domain caller, because ROLE_ID begins with \"" +
                           std::string(authz::kRemoteDomainPrefix) +
                           "\": the command's Remote_Domain_Execution decides");
        return;
      case trace::Caller::kUserDefined:
        fact("caller", "user-defined role, because the group " + quote(role) + " has id " + number(e.number) +
                           ", above " + number(RBAC_UDROLE_BASE) + ": its column is " +
                           e.column.value_or(""));
        return;
      case trace::Caller::kBuiltIn:
        fact("caller", "built-in role, because the group " + quote(role) + " has id " + number(e.number) +
                           ", from 0 to " + number(RBAC_UDROLE_BASE) + ": its column is " +
                           e.column.value_or(""));
        return;
      case trace::Caller::kNoRole:
      case trace::Caller::kNone:
        break;
    }
    if (schema::is_empty(e.text ? e.text->c_str() : nullptr))
      fact("caller", "no role, because the platform names no role for the caller");
    else
      fact("caller", "no role, because there is no group named " + quote(role));
  }

  void row(const TraceEvent &e) {
    Fact f;
    f.kind = "row";
    f.database = trace::database_name(e.database);
    f.table = e.table;
    f.rowid = e.rowid;
    f.values = e.values;
    std::string text = f.database + ":" + f.table + ":" + (e.rowid ? number(*e.rowid) : "?");
    for (std::size_t i = 0; i < e.values.size(); ++i)
      text += std::string(i == 0 ? " " : ", ") + e.values[i].first + " " + quote_cell(e.values[i].second);
    f.text = text;
    s_.facts.push_back(std::move(f));
    last_row_ = e.values;
    if (e.table == schema::kCli) last_cli_rowid_ = e.rowid;
  }

  Cell last_value(const std::string &column) const {
    for (const auto &v : last_row_)
      if (v.first == column) return v.second;
    return std::nullopt;
  }

  std::string option_words(const TraceEvent &e) const {
    for (const auto &v : e.values)
      if (v.first == "Option")
        return v.second && !v.second->empty() ? " with option " + quote(*v.second)
                                              : std::string(" without option");
    return "";
  }

  void no_rows(const TraceEvent &e) {
    std::string cmd = q_.command;
    for (const auto &v : e.values)
      if (v.first == "Command_Name") cmd = v.second.value_or("");
    if (e.table == schema::kMof) {
      std::string key;
      for (const auto &v : e.values) key += (key.empty() ? "" : ", ") + v.first + " " + quote_cell(v.second);
      fact("note", "no mof row for " + key + ": unknown to the check");
    } else if (e.table == schema::kUdrole) {
      fact("note", "udrole has no row for class " + text_of(value(e, "Class")) + ", property " +
                       text_of(value(e, "Property")) + ": every user-defined role is permitted it");
    } else if (s_.kind == StepKind::kPermission) {
      fact("note", "no cli row for " + quote(cmd) + option_words(e) + ": not in the database");
    } else {
      no_row_ = true;  // the attribute's rule that follows says what that reads as
    }
  }

  // " with option "x"" or " without option", as the handlers were asked.
  std::string context_option_words() const {
    const char *opt = q_.context_option();
    return opt != nullptr ? " with option " + quote(opt) : std::string(" without option");
  }

  static Cell value(const TraceEvent &e, const char *column) {
    for (const auto &v : e.values)
      if (v.first == column) return v.second;
    return std::nullopt;
  }

  void cell(const TraceEvent &e) {
    ++compared_;
    const trace::Decision &d = e.decision;
    std::string column = e.column.value_or("");
    if (d.reason == Reason::kNone) {
      fact("cell", "not compared: an earlier row granted with privilege");
      return;
    }
    decider_rowid_ = last_cli_rowid_;
    if (d.reason == Reason::kRequestedNone) {
      fact("cell",
           "Requested_Access_Mode " + text_of(e.requested) + " asks for no access: no role may run it");
      return;
    }
    if (d.reason == Reason::kCellRefuses) {
      fact("cell", column + " " + text_of(e.text) + " does not contain the requested " +
                       text_of(e.requested) + ": refused");
      return;
    }
    fact("cell", column + " " + text_of(e.text) + " contains the requested " + text_of(e.requested) +
                     ": granted; " + privilege_words(e.privileged, d.elevate));
  }

  static std::string privilege_words(const Cell &privileged, bool elevate) {
    return "RBAC_Privileged_Mode " + text_of(privileged) +
           (elevate ? ": a grant raises the process to user id 0" : ": a grant leaves the user id as it is");
  }

  void rule(const TraceEvent &e) {
    std::string column = e.column.value_or("");
    bool no_row = no_row_;
    no_row_ = false;
    std::string none = "no cli row for " + quote(looked_up_) + context_option_words();
    if (no_row && column == "AG_Available") {
      fact("rule", none + ": not available in access-gateway mode");
      return;
    }
    if (no_row) {
      fact("rule", none + ": " + column + " reads as N/A (0)");
      return;
    }
    if (column == "AG_Available") {
      bool yes = e.number == 1;
      fact("rule", "AG_Available " + text_of(e.text) +
                       (yes ? " begins with \"Y\": available in access-gateway mode"
                            : " does not begin with \"Y\": not available in access-gateway mode"));
      return;
    }
    std::span<const char *const> list = rule_list(column);
    const char *name = names::name_of(list, e.number);
    bool is_name = e.text && name != nullptr && *e.text == name;
    if (e.number == 0 && !is_name && e.text && !e.text->empty())
      fact("rule", column + " " + text_of(e.text) +
                       " is none of the rule names (they are compared exactly): read as N/A (0)");
    else
      fact("rule", column + " " + text_of(e.text) + " is rule " + (name ? name : "?") + " (" +
                       number(e.number) + ")");
    if (column == "VF_Type") default_rule_ = e.number == schema::kDefaultSwitchOnly;
  }

  void decision(const TraceEvent &e) {
    std::string column = e.column.value_or("");
    const trace::Decision &d = e.decision;
    if (column == "Remote_Domain_Execution") {
      Cell exec = last_value("Remote_Domain_Execution");
      decider_rowid_ = last_cli_rowid_;
      ++compared_;
      if (d.code != RBAC_OK)
        fact("rule", "Remote_Domain_Execution " + text_of(exec) + " does not begin with \"A\": refused");
      else
        fact("rule", "Remote_Domain_Execution " + text_of(exec) + " begins with \"A\": allowed; " +
                         privilege_words(last_value("RBAC_Privileged_Mode"), d.elevate));
    } else if (column == "Analytics_Mode_Available") {
      fact("rule", d.code == RBAC_OK
                       ? "Analytics_Mode_Available begins with \"A\": available on the analytics platform"
                       : "Analytics_Mode_Available does not begin with \"A\": not available on the analytics "
                         "platform");
    } else if (column == "CONTEXT_Type") {
      fact("rule", context_rule_words(e.number, in_chassis_));
    } else if (column == "VF_Type") {
      if (e.number != schema::kBaseSwitchOnly && e.number != schema::kDefaultSwitchOnly)
        fact("rule", std::string(names::name_of(names::switch_rules(), e.number)
                                     ? names::name_of(names::switch_rules(), e.number)
                                     : "?") +
                         ": no logical-switch restriction");
    } else if (column == "AD_Type" || column == "ADWrite_Type") {
      fact("rule", ad_rule_words(e.number));
    }
  }

  void lock(const TraceEvent &e) {
    int arg = e.args.empty() ? 0 : e.args[0];
    if (e.name == "secAcctDbLock") {
      Fact f;
      f.kind = "platform";
      f.call = call_of(e);
      f.answer = number(e.number);
      f.text = f.call + " = " + number(e.number) +
               (e.number >= 0 ? ": the security-account lock is taken"
                              : ": the security-account lock is not obtained");
      s_.facts.push_back(std::move(f));
    } else if (e.name == "rbac_db_lock") {
      fact("note", e.number >= 0 ? "the shared database lock is taken; udrole is read under both locks"
                                 : "the shared database lock (rbac_db_lock) is not obtained");
    } else if (e.name == "rbac_db_unlock") {
      fact("note", "the shared database lock is released");
    } else {
      fact("note", "the security-account lock is released (" + e.name + "(" + number(arg) +
                       ") = " + number(e.number) + ")");
    }
  }

  void elevation(const TraceEvent &e) {
    switch (e.elevation) {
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
        s_.elevation = true;
        if (e.number == 0)
          fact("privilege",
               "permitted, and the process is raised to user id 0 (zorv_setuid(0)); a failed change prints "
               "\"ERROR: UID change error:<n>: ...\" and the grant stands");
        else
          fact("privilege", "permitted; raising the process to user id 0 failed (zorv_setuid(0) = " +
                                number(e.number) + "), and the grant stands");
        break;
    }
    elevation_seen_ = true;
  }

  // After the rows of a permission step: which row decided, where several could have.
  void end_rows() {
    if (s_.kind != StepKind::kPermission || compared_ == 0 || rows_told_) return;
    rows_told_ = true;
    std::string at = "cli:" + (decider_rowid_ ? number(*decider_rowid_) : std::string("?"));
    bool any = q_.entry == Entry::kAny;
    if (caller_kind == "user-defined" && any)
      fact("rule",
           "any option: the first row that grants (with or without privilege) decides, else the last row: " +
               at);
    else if (caller_kind == "remote-domain" && any)
      fact("rule", "any option: the first row that allows with privilege decides, else the last row: " + at);
    else if (caller_kind == "built-in" && compared_ > 1)
      fact("rule",
           any ? "any option: the first row that grants with privilege decides, else the last row: " + at
               : "the last row delivered decides: " + at);
  }

  void result(const TraceEvent &e) {
    end_rows();
    if (s_.kind == StepKind::kPermission && e.number == RBAC_OK && !elevation_seen_)
      fact("privilege", "permitted without raising the user id");
    s_.result = static_cast<int>(e.number);
    s_.reason = trace::reason_name(e.reason);
  }

  const Question &q_;
  ExplainedStep &s_;
  std::vector<std::pair<std::string, Cell>> &shown_env_;
  std::vector<std::pair<std::string, Cell>> last_row_;
  std::optional<int64_t> last_cli_rowid_, decider_rowid_;
  std::string looked_up_;
  std::optional<long long> base_switch_;
  long long my_switch_ = 0;
  long current_vf_ = 0;
  bool in_chassis_ = false, default_rule_ = false, no_row_ = false;
  bool elevation_seen_ = false, rows_told_ = false;
  int compared_ = 0;
};

}  // namespace

Explanation explain(const Question &q, const LibraryAnswer &answer) {
  Explanation e;
  std::vector<std::pair<std::string, Cell>> environment;
  for (const StepAnswer &a : answer.steps) {
    ExplainedStep s{a.kind, a.call, {}, a.result, {}, a.verdict, trace::reason_name(a.reason), false};
    Teller teller(q, s, environment);
    teller.tell(a.events);
    if (e.caller_kind.empty()) e.caller_kind = teller.caller_kind;
    // The returned result is the answer; the trace ends with the same one.
    s.result = a.result;
    s.verdict = a.verdict;
    e.steps.push_back(std::move(s));
  }
  e.verdict = answer.verdict;
  e.reason = e.verdict == Verdict::kYes || e.steps.empty() ? (e.steps.empty() ? "" : e.steps.front().reason)
                                                           : e.steps.back().reason;
  return e;
}

}  // namespace rbac_tool

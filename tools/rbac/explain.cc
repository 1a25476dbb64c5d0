// explain: a command question worked out step by step, as the library works it, from the rows of
// the databases (read directly, with their ROWIDs), the environment and the platform's answers.
//
// Every statement here is the library's own, with the ROWIDs of the rows it reads added at the
// end of its columns, so the rows come in the order the library's row callbacks see them: where
// several rows match, that order decides.  Nothing here asks the library a question; the
// subcommand compares the outcome with the library's own answer afterwards.
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "rbac.h"
#include "tool.h"

namespace rbac_tool {

namespace {

constexpr int kAnalyticsBoard = 157;
constexpr int kGrantNoElevate = -17;  // permitted without raising the user id (never leaves the library)
constexpr uid_t kExemptUid = 99;
constexpr int kChassisVf = 255;
constexpr int kAd255 = 255;
constexpr std::size_t kPathMax = 4096;

// Codes of the rule names, as the lookups decode them.
enum ContextCode { kCtxNA, kCtxDisallowed, kCtxVf, kCtxChassis, kCtxBoth, kCtxDeprecated };
enum SwitchCode { kSwNA, kSwBase, kSwDefault, kSwAll };
enum AdCode {
  kAdNA,
  kAdSwitchMember,
  kAdPortMember,
  kAdAllowed,
  kAdDisallowed,
  kAdPhysFabricOnly,
  kAdSpecial,
  kAd0Disallowed,
  kAd0Only
};

// An SQL text in SQLite's formatting (%q for texts inside single quotes).
std::string sql(const char *format, ...) {
  va_list ap;
  va_start(ap, format);
  char *text = sqlite3_vmprintf(format, ap);
  va_end(ap);
  std::string out = text != nullptr ? text : "";
  sqlite3_free(text);
  return out;
}

std::string lower(const std::string &text) {
  std::string out = text;
  for (char &c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The last path component; trailing slashes do not count ("/" stays "/", "" becomes ".").
std::string base_name(std::string path) {
  if (path.empty()) return ".";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos || slash + 1 == path.size()) return path;
  return path.substr(slash + 1);
}

bool is_empty(const Cell &c) { return !c || c->empty(); }
bool starts_with(const Cell &c, char ch) { return c && !c->empty() && (*c)[0] == ch; }
bool cell_grants(const Cell &cell, const Cell &requested) {
  return cell && requested && cell->find(*requested) != std::string::npos;
}

bool plain_identifier(const std::string &name) {
  if (name.empty()) return false;
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

template <std::size_t N>
int decode(const Cell &value, const char *const (&list)[N]) {
  if (is_empty(value)) return 0;
  for (std::size_t i = 0; i < N; ++i)
    if (*value == list[i]) return static_cast<int>(i);
  return 0;
}

std::string text_of(const Cell &c) { return quote_cell(c); }

std::optional<int64_t> rowid_of(const Cell &c) {
  if (!c) return std::nullopt;
  return std::strtoll(c->c_str(), nullptr, 10);
}

// The access test of one row (requested access, the role's cell, the privilege flag): 0 granted
// with privilege, kGrantNoElevate granted without, RBAC_EDENIED refused.
int access_test(const Cell &requested, const Cell &cell, const Cell &privileged) {
  if (is_empty(requested) || starts_with(requested, 'N')) return RBAC_EDENIED;
  if (!cell_grants(cell, requested)) return RBAC_EDENIED;
  if (is_empty(privileged) || starts_with(privileged, 'N')) return kGrantNoElevate;
  return RBAC_OK;
}

int remote_test(const Cell &remote_execution, const Cell &privileged) {
  if (!starts_with(remote_execution, 'A')) return RBAC_EDENIED;
  return starts_with(privileged, 'Y') ? RBAC_OK : kGrantNoElevate;
}

// Why the access test of a row refused: "requested-none" or "cell-refuses".
std::string refusal_reason(const Cell &requested) {
  return is_empty(requested) || starts_with(requested, 'N') ? "requested-none" : "cell-refuses";
}

std::string cell_words(const std::string &column, const Cell &requested, const Cell &cell) {
  if (is_empty(requested) || starts_with(requested, 'N'))
    return "Requested_Access_Mode " + text_of(requested) + " asks for no access: no role may run it";
  if (cell_grants(cell, requested))
    return column + " " + text_of(cell) + " contains the requested " + text_of(requested) + ": granted";
  return column + " " + text_of(cell) + " does not contain the requested " + text_of(requested) + ": refused";
}

std::string privilege_words(const Cell &privileged, bool y_only) {
  bool asks = y_only ? starts_with(privileged, 'Y') : !(is_empty(privileged) || starts_with(privileged, 'N'));
  return "RBAC_Privileged_Mode " + text_of(privileged) +
         (asks ? ": a grant raises the process to user id 0" : ": a grant leaves the user id as it is");
}

class Explainer {
 public:
  Explainer(const Question &q, const Database &sdb, const Database *ddb) : q_(q), sdb_(sdb), ddb_(ddb) {}

  Explanation run() {
    Explanation e;
    e.steps.push_back(permission());
    e.caller_kind = caller_kind_;
    if (e.steps.back().verdict == Verdict::kYes) e.steps.push_back(context());
    if (e.steps.back().verdict == Verdict::kYes) e.steps.push_back(access_gateway());
    e.verdict = e.steps.back().verdict;
    e.reason = e.verdict == Verdict::kYes ? e.steps.front().reason : e.steps.back().reason;
    return e;
  }

 private:
  // ---- Facts -------------------------------------------------------------------------------
  static void fact(ExplainedStep &s, const char *kind, std::string text) {
    Fact f;
    f.kind = kind;
    f.text = std::move(text);
    s.facts.push_back(std::move(f));
  }

  static void env(ExplainedStep &s, const char *name, const char *value, const std::string &meaning) {
    Fact f;
    f.kind = "environment";
    f.call = name;
    if (value) f.answer = std::string(value);
    f.text = std::string(name) + (value ? " " + quote(value) : std::string(" unset")) + ": " + meaning;
    s.facts.push_back(std::move(f));
  }

  // A platform call and its answer: a text (quoted when shown) or a number.
  static void asked(ExplainedStep &s, const std::string &call, const Cell &answer, const std::string &meaning,
                    bool text = true) {
    Fact f;
    f.kind = "platform";
    f.call = call;
    f.answer = answer;
    std::string shown = !answer ? std::string("NULL") : text ? quote(*answer) : *answer;
    f.text = call + " = " + shown + (meaning.empty() ? "" : ": " + meaning);
    s.facts.push_back(std::move(f));
  }
  static void asked(ExplainedStep &s, const std::string &call, int answer, const std::string &meaning) {
    asked(s, call, Cell(std::to_string(answer)), meaning, false);
  }

  static void row(ExplainedStep &s, const char *database, const char *table, std::optional<int64_t> rowid,
                  std::vector<std::pair<std::string, Cell>> values, const std::string &note = "") {
    Fact f;
    f.kind = "row";
    f.database = database;
    f.table = table;
    f.rowid = rowid;
    std::string text = std::string(database) + ":" + table + ":" + (rowid ? std::to_string(*rowid) : "?");
    for (std::size_t i = 0; i < values.size(); ++i)
      text += std::string(i == 0 ? " " : ", ") + values[i].first + " " + quote_cell(values[i].second);
    if (!note.empty()) text += " (" + note + ")";
    f.text = text;
    f.values = std::move(values);
    s.facts.push_back(std::move(f));
  }

  // ---- Results -----------------------------------------------------------------------------
  void grant(ExplainedStep &s, bool elevate, const std::string &reason) {
    s.result = RBAC_OK;
    s.verdict = Verdict::kYes;
    s.reason = reason;
    if (!elevate) {
      fact(s, "privilege", "permitted without raising the user id");
      return;
    }
    if (getuid() == kExemptUid) {
      fact(s, "privilege", "permitted; the real user id is 99, so the user id is not raised");
    } else if (geteuid() == kExemptUid) {
      fact(s, "privilege", "permitted; the effective user id is 99, so the user id is not raised");
    } else {
      s.elevation = true;
      fact(s, "privilege",
           "permitted, and the process is raised to user id 0 (zorv_setuid(0)); a failed change prints "
           "\"ERROR: UID change error:<n>: ...\" and the grant stands");
    }
  }

  // A permission result that is not a grant; the entry point audits it.
  void refuse(ExplainedStep &s, int result, const std::string &reason) {
    s.result = result;
    s.verdict = step_verdict(s.kind, result);
    s.reason = reason;
    fact(s, "event", "the audit event 0x5600FD is raised, naming " + quote(q_.command));
  }

  void context_result(ExplainedStep &s, int result, const std::string &reason, const char *line = nullptr) {
    if (line) s.printed.push_back(line);
    s.result = result;
    s.verdict = step_verdict(s.kind, result);
    s.reason = reason;
  }

  // ---- Permission --------------------------------------------------------------------------
  ExplainedStep permission() {
    ExplainedStep s{StepKind::kPermission, q_.permission_call(), {}, 0, {}, Verdict::kYes, "", false};
    const std::string cmd = base_name(lower(q_.command));
    if (cmd == q_.command)
      fact(s, "command", "looked up as " + quote(cmd));
    else
      fact(s, "command", "looked up as " + quote(cmd) + ", the lower-case base name of " + quote(q_.command));

    const char *svc = secure_getenv("SVCEXEC_FLAG");
    if (svc != nullptr && std::strcmp(svc, "1") == 0) {
      env(s, "SVCEXEC_FLAG", svc, "a service execution: every command is granted and nothing is looked up");
      caller_kind_ = "service-execution";
      fact(s, "caller", "service execution, because SVCEXEC_FLAG is \"1\"");
      grant(s, true, "service-execution");
      return s;
    }
    env(s, "SVCEXEC_FLAG", svc, svc ? "not \"1\": not a service execution" : "not a service execution");
    const char *role_id = secure_getenv("ROLE_ID");
    bool remote = role_id != nullptr && std::strncmp(role_id, "remotedomain", 12) == 0;
    env(s, "ROLE_ID", role_id,
        remote    ? "begins with \"remotedomain\": a remote-domain caller"
        : role_id ? "does not begin with \"remotedomain\": not a remote-domain caller"
                  : "not a remote-domain caller");

    const char *role_text = platform::geps_role();
    if (role_text == nullptr || *role_text == '\0') {
      asked(s, "geps_role()", role_text ? Cell(role_text) : Cell(), "the caller has no role name");
      caller_kind_ = "no-role";
      fact(s, "caller", "no role, because the platform names no role for the caller");
      refuse(s, RBAC_ENOROLE, "no-role");
      return s;
    }
    const std::string role = role_text;
    asked(s, "geps_role()", Cell(role), "");

    // An any-option question, and the analytics and built-in reads, use the row without option.
    const bool any = q_.entry == Entry::kAny;
    const char *opt = q_.permission_option();
    int board = platform::sysconHwBoardModel();
    if (board == kAnalyticsBoard) {
      asked(s, "sysconHwBoardModel()", board, "the analytics platform: only commands marked for it run");
      if (!analytics(s, cmd, any ? nullptr : opt)) return s;
    } else {
      asked(s, "sysconHwBoardModel()", board, "not the analytics platform (157)");
    }

    std::optional<Group> group = Groups::system().by_name(role);
    // The library holds the group id as an int.
    int gid = group ? static_cast<int>(static_cast<unsigned>(group->gid)) : -1;
    if (gid > RBAC_UDROLE_BASE || remote) {
      if (remote) {
        caller_kind_ = "remote-domain";
        fact(s, "caller",
             "remote-domain caller, because ROLE_ID begins with \"remotedomain\": the command's "
             "Remote_Domain_Execution decides");
      } else {
        caller_kind_ = "user-defined";
        fact(s, "caller",
             "user-defined role, because the group " + quote(role) + " has id " + std::to_string(gid) +
                 ", above 700: its column is udrole.Role" + std::to_string(gid - RBAC_UDROLE_BASE));
      }
      if (any)
        udrole_any(s, remote, gid, cmd);
      else
        udrole_single(s, remote, gid, cmd, opt);
      return s;
    }
    if (gid < 0) {
      caller_kind_ = "no-role";
      fact(s, "caller", "no role, because there is no group named " + quote(role));
      refuse(s, RBAC_ENOROLE, "no-group");
      return s;
    }
    caller_kind_ = "built-in";
    fact(s, "caller",
         "built-in role, because the group " + quote(role) + " has id " + std::to_string(gid) +
             ", from 0 to 700: its column is mof." + role);
    builtin(s, role, cmd, any ? nullptr : opt, any);
    return s;
  }

  // The analytics platform's test; false when it ends the step.
  bool analytics(ExplainedStep &s, const std::string &cmd, const char *opt) {
    std::string stmt =
        opt ? sql("SELECT Analytics_Mode_Available, ROWID FROM %s WHERE Command_Name='%q' AND Option='%q';",
                  "cli", cmd.c_str(), opt)
            : sql("SELECT Analytics_Mode_Available, ROWID FROM %s WHERE Command_Name='%q' AND Option='';",
                  "cli", cmd.c_str());
    std::vector<std::vector<Cell>> rows;
    std::string error;
    int rc = sdb_.query(stmt, &rows, &error);
    if (rc != SQLITE_OK) {
      fact(s, "note", "the analytics statement fails: " + error);
      s.printed.push_back("sqlite3_get_table error: " + std::to_string(rc) + " " + error);
      refuse(s, RBAC_EDB, "database-error");
      return false;
    }
    if (rows.empty()) {
      fact(s, "note", "no cli row for the command" + option_words(opt) + ": not in the database");
      refuse(s, RBAC_ENOENT, "no-row");
      return false;
    }
    row(s, "static", "cli", rowid_of(rows[0][1]), {{"Analytics_Mode_Available", rows[0][0]}},
        rows.size() > 1 ? "the first of " + std::to_string(rows.size()) + " rows decides" : "");
    if (!starts_with(rows[0][0], 'A')) {
      fact(s, "rule",
           "Analytics_Mode_Available does not begin with \"A\": not available on the analytics platform");
      refuse(s, RBAC_EDENIED, "analytics-refused");
      return false;
    }
    fact(s, "rule", "Analytics_Mode_Available begins with \"A\": available on the analytics platform");
    return true;
  }

  static std::string option_words(const char *opt) {
    return opt ? " with option " + quote(opt) : std::string(" without option");
  }

  // The built-in role's join of cli with mof.
  void builtin(ExplainedStep &s, const std::string &role, const std::string &cmd, const char *opt, bool any) {
    if (!plain_identifier(role)) {
      fact(s, "note",
           "the role name " + quote(role) +
               " cannot name a column (not only ASCII letters, digits and "
               "underscores): the statement is not run and the check fails");
      refuse(s, RBAC_EDB, "bad-role-name");
      return;
    }
    const char *r = role.c_str();
    std::string stmt =
        any   ? sql("SELECT "
                      "Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode,cli.ROWID,mof.ROWID,cli."
                      "Option FROM "
                      "%s,%s WHERE Command_Name='%q' AND  Class=MOF_Class AND Property=MOF_Property;",
                    r, "mof", "cli", cmd.c_str())
        : opt ? sql("SELECT "
                    "Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode,cli.ROWID,mof.ROWID,cli."
                    "Option FROM "
                    "%s,%s WHERE Command_Name='%q' AND Option='%q' AND Class=MOF_Class AND "
                    "Property=MOF_Property;",
                    r, "mof", "cli", cmd.c_str(), opt)
              : sql("SELECT "
                    "Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode,cli.ROWID,mof.ROWID,cli."
                    "Option FROM "
                    "%s,%s WHERE Command_Name='%q' AND Option='' AND Class=MOF_Class AND "
                    "Property=MOF_Property;",
                    r, "mof", "cli", cmd.c_str());
    std::vector<std::vector<Cell>> rows;
    std::string error;
    if (sdb_.query(stmt, &rows, &error) != SQLITE_OK) {
      bool no_column = error.find("no such column") != std::string::npos;
      fact(s, "note", "the statement that joins cli with mof." + role + " fails: " + error);
      refuse(s, RBAC_EDB, no_column ? "no-role-column" : "database-error");
      return;
    }
    const std::string column = "mof." + role;
    int result = any ? RBAC_EDENIED : RBAC_OK;
    int decider = -1;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      const auto &v = rows[i];
      int test = access_test(v[2], v[3], v[4]);
      row(s, "static", "cli", rowid_of(v[5]),
          {{"Command_Name", Cell(cmd)},
           {"Option", v[7]},
           {"MOF_Class", v[0]},
           {"MOF_Property", v[1]},
           {"Requested_Access_Mode", v[2]},
           {"RBAC_Privileged_Mode", v[4]}});
      row(s, "static", "mof", rowid_of(v[6]), {{"Class", v[0]}, {"Property", v[1]}, {role, v[3]}});
      if (any && result == RBAC_OK) {
        fact(s, "cell", "not compared: an earlier row granted with privilege");
        continue;
      }
      fact(
          s, "cell",
          cell_words(column, v[2], v[3]) + (test == RBAC_EDENIED ? "" : "; " + privilege_words(v[4], false)));
      result = test;
      decider = static_cast<int>(i);
    }
    if (rows.empty()) {
      missing_rows(s, cmd, opt, any, "mof");
      return;
    }
    if (rows.size() > 1)
      fact(s, "rule",
           any ? "any option: the first row that grants with privilege decides, else the last row: cli:" +
                     rowid_text(rows[static_cast<std::size_t>(decider)][5])
               : "the last row delivered decides: cli:" +
                     rowid_text(rows[static_cast<std::size_t>(decider)][5]));
    const auto &d = rows[static_cast<std::size_t>(decider)];
    if (result == RBAC_EDENIED) {
      refuse(s, RBAC_EDENIED, refusal_reason(d[2]));
      return;
    }
    grant(s, result == RBAC_OK, "cell-grants");
  }

  static std::string rowid_text(const Cell &c) { return c ? *c : std::string("?"); }

  // No joined row: either the command (and option) has no cli row, or its class and property have
  // no row in `table`.
  void missing_rows(ExplainedStep &s, const std::string &cmd, const char *opt, bool any, const char *table) {
    std::string stmt =
        any ? sql("SELECT ROWID, Option, MOF_Class, MOF_Property FROM cli WHERE Command_Name='%q';",
                  cmd.c_str())
            : sql("SELECT ROWID, Option, MOF_Class, MOF_Property FROM cli WHERE Command_Name='%q' AND "
                  "Option='%q';",
                  cmd.c_str(), opt ? opt : "");
    std::vector<std::vector<Cell>> rows;
    std::string error;
    sdb_.query(stmt, &rows, &error);
    if (rows.empty()) {
      fact(s, "note",
           "no cli row for " + quote(cmd) + (any ? std::string() : option_words(opt)) +
               ": not in the database");
      refuse(s, RBAC_ENOENT, "no-row");
      return;
    }
    for (const auto &v : rows)
      row(s, "static", "cli", rowid_of(v[0]), {{"Option", v[1]}, {"MOF_Class", v[2]}, {"MOF_Property", v[3]}},
          std::string("no ") + table + " row for this class and property");
    fact(s, "note",
         std::string("no ") + table + " row for the class and property of the command: unknown to the check");
    refuse(s, RBAC_ENOENT, "no-mof-row");
  }

  // ---- User-defined roles and remote-domain callers ------------------------------------------
  // The cli rows of the command: for a remote-domain caller Remote_Domain_Execution and
  // RBAC_Privileged_Mode, else MOF_Class, MOF_Property, Requested_Access_Mode and
  // RBAC_Privileged_Mode; then the ROWID.  False when the statement fails or finds nothing (the
  // step has then ended).
  bool udrole_rows(ExplainedStep &s, bool remote, const std::string &cmd, const char *opt, bool any,
                   std::vector<std::vector<Cell>> *rows) {
    const char *c = cmd.c_str();
    std::string stmt;
    if (remote)
      stmt = any   ? sql("SELECT Remote_Domain_Execution, RBAC_Privileged_Mode, ROWID, Option FROM %s WHERE "
                           "Command_Name='%q';",
                         "cli", c)
             : opt ? sql("SELECT Remote_Domain_Execution, RBAC_Privileged_Mode, ROWID, Option FROM %s WHERE "
                         "Command_Name='%q' AND Option='%q';",
                         "cli", c, opt)
                   : sql("SELECT Remote_Domain_Execution, RBAC_Privileged_Mode, ROWID, Option FROM %s WHERE "
                         "Command_Name='%q' AND Option='';",
                         "cli", c);
    else
      stmt = any   ? sql("SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode, ROWID, "
                           "Option FROM %s "
                           "WHERE Command_Name='%q';",
                         "cli", c)
             : opt ? sql("SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode, ROWID, "
                         "Option FROM "
                         "%s WHERE Command_Name='%q' AND Option='%q';",
                         "cli", c, opt)
                   : sql("SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode, ROWID, "
                         "Option FROM "
                         "%s WHERE Command_Name='%q' AND Option='';",
                         "cli", c);
    std::string error;
    if (sdb_.query(stmt, rows, &error) != SQLITE_OK) {
      fact(s, "note", "the cli statement fails: " + error);
      refuse(s, RBAC_EDB, "database-error");
      return false;
    }
    if (rows->empty()) {
      fact(s, "note",
           "no cli row for " + quote(cmd) + (any ? std::string() : option_words(opt)) +
               ": not in the database");
      refuse(s, RBAC_ENOENT, "no-row");
      return false;
    }
    return true;
  }

  void remote_row_fact(ExplainedStep &s, const std::vector<Cell> &v, const std::string &note) {
    row(s, "static", "cli", rowid_of(v[2]),
        {{"Option", v[3]}, {"Remote_Domain_Execution", v[0]}, {"RBAC_Privileged_Mode", v[1]}}, note);
    if (!starts_with(v[0], 'A'))
      fact(s, "rule", "Remote_Domain_Execution " + text_of(v[0]) + " does not begin with \"A\": refused");
    else
      fact(s, "rule",
           "Remote_Domain_Execution " + text_of(v[0]) + " begins with \"A\": allowed; " +
               privilege_words(v[1], true));
  }

  void remote_end(ExplainedStep &s, int result) {
    if (result == RBAC_EDENIED)
      refuse(s, RBAC_EDENIED, "remote-refused");
    else
      grant(s, result == RBAC_OK, "remote-allowed");
  }

  // Takes the dynamic database's locks as the library's readers do; false (step ended) when one
  // is not obtained.  On true, release_locks must follow.
  bool take_locks(ExplainedStep &s) {
    sec_handle_ = platform::secAcctDbLock(0);
    if (sec_handle_ < 0) {
      asked(s, "secAcctDbLock(0)", sec_handle_, "the security-account lock is not obtained");
      refuse(s, RBAC_ELOCK, "lock-not-obtained");
      return false;
    }
    asked(s, "secAcctDbLock(0)", sec_handle_, "the security-account lock is taken");
    lock_fd_ = rbac_db_lock(0);
    if (lock_fd_ < 0) {
      platform::secAcctDbUnlock(sec_handle_);
      fact(s, "note", "the shared database lock (rbac_db_lock) is not obtained");
      refuse(s, RBAC_ELOCK, "lock-not-obtained");
      return false;
    }
    fact(s, "note", "the shared database lock is taken; udrole is read under both locks");
    return true;
  }

  void release_locks() {
    rbac_db_unlock(lock_fd_);
    platform::secAcctDbUnlock(sec_handle_);
  }

  // The role's udrole cell for a class and property: 0 found (*cell set), 1 no row, -1 failed.
  int udrole_cell(ExplainedStep &s, int gid, const Cell &cls, const Cell &prop, Cell *cell) {
    long long column = static_cast<long long>(gid) - RBAC_UDROLE_BASE;
    std::string name = "Role" + std::to_string(column);
    std::string stmt = sql("SELECT Role%lld, ROWID from %s where Class='%q' and Property='%q';", column,
                           "udrole", cls ? cls->c_str() : "", prop ? prop->c_str() : "");
    std::vector<std::vector<Cell>> rows;
    std::string error;
    if (ddb_ == nullptr || ddb_->query(stmt, &rows, &error) != SQLITE_OK) {
      fact(s, "note", "the udrole statement fails: " + (ddb_ ? error : std::string("no dynamic database")));
      return -1;
    }
    if (rows.empty()) {
      fact(s, "note",
           "udrole has no row for class " + text_of(cls) + ", property " + text_of(prop) +
               ": every user-defined role is permitted it");
      return 1;
    }
    row(s, "dynamic", "udrole", rowid_of(rows[0][1]),
        {{"Class", cls}, {"Property", prop}, {name, rows[0][0]}},
        rows.size() > 1 ? "the first of " + std::to_string(rows.size()) + " rows counts" : "");
    *cell = rows[0][0];
    return 0;
  }

  // The user-defined test of one cli row (class, property, requested, privileged, rowid).
  int udrole_row(ExplainedStep &s, int gid, const std::vector<Cell> &v, const std::string &note,
                 std::string *reason) {
    row(s, "static", "cli", rowid_of(v[4]),
        {{"Option", v[5]},
         {"MOF_Class", v[0]},
         {"MOF_Property", v[1]},
         {"Requested_Access_Mode", v[2]},
         {"RBAC_Privileged_Mode", v[3]}},
        note);
    Cell cell;
    int found = udrole_cell(s, gid, v[0], v[1], &cell);
    if (found < 0) {
      *reason = ddb_ ? "no-role-column" : "database-error";
      return RBAC_EDB;
    }
    if (found == 1) {
      *reason = "udrole-no-row";
      return RBAC_OK;
    }
    int test = access_test(v[2], cell, v[3]);
    std::string column = "udrole.Role" + std::to_string(static_cast<long long>(gid) - RBAC_UDROLE_BASE);
    fact(s, "cell",
         cell_words(column, v[2], cell) + (test == RBAC_EDENIED ? "" : "; " + privilege_words(v[3], false)));
    *reason = test == RBAC_EDENIED ? refusal_reason(v[2]) : "cell-grants";
    return test;
  }

  void udrole_single(ExplainedStep &s, bool remote, int gid, const std::string &cmd, const char *opt) {
    std::vector<std::vector<Cell>> rows;
    if (!udrole_rows(s, remote, cmd, opt, false, &rows)) return;
    std::string note = rows.size() > 1 ? "the first of " + std::to_string(rows.size()) + " rows counts" : "";
    if (remote) {
      remote_row_fact(s, rows[0], note);
      remote_end(s, remote_test(rows[0][0], rows[0][1]));
      return;
    }
    if (!take_locks(s)) return;
    std::string reason;
    int result = udrole_row(s, gid, rows[0], note, &reason);
    release_locks();
    end_udrole(s, result, reason);
  }

  void udrole_any(ExplainedStep &s, bool remote, int gid, const std::string &cmd) {
    std::vector<std::vector<Cell>> rows;
    if (!udrole_rows(s, remote, cmd, nullptr, true, &rows)) return;
    int result = RBAC_EDENIED;
    if (remote) {
      std::size_t i = 0;
      for (; i < rows.size(); ++i) {
        remote_row_fact(s, rows[i], "");
        result = remote_test(rows[i][0], rows[i][1]);
        if (result == RBAC_OK) break;
      }
      fact(s, "rule",
           "any option: the first row that allows with privilege decides, else the last row: cli:" +
               rowid_text(rows[std::min(i, rows.size() - 1)][2]));
      remote_end(s, result);
      return;
    }
    if (!take_locks(s)) return;
    std::string reason;
    std::size_t i = 0;
    for (; i < rows.size(); ++i) {
      result = udrole_row(s, gid, rows[i], "", &reason);
      if (result == RBAC_OK || result == kGrantNoElevate) break;
    }
    release_locks();
    fact(
        s, "rule",
        "any option: the first row that grants (with or without privilege) decides, else the last row: cli:" +
            rowid_text(rows[std::min(i, rows.size() - 1)][4]));
    end_udrole(s, result, reason);
  }

  void end_udrole(ExplainedStep &s, int result, const std::string &reason) {
    if (result == RBAC_OK || result == kGrantNoElevate)
      grant(s, result == RBAC_OK, reason);
    else
      refuse(s, result, reason);
  }

  // ---- Context -----------------------------------------------------------------------------
  // One attribute of the command's row as the lookups read it: the row of the lower-cased base
  // name and the option (the empty option without one), the last row delivered deciding.
  // Returns the value's code, or RBAC_EDB when the statement fails.
  template <std::size_t N>
  int attribute(ExplainedStep &s, const char *column, const char *const (&names)[N], const std::string &cmd,
                const char *opt, Cell *value) {
    const std::string base = base_name(lower(cmd));
    std::string stmt = sql("SELECT %s, ROWID FROM %s WHERE Command_Name='%q' AND Option='%q';", column, "cli",
                           base.c_str(), opt ? opt : "");
    std::vector<std::vector<Cell>> rows;
    std::string error;
    if (sdb_.query(stmt, &rows, &error) != SQLITE_OK) {
      fact(s, "note", std::string("the ") + column + " lookup fails: " + error);
      return RBAC_EDB;
    }
    *value = std::nullopt;
    if (rows.empty()) {
      fact(s, "rule",
           std::string("no cli row for ") + quote(base) + option_words(opt) + ": " + column +
               " reads as N/A (0)");
      return 0;
    }
    for (std::size_t i = 0; i < rows.size(); ++i)
      row(s, "static", "cli", rowid_of(rows[i][1]), {{column, rows[i][0]}},
          rows.size() > 1 && i + 1 == rows.size() ? "the last row delivered decides" : "");
    *value = rows.back()[0];
    int code = decode(*value, names);
    if (code == 0 && !is_empty(*value) && *value != names[0])
      fact(s, "rule",
           std::string(column) + " " + text_of(*value) +
               " is none of the rule names (they are compared exactly): read as N/A (0)");
    else
      fact(s, "rule",
           std::string(column) + " " + text_of(*value) + " is rule " + names[code] + " (" +
               std::to_string(code) + ")");
    return code;
  }

  // "<cmd> [with option <opt> ]<message>", as the handlers print a refusal that names the command.
  static std::string refusal_line(const std::string &cmd, const char *opt, const char *message) {
    return cmd + " " + (opt ? "with option " + std::string(opt) + " " : std::string()) + message;
  }

  ExplainedStep context() {
    ExplainedStep s{StepKind::kContext, "rbac_context_type_handler", {}, 0, {}, Verdict::kYes, "", false};
    const char *role_id = secure_getenv("ROLE_ID");
    if (role_id != nullptr && std::strncmp(role_id, "remotedomain", 12) == 0) {
      env(s, "ROLE_ID", role_id, "a remote-domain caller: no context rule applies");
      context_result(s, RBAC_OK, "remote-domain");
      return s;
    }
    // The handlers get (and print) the lower-cased name with its path.
    const std::string cmd = lower(q_.command);
    const char *opt = q_.context_option();
    int vf = platform::scf_get_vf();
    if (vf != 0) {
      asked(s, "scf_get_vf()", vf, "virtual fabrics are enabled: rbac_vf_type_handler decides");
      vf_handler(s, cmd, opt);
    } else {
      asked(s, "scf_get_vf()", vf, "virtual fabrics are off: rbac_ad_type_handler decides");
      ad_handler(s, cmd, opt);
    }
    if (s.result != RBAC_OK)
      fact(s, "event", "the audit event 0x5600FD is raised, naming " + quote(q_.command));
    return s;
  }

  void vf_handler(ExplainedStep &s, const std::string &cmd, const char *opt) {
    Cell value;
    int code = attribute(s, "CONTEXT_Type", names::kContextRules, cmd, opt, &value);
    if (code < 0) {
      context_result(s, code, "lookup-failed", ("Error finding VF type: " + std::to_string(code)).c_str());
      return;
    }
    const char *text = std::getenv("CURRENT_VF");
    long parsed = text ? std::strtol(text, nullptr, 10) : 0;
    if (parsed > INT_MAX) parsed = INT_MAX;
    if (parsed < INT_MIN) parsed = INT_MIN;
    int current = static_cast<int>(parsed);
    if (text == nullptr || current < 0) {
      env(s, "CURRENT_VF", text,
          text ? "negative: the caller's context is unknown" : "the caller's context is unknown");
      s.printed.push_back("Context unavailable");
      context_result(s, RBAC_EDENIED, "context-unavailable", "Environment information is not available");
      return;
    }
    if (current == kChassisVf) {
      env(s, "CURRENT_VF", text, "the caller works in chassis context (255)");
      switch (code) {
        case kCtxVf:
          fact(s, "rule", "VF_CONTEXT in chassis context: the command runs only inside a virtual fabric");
          context_result(s, RBAC_EDENIED, "context-refused",
                         refusal_line(cmd, opt, "should be executed in only VF context").c_str());
          return;
        case kCtxDisallowed:
          fact(s, "rule", "DISALLOWED: the command does not run on a switch with virtual fabrics");
          context_result(s, RBAC_EDENIED, "context-refused", "Not allowed to execute in VF environment");
          return;
        case kCtxChassis:
        case kCtxBoth:
        case kCtxDeprecated:
          fact(s, "rule", std::string(names::kContextRules[code]) + " may run in chassis context");
          context_result(s, RBAC_OK, "context-allows");
          return;
        default:
          fact(s, "rule", "N/A: no context rule is known for the command");
          context_result(s, RBAC_EDENIED, "context-refused", "Context is not known");
          return;
      }
    }
    env(s, "CURRENT_VF", text, "the caller works in virtual fabric " + std::to_string(current));
    int instance = platform::getMySwitch();
    asked(s, "getMySwitch()", instance, "this process's switch instance");
    int fid = platform::scf_get_fid(instance);
    if (fid < 1 || fid > 128) {
      asked(s, "scf_get_fid(" + std::to_string(instance) + ")", fid, "not a live fabric id (1 to 128)");
      context_result(s, RBAC_EDENIED, "fabric-deleted", (std::to_string(fid) + " VF ID is deleted").c_str());
      return;
    }
    if (fid != current) {
      asked(s, "scf_get_fid(" + std::to_string(instance) + ")", fid,
            "not the caller's fabric " + std::to_string(current));
      context_result(s, RBAC_EDENIED, "fabric-changed", "VF ID of switch instance is changed, Please logout");
      return;
    }
    asked(s, "scf_get_fid(" + std::to_string(instance) + ")", fid, "the caller's fabric");
    switch (code) {
      case kCtxVf:
        fact(s, "rule",
             "VF_CONTEXT inside the caller's fabric: the logical-switch rule decides "
             "(rbac_switch_type_handler)");
        switch_handler(s, cmd, opt);
        return;
      case kCtxDisallowed:
        fact(s, "rule", "DISALLOWED: the command does not run on a switch with virtual fabrics");
        context_result(s, RBAC_EDENIED, "context-refused", "Not allowed to execute in VF environment");
        return;
      case kCtxChassis:
      case kCtxBoth:
      case kCtxDeprecated:
        fact(s, "rule", std::string(names::kContextRules[code]) + " may run inside a virtual fabric");
        context_result(s, RBAC_OK, "context-allows");
        return;
      default:
        fact(s, "rule", "N/A: no context rule is known for the command");
        context_result(s, RBAC_EDENIED, "context-refused", "Context is not known");
        return;
    }
  }

  void switch_handler(ExplainedStep &s, const std::string &cmd, const char *opt) {
    Cell value;
    int code = attribute(s, "VF_Type", names::kSwitchRules, cmd, opt, &value);
    if (code < 0) {
      context_result(s, code, "lookup-failed", ("Error finding VF type: " + std::to_string(code)).c_str());
      return;
    }
    switch (code) {
      case kSwBase: {
        int base = platform::ls_mgr_get_bs();
        asked(s, "ls_mgr_get_bs()", base, "the base switch's instance");
        int mine = platform::getMySwitch();
        if (base == mine) {
          asked(s, "getMySwitch()", mine, "this is the base switch");
          context_result(s, RBAC_OK, "context-allows");
        } else {
          asked(s, "getMySwitch()", mine, "not the base switch");
          context_result(s, RBAC_EDENIED, "switch-refused",
                         refusal_line(cmd, opt, "should be executed only in base switch").c_str());
        }
        return;
      }
      case kSwDefault: {
        int mine = platform::getMySwitch();
        if (mine == 0) {
          asked(s, "getMySwitch()", mine, "the default switch");
          context_result(s, RBAC_OK, "context-allows");
        } else {
          asked(s, "getMySwitch()", mine, "not the default switch (0)");
          context_result(s, RBAC_EDENIED, "switch-refused",
                         refusal_line(cmd, opt, "should be executed only in default switch").c_str());
        }
        return;
      }
      default:
        fact(s, "rule", std::string(names::kSwitchRules[code]) + ": no logical-switch restriction");
        context_result(s, RBAC_OK, "context-allows");
        return;
    }
  }

  void ad_refused(ExplainedStep &s, const char *message) {
    context_result(s, RBAC_EDENIED, "ad-refused", message);
  }

  void ad_handler(ExplainedStep &s, const std::string &cmd, const char *opt) {
    Cell value;
    int code = attribute(s, "AD_Type", names::kAdRules, cmd, opt, &value);
    if (code < 0) {
      context_result(s, code, "lookup-failed", ("Error finding AD type: " + std::to_string(code)).c_str());
      return;
    }
    int reported = platform::geps_ad_code();
    int ad = static_cast<unsigned>(reported) > 255u ? 0 : reported;
    asked(
        s, "geps_ad_code()", reported,
        ad == reported ? "the caller's admin domain is AD" + std::to_string(ad) : "above 255: counts as AD0");
    int active = platform::adIsActivated(static_cast<uint8_t>(ad), 3);
    if (active == 0) {
      asked(s, "adIsActivated(" + std::to_string(ad) + ", 3)", active, "the admin domain is not active");
      int created = platform::adIsCreated(ad, 2);
      asked(s, "adIsCreated(" + std::to_string(ad) + ", 2)", created,
            created == 1 ? "it still exists" : "it no longer exists");
      context_result(s, RBAC_EDENIED, "ad-inactive",
                     created == 1 ? "Current AD has been deactivated. Please Logout."
                                  : "Current AD has been deleted. Please Logout.");
      return;
    }
    asked(s, "adIsActivated(" + std::to_string(ad) + ", 3)", active, "the admin domain is active");
    switch (code) {
      case kAdSwitchMember:
      case kAdSpecial: {
        int instance = 0, access = -1;
        std::string node;
        bool member = platform::switch_is_member(&instance, &node, &access);
        asked(s, "getMySwitch()", instance, "this process's switch instance");
        if (node.empty()) {
          fact(s, "note", "the platform has no record of switch instance " + std::to_string(instance));
        } else {
          asked(s, "fgetNodeName(instance " + std::to_string(instance) + ")", Cell(node),
                "the switch's node name", false);
          asked(s, "ad_get_switch_access_ng(" + node + ")", access,
                member ? "the local switch is part of the admin domain" : "not a member (4 would be)");
        }
        fact(s, "rule",
             std::string(names::kAdRules[code]) + ": only if the local switch is part of the current AD");
        if (member)
          context_result(s, RBAC_OK, "context-allows");
        else
          ad_refused(s, "Operation allowed only if the local switch is part of the current AD");
        return;
      }
      case kAdPortMember:
      case kAdAllowed:
        fact(s, "rule", std::string(names::kAdRules[code]) + ": may run in every active admin domain");
        context_result(s, RBAC_OK, "context-allows");
        return;
      case kAdDisallowed: {
        int disallowed = platform::ad_is_disallowed();
        asked(s, "ad_is_disallowed()", disallowed,
              disallowed == 0 ? "the admin domain allows such operations" : "the admin domain refuses them");
        fact(s, "rule", "Disallowed: not in a domain that refuses such operations");
        if (disallowed == 0)
          context_result(s, RBAC_OK, "context-allows");
        else
          ad_refused(s, "Operation not allowed in AD1-AD254 context");
        return;
      }
      case kAdPhysFabricOnly: {
        int again = platform::geps_ad_code();
        asked(s, "geps_ad_code()", again, "asked again: PhysFabricOnly needs exactly 255");
        fact(s, "rule", "PhysFabricOnly: only in AD255");
        if (again == kAd255)
          context_result(s, RBAC_OK, "context-allows");
        else
          ad_refused(s, "Operation allowed only in AD255 context");
        return;
      }
      case kAd0Disallowed: {
        fact(s, "rule", "AD0Disallowed: in AD255, or anywhere while no admin domains are configured");
        if (ad == kAd255) {
          context_result(s, RBAC_OK, "context-allows");
          return;
        }
        int feature = platform::adFeatureActive();
        asked(s, "adFeatureActive()", feature,
              feature == 0 ? "no admin domains are configured" : "admin domains are configured");
        if (feature == 0)
          context_result(s, RBAC_OK, "context-allows");
        else
          ad_refused(s, "Operation allowed only in AD255 context or AD0 context (if no ADs are configured)");
        return;
      }
      case kAd0Only: {
        fact(s, "rule", "AD0Only: only in AD0 while no admin domains are configured");
        if (ad != 0) {
          ad_refused(s, "Operation allowed only in AD0 context and if no ADs are configured");
          return;
        }
        int feature = platform::adFeatureActive();
        asked(s, "adFeatureActive()", feature,
              feature == 0 ? "no admin domains are configured" : "admin domains are configured");
        if (feature == 0)
          context_result(s, RBAC_OK, "context-allows");
        else
          ad_refused(s, "Operation allowed only in AD0 context and if no ADs are configured");
        return;
      }
      default:
        fact(s, "rule", "N/A: no admin-domain rule is known for the command");
        ad_refused(s, "Unknown AD context");
        return;
    }
  }

  // ---- Access gateway ----------------------------------------------------------------------
  ExplainedStep access_gateway() {
    ExplainedStep s{StepKind::kAccessGateway, "rbac_ag_handler", {}, 0, {}, Verdict::kYes, "", false};
    int instance = platform::getMySwitch();
    asked(s, "getMySwitch()", instance, "this process's switch instance");
    char path[kPathMax];
    int n = std::snprintf(path, sizeof path, "%s.%d", paths::kAgMarker, instance);
    bool marker = n >= 0 && static_cast<std::size_t>(n) < sizeof path && access(path, F_OK) == 0;
    if (!marker) {
      fact(s, "file", std::string(path) + " does not exist: the instance is not in access-gateway mode");
      s.result = 1;
      s.reason = "no-ag-marker";
      return s;
    }
    fact(s, "file", std::string(path) + " exists: the instance is in access-gateway mode");
    Cell value;
    const std::string base = base_name(lower(q_.command));
    const char *opt = q_.context_option();
    std::string stmt = sql("SELECT AG_Available, ROWID FROM %s WHERE Command_Name='%q' AND Option='%q';",
                           "cli", base.c_str(), opt ? opt : "");
    std::vector<std::vector<Cell>> rows;
    std::string error;
    bool available = false;
    if (sdb_.query(stmt, &rows, &error) != SQLITE_OK) {
      fact(s, "note", "the AG_Available lookup fails (" + error + "): counts as not available");
    } else if (rows.empty()) {
      fact(s, "rule",
           "no cli row for " + quote(base) + option_words(opt) + ": not available in access-gateway mode");
    } else {
      for (std::size_t i = 0; i < rows.size(); ++i)
        row(s, "static", "cli", rowid_of(rows[i][1]), {{"AG_Available", rows[i][0]}},
            rows.size() > 1 && i + 1 == rows.size() ? "the last row delivered decides" : "");
      available = starts_with(rows.back()[0], 'Y');
      fact(s, "rule",
           "AG_Available " + text_of(rows.back()[0]) +
               (available ? " begins with \"Y\": available in access-gateway mode"
                          : " does not begin with \"Y\": not available in access-gateway mode"));
    }
    if (available) {
      s.result = 1;
      s.reason = "ag-available";
      return s;
    }
    s.printed.push_back("Error: This command is not supported in AG mode");
    s.result = 0;
    s.verdict = Verdict::kNo;
    s.reason = "ag-refused";
    return s;
  }

  const Question &q_;
  const Database &sdb_;
  const Database *ddb_;
  std::string caller_kind_;
  int sec_handle_ = -1, lock_fd_ = -1;
};

bool elevation_line(const std::string &line) { return line.rfind("ERROR: UID change error:", 0) == 0; }

std::string joined(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &l : lines) out += (out.empty() ? "" : " | ") + quote(l);
  return out.empty() ? "nothing" : out;
}

}  // namespace

Explanation explain(const Question &question, const Database &static_db, const Database *dynamic_db) {
  return Explainer(question, static_db, dynamic_db).run();
}

std::vector<std::string> disagreements(const Explanation &e, const LibraryAnswer &a) {
  std::vector<std::string> out;
  std::size_t n = std::max(e.steps.size(), a.steps.size());
  for (std::size_t i = 0; i < n; ++i) {
    if (i >= e.steps.size()) {
      out.push_back("the library also asked " + a.steps[i].call);
      continue;
    }
    if (i >= a.steps.size()) {
      out.push_back("the library did not ask " + e.steps[i].call);
      continue;
    }
    const ExplainedStep &x = e.steps[i];
    const StepAnswer &y = a.steps[i];
    if (x.result != y.result)
      out.push_back(y.call + ": the library answered " + step_result_text(y.kind, y.result) +
                    ", the explanation " + step_result_text(x.kind, x.result));
    std::vector<std::string> printed;
    for (const std::string &line : y.printed)
      if (!elevation_line(line)) printed.push_back(line);
    if (printed != x.printed)
      out.push_back(y.call + ": the library printed " + joined(printed) + ", the explanation expects " +
                    joined(x.printed));
  }
  return out;
}

}  // namespace rbac_tool

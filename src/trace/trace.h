// What every subsystem shares about its decisions: the value a decision returns, the stable names
// of its reasons and their meaning, and the trace — a per-thread sink that, when set, receives one
// record per step the library takes.  Nothing here is exported; the sink is set only by the tool
// that embeds the library and by tests.
//
// With no sink set each step costs one test of a global count: every record is built only behind
// that test, so a decision that is not traced does exactly what it did without the trace.  Texts
// in a record are borrowed for the length of the call to the sink, which copies what it keeps
// (each record names its texts with texts(), a row its fields with fields()).
//
// The trace names what the library touched by enums — platform calls, environment variables,
// tables and columns — and their names come from the tables here, the only place they are written.
// Where a step rests on a rule of the library (a fabric id that must be live, an admin-domain code
// that counts as AD0, which of several rows decides), the library reports the rule's outcome as a
// step of its own: a reader of the trace never decides anything.
#ifndef RBAC_TRACE_TRACE_H
#define RBAC_TRACE_TRACE_H

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <variant>

#include "db/database.h"

namespace trace {

// ---- Decisions ---------------------------------------------------------------------------------

// Why a decision came out as it did; one stable name and one meaning each (kReasons).
enum class Reason : uint8_t {
  kNone,
  // The permission of a command.
  kServiceExecution,
  kCellGrants,
  kUdroleNoRow,
  kRemoteAllowed,
  kNoRole,
  kNoGroup,
  kNoRow,
  kNoMofRow,
  kRequestedNone,
  kCellRefuses,
  kRemoteRefused,
  kAnalyticsRefused,
  kLockNotObtained,
  kNoRoleColumn,
  kBadRoleName,
  kDatabaseError,
  kNoConnection,
  kBadArgument,
  // The context of a command.
  kRemoteDomain,
  kContextAllows,
  kContextUnavailable,
  kContextRefused,
  kFabricDeleted,
  kFabricChanged,
  kSwitchRefused,
  kAdInactive,
  kAdRefused,
  kLookupFailed,
  // The access-gateway mode.
  kNoAgMarker,
  kAgAvailable,
  kAgRefused,
  kCount
};

// A reason's stable name, shown by `rbac explain` and matched by its users' scripts (never rename
// one), and what it means, in the words the tool prints.
struct ReasonInfo {
  Reason reason;
  const char *name;
  const char *meaning;
};
inline constexpr ReasonInfo kReasons[] = {
    {Reason::kNone, "none", "no reason was given"},
    {Reason::kServiceExecution, "service-execution", "SVCEXEC_FLAG is \"1\": granted, nothing looked up"},
    {Reason::kCellGrants, "cell-grants", "the role's cell contains the requested access"},
    {Reason::kUdroleNoRow, "udrole-no-row",
     "a user-defined role, and udrole has no row for the class and property"},
    {Reason::kRemoteAllowed, "remote-allowed", "a remote-domain caller, and Remote_Domain_Execution allows"},
    {Reason::kNoRole, "no-role", "the platform names no role"},
    {Reason::kNoGroup, "no-group", "no group has the role's name"},
    {Reason::kNoRow, "no-row", "the command (and option) has no cli row"},
    {Reason::kNoMofRow, "no-mof-row", "its cli rows have no mof row for their class and property"},
    {Reason::kRequestedNone, "requested-none", "Requested_Access_Mode empty or \"N...\": no role may run it"},
    {Reason::kCellRefuses, "cell-refuses", "the role's cell lacks the requested access"},
    {Reason::kRemoteRefused, "remote-refused", "Remote_Domain_Execution does not allow"},
    {Reason::kAnalyticsRefused, "analytics-refused",
     "the analytics platform, and the command is not marked for it"},
    {Reason::kLockNotObtained, "lock-not-obtained",
     "the security-account lock or the database lock was not obtained"},
    {Reason::kNoRoleColumn, "no-role-column", "the role has no column in mof or udrole"},
    {Reason::kBadRoleName, "bad-role-name", "the role name cannot name a column"},
    {Reason::kDatabaseError, "database-error", "a statement failed"},
    {Reason::kNoConnection, "no-connection", "no connection record, connection or memory"},
    {Reason::kBadArgument, "bad-argument", "a missing or malformed argument"},
    {Reason::kRemoteDomain, "remote-domain", "a remote-domain caller: no context rule applies"},
    {Reason::kContextAllows, "context-allows", "the rule lets the command run here"},
    {Reason::kContextUnavailable, "context-unavailable", "CURRENT_VF unset or negative"},
    {Reason::kContextRefused, "context-refused", "the execution-context rule refuses"},
    {Reason::kFabricDeleted, "fabric-deleted", "the switch instance's fabric id is not a live one"},
    {Reason::kFabricChanged, "fabric-changed", "the switch instance's fabric is not the caller's"},
    {Reason::kSwitchRefused, "switch-refused", "base switch or default switch only"},
    {Reason::kAdInactive, "ad-inactive", "the admin domain is deactivated or deleted"},
    {Reason::kAdRefused, "ad-refused", "the admin-domain rule refuses"},
    {Reason::kLookupFailed, "lookup-failed", "the rule could not be read"},
    {Reason::kNoAgMarker, "no-ag-marker", "the instance is not in access-gateway mode"},
    {Reason::kAgAvailable, "ag-available", "AG_Available begins with \"Y\""},
    {Reason::kAgRefused, "ag-refused", "not available in access-gateway mode"},
};

// "cell-grants", "no-row", ...; "none" for kNone.
const char *reason_name(Reason reason);
// The reason's meaning as kReasons gives it.
const char *reason_meaning(Reason reason);

// A decision: the result the caller will see, whether the process is to be raised to user id 0,
// and why.  Decisions are made first; printing, events and the elevation follow in one place.
struct Decision {
  int code;
  bool elevate;
  Reason reason;
};

// ---- What the library touches, by name ---------------------------------------------------------

// The platform calls the library reports (src/platform/platform.h), and its own two lock calls.
enum class Call : uint8_t {
  kGepsRole,
  kGetRoleFromGId,
  kSysconHwBoardModel,
  kScfGetVf,
  kGetMySwitch,
  kLsMgrGetBs,
  kScfGetFid,
  kGepsAdCode,
  kAdIsActivated,
  kAdIsCreated,
  kAdFeatureActive,
  kAdIsDisallowed,
  kFcswInstances,  // the instance has no record in kestos_fcsw_instances (the answer is 0)
  kFgetNodeName,
  kAdGetSwitchAccessNg,
  kIpcExit,
  kKestosExit,
  kSecAcctDbLock,
  kSecAcctDbUnlock,
  kRbacDbLock,
  kRbacDbUnlock,
  kZorvSetuid,  // reported as an ElevationStep
  kCount
};
// How a call's answer is to be read: a number, a text (null: none), or a world wide name in its
// printed form.
enum class Answer : uint8_t { kNumber, kText, kWwn };
// Which answers of a call mean `meaning` (the others mean `otherwise`), where the answer alone says
// something; kNone: the answer is told by the rule outcome that follows, or not at all.
enum class Reading : uint8_t { kNone, kAlways, kNonZero, kOne, kZero, kEmptyText };
struct CallInfo {
  Call call;
  const char *name;
  Answer answer;
  Reading reading = Reading::kNone;
  const char *meaning = "";
  const char *otherwise = "";
};
inline constexpr CallInfo kCalls[] = {
    {Call::kGepsRole, "geps_role", Answer::kText, Reading::kEmptyText, "the caller has no role name"},
    {Call::kGetRoleFromGId, "getRoleFromGId", Answer::kText},
    {Call::kSysconHwBoardModel, "sysconHwBoardModel", Answer::kNumber},
    {Call::kScfGetVf, "scf_get_vf", Answer::kNumber, Reading::kNonZero,
     "virtual fabrics are enabled: rbac_vf_type_handler decides",
     "virtual fabrics are off: rbac_ad_type_handler decides"},
    {Call::kGetMySwitch, "getMySwitch", Answer::kNumber, Reading::kAlways, "this process's switch instance"},
    {Call::kLsMgrGetBs, "ls_mgr_get_bs", Answer::kNumber, Reading::kAlways, "the base switch's instance"},
    {Call::kScfGetFid, "scf_get_fid", Answer::kNumber},
    {Call::kGepsAdCode, "geps_ad_code", Answer::kNumber},
    {Call::kAdIsActivated, "adIsActivated", Answer::kNumber, Reading::kNonZero, "the admin domain is active",
     "the admin domain is not active"},
    {Call::kAdIsCreated, "adIsCreated", Answer::kNumber, Reading::kOne, "it still exists",
     "it no longer exists"},
    {Call::kAdFeatureActive, "adFeatureActive", Answer::kNumber, Reading::kZero,
     "no admin domains are configured", "admin domains are configured"},
    {Call::kAdIsDisallowed, "ad_is_disallowed", Answer::kNumber, Reading::kZero,
     "the admin domain allows such operations", "the admin domain refuses them"},
    {Call::kFcswInstances, "kestos_fcsw_instances", Answer::kNumber},
    {Call::kFgetNodeName, "fgetNodeName", Answer::kWwn, Reading::kAlways, "the switch's node name"},
    {Call::kAdGetSwitchAccessNg, "ad_get_switch_access_ng", Answer::kNumber},
    {Call::kIpcExit, "ipcExit", Answer::kNumber},
    {Call::kKestosExit, "kestos_exit", Answer::kNumber},
    {Call::kSecAcctDbLock, "secAcctDbLock", Answer::kNumber},
    {Call::kSecAcctDbUnlock, "secAcctDbUnlock", Answer::kNumber},
    {Call::kRbacDbLock, "rbac_db_lock", Answer::kNumber},
    {Call::kRbacDbUnlock, "rbac_db_unlock", Answer::kNumber},
    {Call::kZorvSetuid, "zorv_setuid", Answer::kNumber},
};
constexpr const CallInfo &call_info(Call call) { return kCalls[static_cast<std::size_t>(call)]; }
constexpr const char *call_name(Call call) { return call_info(call).name; }
// What a call's answer (`answer`, or `text` for a text answer) means by the call's Reading; ""
// where the answer alone says nothing.
const char *answer_meaning(Call call, long long answer, const char *text);

// The environment variables the library reads.
enum class Env : uint8_t { kSvcexecFlag, kRoleId, kCurrentVf, kChassisRoleId, kCount };
inline constexpr const char *kEnvNames[] = {"SVCEXEC_FLAG", "ROLE_ID", "CURRENT_VF", "CHASSIS_ROLEID"};
constexpr const char *env_name(Env env) { return kEnvNames[static_cast<std::size_t>(env)]; }

// The databases' tables.
enum class Table : uint8_t { kCli, kMof, kSnmp, kUdrole, kCount };
inline constexpr const char *kTableNames[] = {"cli", "mof", "snmp", "udrole"};
constexpr const char *table_name(Table table) { return kTableNames[static_cast<std::size_t>(table)]; }

// The columns the library reads (and the tool checks).  A role's own column (mof's column of a built-in role,
// udrole's "Role<n>") is one kind, kRole, with its name beside it; kOther is a column of no fixed name that a
// caller named.
enum class Column : uint8_t {
  kCommandName,
  kOption,
  kMofClass,
  kMofProperty,
  kRequestedAccessMode,
  kPrivilegedMode,
  kRemoteDomainExecution,
  kAnalyticsModeAvailable,
  kAgAvailable,
  kVfType,
  kContextType,
  kAdType,
  kAdWriteType,
  kFunctionalArea,
  kClass,
  kProperty,
  kFamily,
  kNominator,
  kClassName,
  kClassId,
  kHelp,
  kHidden,
  kRestAvailable,
  kStandbyAvailable,
  kPlatformType,
  kVersion,
  kRoot,  // mof's column of the built-in role root, which the class listing reads by name
  kRole,
  kOther,
  kCount
};
inline constexpr const char *kColumnNames[] = {
    "Command_Name",
    "Option",
    "MOF_Class",
    "MOF_Property",
    "Requested_Access_Mode",
    "RBAC_Privileged_Mode",
    "Remote_Domain_Execution",
    "Analytics_Mode_Available",
    "AG_Available",
    "VF_Type",
    "CONTEXT_Type",
    "AD_Type",
    "ADWrite_Type",
    "Functional_Area",
    "Class",
    "Property",
    "Family",
    "Nominator",
    "Class_Name",
    "Class_ID",
    "Help",
    "Hidden",
    "REST_Available",
    "Standby_Available",
    "Platform_Type",
    "Version",
    "Root",
    "",
    "",
};
// The column of a fixed name; kOther for any other name (a role's column is named by the caller).
Column column_of(const char *name);

// One column of a row and its value (null: NULL).  `name` names a kRole or kOther column.
struct Field {
  Column column;
  const char *value;
  const char *name = nullptr;
  // The column's name: the fixed one, or `name`.
  const char *column_name() const;
};

// "static", "dynamic".
const char *database_name(db::Database database);

enum class Caller : uint8_t { kNone, kServiceExecution, kRemoteDomain, kUserDefined, kBuiltIn, kNoRole };
// "service-execution", "remote-domain", "user-defined", "built-in", "no-role"; "" for kNone.
const char *caller_name(Caller caller);

enum class Elevation : uint8_t {
  kPerformed,       // zorv_setuid(0) was called
  kRealUid99,       // not raised: the real user id is 99
  kEffectiveUid99,  // not raised: the effective user id is 99
  kReported,        // not raised: the embedded copy reads other databases than the fixed ones
};

// Which rows of a command's rows decide the permission, where several may be read.
enum class Aggregation : uint8_t {
  kLastRow,                  // one option, a built-in role: the last row delivered decides
  kFirstPrivilegedGrant,     // any option, a built-in role: the first row that grants with privilege
  kFirstGrant,               // any option, a user-defined role: the first row that grants at all
  kFirstPrivilegedAllowance  // any option, a remote-domain caller: the first that allows with privilege
};
// What each rule means, in the words the tool prints before the deciding row.
inline constexpr const char *kAggregationMeanings[] = {
    "the last row delivered decides",
    "any option: the first row that grants with privilege decides, else the last row",
    "any option: the first row that grants (with or without privilege) decides, else the last row",
    "any option: the first row that allows with privilege decides, else the last row",
};
constexpr const char *aggregation_meaning(Aggregation rule) {
  return kAggregationMeanings[static_cast<std::size_t>(rule)];
}

// ---- Steps -------------------------------------------------------------------------------------
// One record per kind of step.  texts() names the texts a record borrows.

// An exported function was entered: its name, the command (or family, or class) and option.
struct EntryStep {
  const char *function;
  const char *text;
  const char *option;
  auto texts() { return std::tie(function, text, option); }
};
// An exported function returns.
struct ResultStep {
  const char *function;
  int code;
  Reason reason;
  auto texts() { return std::tie(function); }
};
// The command name as looked up, and the option (null: none).
struct CommandStep {
  const char *looked_up;
  const char *option;
  auto texts() { return std::tie(looked_up, option); }
};
// A variable read: its value (null: unset or not trusted) and the test on it.
// How the library read CURRENT_VF as a number (base 10, as strtol reads it): unset, negative,
// chassis context, or virtual fabric `number`; kNotRead for the other variables.
enum class VfReading : uint8_t { kNotRead, kUnset, kNegative, kChassis, kFabric };
struct EnvStep {
  Env variable;
  const char *value;
  bool held;
  VfReading reading = VfReading::kNotRead;
  long long number = 0;  // CURRENT_VF as read
  auto texts() { return std::tie(value); }
};
// A platform call, its integer arguments and its answer (a number, or `text` when the call's
// Answer is not kNumber).
struct PlatformStep {
  Call call;
  int args[2];
  int nargs;
  long long answer;
  const char *text;
  auto texts() { return std::tie(text); }
};
// The kind of caller and why: the role, its group id, and its column ("mof.<role>" or
// "udrole.Role<n>"; null: none).
struct CallerStep {
  Caller caller;
  const char *role;
  long long gid;
  const char *column;
  auto texts() { return std::tie(role, column); }
};
// A row read: its table, its ROWID when the statement read one, and the values compared.
struct RowStep {
  db::Database database;
  Table table;
  long long rowid;
  bool has_rowid;
  const Field *values;
  int nvalues;
  auto texts() { return std::tie(); }
};
// A statement found no row: the key it looked for.
struct NoRowsStep {
  db::Database database;
  Table table;
  const Field *values;
  int nvalues;
  auto texts() { return std::tie(); }
};
// An access cell compared: the role's column, the cell, the requested access and privilege, and
// the decision (reason kNone: not compared, an earlier row decided).
struct CellStep {
  const char *column;
  const char *cell;
  const char *requested;
  const char *privileged;
  Decision decision;
  auto texts() { return std::tie(column, cell, requested, privileged); }
};
// An attribute decoded: its value (null: no row) and its code.
struct RuleStep {
  Column column;
  const char *value;
  int code;
  bool matched;  // the value is the code's name (or the code is 0 for a null or empty value)
  auto texts() { return std::tie(value); }
};
// A rule applied: the rule's attribute and code, and the decision.
struct DecisionStep {
  Column column;
  int code;
  Decision decision;
  auto texts() { return std::tie(); }
};
// A lock call and its answer.
struct LockStep {
  Call call;
  int arg;
  long long answer;
  auto texts() { return std::tie(); }
};
// A file tested.
struct FileStep {
  const char *path;
  bool exists;
  auto texts() { return std::tie(path); }
};
// A statement failed: SQLite's code and its message.
struct StatementStep {
  int code;
  const char *message;
  auto texts() { return std::tie(message); }
};
// A line printed, without its newline, on stream 1 (standard output) or 2 (standard error).
struct PrintStep {
  const char *line;
  int stream;
  auto texts() { return std::tie(line); }
};
// The refusal event raised: the entry point, the command, the event id.
struct AuditStep {
  const char *function;
  const char *command;
  int event_id;
  auto texts() { return std::tie(function, command); }
};
// An assertion report: the condition and the service's answer.
struct AssertionStep {
  const char *condition;
  int answer;
  auto texts() { return std::tie(condition); }
};
// The user id change: how, and zorv_setuid's answer when performed.
struct ElevationStep {
  Elevation how;
  int answer;
  auto texts() { return std::tie(); }
};

// Rule outcomes, each right after the platform answer it rests on.
// The switch instance's fabric id: whether it is a live one, and whether it is the caller's.
struct FabricStep {
  int fid;
  bool live;
  int first_live, last_live;  // the live range
  bool compared;              // the fabric was compared with the caller's (CURRENT_VF)
  bool matches_caller;
  int caller_vf;
  auto texts() { return std::tie(); }
};
// The admin-domain code and the domain it counts as (above the last one: AD0).
struct AdCodeStep {
  unsigned code;
  unsigned counted_as;
  bool above_last;
  unsigned last;  // the last admin domain (AD255)
  auto texts() { return std::tie(); }
};
// The local switch's membership in the admin domain: the answer that means a member.
struct MembershipStep {
  bool member;
  int member_answer;
  auto texts() { return std::tie(); }
};
// The logical-switch rule's test of this switch instance.
enum class SwitchTest : uint8_t { kBaseSwitch, kDefaultSwitch };
struct SwitchStep {
  SwitchTest test;
  bool holds;
  int default_switch;  // the default switch's instance
  auto texts() { return std::tie(); }
};
// The board model: whether it is the analytics platform's.
struct BoardStep {
  bool analytics;
  int analytics_board;
  auto texts() { return std::tie(); }
};
// Which of the rows read decided the permission, when several could have: reported after the
// rows when the rule chose among them (an any-option question, or a built-in role with more than
// one row), with the deciding row's cli ROWID when the statement read one.
struct AggregationStep {
  Aggregation rule;
  long long deciding_rowid;
  bool has_rowid;
  auto texts() { return std::tie(); }
};

using Record = std::variant<EntryStep, ResultStep, CommandStep, EnvStep, PlatformStep, CallerStep, RowStep,
                            NoRowsStep, CellStep, RuleStep, DecisionStep, LockStep, FileStep, StatementStep,
                            PrintStep, AuditStep, AssertionStep, ElevationStep, FabricStep, AdCodeStep,
                            MembershipStep, SwitchStep, BoardStep, AggregationStep>;

// The fields a record borrows (rows and keys), for a sink that keeps records.
inline std::tuple<const Field **, int> fields(Record &record) {
  if (auto *r = std::get_if<RowStep>(&record)) return {&r->values, r->nvalues};
  if (auto *n = std::get_if<NoRowsStep>(&record)) return {&n->values, n->nvalues};
  return {nullptr, 0};
}

// Receives the records of the thread that set it.
class Sink {
 public:
  virtual void record(const Record &record) = 0;

 protected:
  ~Sink() = default;
};

// How many sinks are set in the process, and the calling thread's sink.  A step first reads the
// count, one plain load of a global, and touches the thread-local sink only when some thread has
// set one: the library is usually loaded where none ever is (and may be loaded with dlopen, so
// the sink keeps the general thread-local model).
extern std::atomic<int> g_sinks;
extern constinit thread_local Sink *tls_sink;

inline bool on() {
  return __builtin_expect(g_sinks.load(std::memory_order_relaxed) != 0, 0) && tls_sink != nullptr;
}

// Hands one record to the thread's sink; only ever called behind on().
void emit(const Record &record);

// Sets this thread's sink for the scope, putting back the one before it.
class Scope {
 public:
  explicit Scope(Sink *sink) : before_(tls_sink) {
    g_sinks.fetch_add(1, std::memory_order_relaxed);
    tls_sink = sink;
  }
  ~Scope() {
    tls_sink = before_;
    g_sinks.fetch_sub(1, std::memory_order_relaxed);
  }
  Scope(const Scope &) = delete;
  Scope &operator=(const Scope &) = delete;

 private:
  Sink *before_;
};

// ---- Emitting ------------------------------------------------------------------------------------
// Each is one test of the sink when none is set; their arguments are plain values, so a call
// site builds nothing before the test.

// Reports one record built from `args` behind the test.
template <class S, class... A>
inline void report(A... args) {
  if (on()) emit(S{args...});
}

inline void call(const char *function, const char *text, const char *option) {
  report<EntryStep>(function, text, option);
}
inline void result(const char *function, int code, Reason reason) { report<ResultStep>(function, code, reason); }
inline void command(const char *looked_up, const char *option) { report<CommandStep>(looked_up, option); }
inline void environment(Env variable, const char *value, bool held) {
  report<EnvStep>(variable, value, held);
}
inline void current_vf(const char *value, VfReading reading, long long number) {
  report<EnvStep>(Env::kCurrentVf, value, value != nullptr, reading, number);
}
inline void platform(Call call, long long answer) {
  if (on()) emit(PlatformStep{call, {0, 0}, 0, answer, nullptr});
}
inline void platform(Call call, int arg, long long answer) {
  if (on()) emit(PlatformStep{call, {arg, 0}, 1, answer, nullptr});
}
inline void platform(Call call, int arg0, int arg1, long long answer) {
  if (on()) emit(PlatformStep{call, {arg0, arg1}, 2, answer, nullptr});
}
inline void platform_text(Call call, const char *answer) {
  if (on()) emit(PlatformStep{call, {0, 0}, 0, 0, answer});
}
inline void platform_text(Call call, int arg, const char *answer) {
  if (on()) emit(PlatformStep{call, {arg, 0}, 1, 0, answer});
}
inline void caller(Caller kind, const char *role, long long gid, const char *column) {
  report<CallerStep>(kind, role, gid, column);
}
// A row read: its table, its ROWID when the statement read one (a null or empty text: unknown),
// and the values the library compared.
void row(db::Database database, Table table, const char *rowid, const Field *values, int nvalues);
// The key a statement looked for and found no row of.
inline void no_rows(db::Database database, Table table, const Field *key, int nkey) {
  if (on()) emit(NoRowsStep{database, table, key, nkey});
}
inline void cell(const char *column, const char *cell_value, const char *requested, const char *privileged,
                 Decision decision) {
  report<CellStep>(column, cell_value, requested, privileged, decision);
}
// An attribute decoded with `code`; `matched` as RuleStep says.
inline void rule(Column column, const char *value, int code, bool matched) {
  report<RuleStep>(column, value, code, matched);
}
inline void decision(Column column, int code, Decision d) { report<DecisionStep>(column, code, d); }
inline void lock(Call call, int arg, long long answer) { report<LockStep>(call, arg, answer); }
inline void file(const char *path, bool exists) { report<FileStep>(path, exists); }
inline void statement_failed(int rc, const char *message) { report<StatementStep>(rc, message); }
inline void print(const char *line, int stream) { report<PrintStep>(line, stream); }
inline void audit(const char *function, const char *cmd, int event_id) {
  report<AuditStep>(function, cmd, event_id);
}
inline void assertion(const char *condition, int answer) { report<AssertionStep>(condition, answer); }
inline void elevation(Elevation how, int answer) { report<ElevationStep>(how, answer); }

// The text every rule list opens with, decoded as code 0.
inline constexpr const char *kNotApplicable = "N/A";
// Whether a rule attribute's value was read by its name: decoding is exact, so a value that is
// neither empty, nor "N/A", nor a rule's name reads as code 0 without being the name of 0.
bool decoded_by_name(const char *value, int code);

}  // namespace trace

#endif  // RBAC_TRACE_TRACE_H

// What every subsystem shares about its decisions: the value a decision returns, the stable names
// of its reasons, and the trace — a per-thread sink that, when set, receives one event per step
// the library takes.  Nothing here is exported; the sink is set only by the tool that embeds the
// library and by tests.
//
// With no sink set each step costs one test of a global count: every event is built only behind
// that test, so a decision that is not traced does exactly what it did without the trace.
// Texts in an event are borrowed for the length of the call to the sink, which copies what it
// keeps.
#ifndef RBAC_TRACE_TRACE_H
#define RBAC_TRACE_TRACE_H

#include <atomic>
#include <cstdint>

namespace trace {

// ---- Decisions ---------------------------------------------------------------------------------

// Why a decision came out as it did; one stable name each (reason_name).  The names are shown
// by `rbac explain` and matched by its users' scripts: never rename one.
enum class Reason : uint8_t {
  kNone,
  // The permission of a command.
  kServiceExecution,  // SVCEXEC_FLAG is "1": granted, nothing looked up
  kCellGrants,        // the role's cell contains the requested access
  kUdroleNoRow,       // a user-defined role, and udrole has no row for the class and property
  kRemoteAllowed,     // a remote-domain caller, and Remote_Domain_Execution allows
  kNoRole,            // the platform names no role
  kNoGroup,           // no group has the role's name
  kNoRow,             // the command (and option) has no cli row
  kNoMofRow,          // its cli rows have no mof row for their class and property
  kRequestedNone,     // Requested_Access_Mode empty or "N...": no role may run it
  kCellRefuses,       // the role's cell lacks the requested access
  kRemoteRefused,     // Remote_Domain_Execution does not allow
  kAnalyticsRefused,  // the analytics platform, and the command is not marked for it
  kLockNotObtained,   // the security-account lock or the database lock was not obtained
  kNoRoleColumn,      // the role has no column in mof or udrole
  kBadRoleName,       // the role name cannot name a column
  kDatabaseError,     // a statement failed
  kNoConnection,      // no connection record, connection or memory
  kBadArgument,       // a missing or malformed argument
  // The context of a command.
  kRemoteDomain,        // a remote-domain caller: no context rule applies
  kContextAllows,       // the rule lets the command run here
  kContextUnavailable,  // CURRENT_VF unset or negative
  kContextRefused,      // the execution-context rule refuses
  kFabricDeleted,       // the switch instance's fabric id is not a live one
  kFabricChanged,       // the switch instance's fabric is not the caller's
  kSwitchRefused,       // base switch or default switch only
  kAdInactive,          // the admin domain is deactivated or deleted
  kAdRefused,           // the admin-domain rule refuses
  kLookupFailed,        // the rule could not be read
  // The access-gateway mode.
  kNoAgMarker,   // the instance is not in access-gateway mode
  kAgAvailable,  // AG_Available begins with "Y"
  kAgRefused,    // not available in access-gateway mode
  kCount
};

// "cell-grants", "no-row", ...; "none" for kNone.
const char *reason_name(Reason reason);

// A decision: the result the caller will see, whether the process is to be raised to user id 0,
// and why.  Decisions are made first; printing, events and the elevation follow in one place.
struct Decision {
  int code;
  bool elevate;
  Reason reason;
};

// ---- Events ------------------------------------------------------------------------------------

enum class Step : uint8_t {
  kCall,         // an exported function was entered: name, text (command or family), option
  kResult,       // it returns: name, number (the result), reason
  kCommand,      // the command name as looked up: text; option the option (null: none)
  kEnvironment,  // a variable read: name, text (null: unset or not trusted), held (the test on it)
  kPlatform,     // a platform call: name, args, number (its answer) or text (a text answer)
  kCaller,       // the kind of caller and why: caller, text (the role), number (group id),
                 // column (the role's column, "mof.<role>" or "udrole.Role<n>"; null: none)
  kRow,          // a row read: database, table, rowid (has_rowid), values
  kNoRows,       // a statement found no row: database, table, values (the key looked for)
  kCell,         // an access cell compared: column, text (the cell), requested, privileged, decision
  kRule,         // an attribute decoded: column, text (the value), number (its code)
  kDecision,     // a rule applied: column (the rule's attribute), number (the rule's code), decision
  kLock,         // a lock call: name, args, number (its answer)
  kFile,         // a file tested: text (the path), held (it exists)
  kStatement,    // a statement failed: number (SQLite's code), text (its message)
  kPrint,        // a line printed: text (without its newline), number (1 standard output, 2 error)
  kAudit,        // the refusal event raised: name (the entry point), text (the command), number (id)
  kAssertion,    // an assertion report: text (the condition), number (the service's answer)
  kElevation,    // the user id change: elevation, number (zorv_setuid's answer when performed)
};

enum class Database : uint8_t { kNone, kStatic, kDynamic };
// "static", "dynamic"; "" for kNone.
const char *database_name(Database database);

enum class Caller : uint8_t { kNone, kServiceExecution, kRemoteDomain, kUserDefined, kBuiltIn, kNoRole };
// "service-execution", "remote-domain", "user-defined", "built-in", "no-role"; "" for kNone.
const char *caller_name(Caller caller);

enum class Elevation : uint8_t {
  kPerformed,       // zorv_setuid(0) was called
  kRealUid99,       // not raised: the real user id is 99
  kEffectiveUid99,  // not raised: the effective user id is 99
  kReported,        // not raised: the embedded copy reads other databases than the fixed ones
};

// One column of a row read and its value (null: NULL).
struct Value {
  const char *column;
  const char *value;
};

struct Event {
  Step step;
  const char *name = nullptr;
  const char *text = nullptr;
  const char *option = nullptr;
  const char *column = nullptr;
  const char *requested = nullptr;
  const char *privileged = nullptr;
  long long number = 0;
  int args[2] = {0, 0};
  int nargs = 0;
  bool held = false;
  Database database = Database::kNone;
  const char *table = nullptr;
  long long rowid = 0;
  bool has_rowid = false;
  const Value *values = nullptr;
  int nvalues = 0;
  Caller caller = Caller::kNone;
  Elevation elevation = Elevation::kPerformed;
  Decision decision{0, false, Reason::kNone};
  Reason reason = Reason::kNone;
};

// Receives the events of the thread that set it.
class Sink {
 public:
  virtual void step(const Event &event) = 0;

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

// Hands one event to the thread's sink; only ever called behind on().
void emit(const Event &event);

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

// ---- Steps -------------------------------------------------------------------------------------
// Each is one test of the sink when none is set; their arguments are plain values, so a call
// site builds nothing before the test.

inline void call(const char *function, const char *text, const char *option) {
  if (on()) emit({.step = Step::kCall, .name = function, .text = text, .option = option});
}
inline void result(const char *function, int code, Reason reason) {
  if (on()) emit({.step = Step::kResult, .name = function, .number = code, .reason = reason});
}
inline void command(const char *looked_up, const char *option) {
  if (on()) emit({.step = Step::kCommand, .text = looked_up, .option = option});
}
inline void environment(const char *variable, const char *value, bool held) {
  if (on()) emit({.step = Step::kEnvironment, .name = variable, .text = value, .held = held});
}
inline void platform(const char *call_name, long long answer) {
  if (on()) emit({.step = Step::kPlatform, .name = call_name, .number = answer});
}
inline void platform(const char *call_name, int arg, long long answer) {
  if (on())
    emit({.step = Step::kPlatform, .name = call_name, .number = answer, .args = {arg, 0}, .nargs = 1});
}
inline void platform(const char *call_name, int arg0, int arg1, long long answer) {
  if (on())
    emit({.step = Step::kPlatform, .name = call_name, .number = answer, .args = {arg0, arg1}, .nargs = 2});
}
inline void platform_text(const char *call_name, const char *answer) {
  if (on()) emit({.step = Step::kPlatform, .name = call_name, .text = answer});
}
inline void platform_text(const char *call_name, int arg, const char *answer) {
  if (on()) emit({.step = Step::kPlatform, .name = call_name, .text = answer, .args = {arg, 0}, .nargs = 1});
}
inline void caller(Caller kind, const char *role, long long gid, const char *column) {
  if (on()) emit({.step = Step::kCaller, .text = role, .column = column, .number = gid, .caller = kind});
}
// The key a statement looked for (as columns and values) and found no row of.
inline void no_rows(Database database, const char *table, const Value *key, int nkey) {
  if (on())
    emit({.step = Step::kNoRows, .database = database, .table = table, .values = key, .nvalues = nkey});
}
inline void cell(const char *column, const char *cell_value, const char *requested, const char *privileged,
                 Decision decision) {
  if (on())
    emit({.step = Step::kCell,
          .text = cell_value,
          .column = column,
          .requested = requested,
          .privileged = privileged,
          .decision = decision});
}
inline void rule(const char *column, const char *value, int code) {
  if (on()) emit({.step = Step::kRule, .text = value, .column = column, .number = code});
}
inline void decision(const char *column, int code, Decision d) {
  if (on()) emit({.step = Step::kDecision, .column = column, .number = code, .decision = d});
}
inline void lock(const char *call_name, int arg, long long answer) {
  if (on()) emit({.step = Step::kLock, .name = call_name, .number = answer, .args = {arg, 0}, .nargs = 1});
}
inline void file(const char *path, bool exists) {
  if (on()) emit({.step = Step::kFile, .text = path, .held = exists});
}
inline void statement_failed(int rc, const char *message) {
  if (on()) emit({.step = Step::kStatement, .text = message, .number = rc});
}
inline void print(const char *line, int stream) {
  if (on()) emit({.step = Step::kPrint, .text = line, .number = stream});
}
inline void audit(const char *function, const char *cmd, int event_id) {
  if (on()) emit({.step = Step::kAudit, .name = function, .text = cmd, .number = event_id});
}
inline void assertion(const char *condition, int answer) {
  if (on()) emit({.step = Step::kAssertion, .text = condition, .number = answer});
}
inline void elevation(Elevation how, int answer) {
  if (on()) emit({.step = Step::kElevation, .number = answer, .elevation = how});
}

// A row read: its table, its ROWID when the statement read one (a null or absent text: unknown),
// and the values the library compared.
void row(Database database, const char *table, const char *rowid, const Value *values, int nvalues);

}  // namespace trace

#endif  // RBAC_TRACE_TRACE_H

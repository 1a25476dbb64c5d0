// The trace's sink, its step for rows, the flat form of records, and the stable names of
// reasons, callers and databases.
#include "trace/trace.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace trace {

static_assert(std::size(kReasons) == static_cast<std::size_t>(Reason::kCount), "one entry per reason");
static_assert(std::size(kCalls) == static_cast<std::size_t>(Call::kCount), "one entry per call");
static_assert(std::size(kEnvNames) == static_cast<std::size_t>(Env::kCount), "one name per variable");
static_assert(std::size(kTableNames) == static_cast<std::size_t>(Table::kCount), "one name per table");
static_assert(std::size(kColumnNames) == static_cast<std::size_t>(Column::kCount), "one name per column");
consteval bool tables_in_order() {
  for (std::size_t i = 0; i < std::size(kReasons); ++i)
    if (static_cast<std::size_t>(kReasons[i].reason) != i) return false;
  for (std::size_t i = 0; i < std::size(kCalls); ++i)
    if (static_cast<std::size_t>(kCalls[i].call) != i) return false;
  return true;
}
static_assert(tables_in_order(), "the tables are indexed by their enums");

std::atomic<int> g_sinks{0};
constinit thread_local Sink *tls_sink = nullptr;

void emit(const Record &record) {
  if (tls_sink != nullptr) tls_sink->record(record);
}

namespace {

long long rowid_of(const char *rowid, bool *has) {
  *has = rowid != nullptr && *rowid != '\0';
  return *has ? std::strtoll(rowid, nullptr, 10) : 0;
}

// The flat form of a record: false for a rule outcome, which has none.  `values` receives the
// row's fields as flat values (at most kMaxValues).
constexpr int kMaxValues = 8;
struct Flat {
  Event event{Step::kCall};
  Value values[kMaxValues];
  bool any = true;
};

void flat_values(Flat &f, const Field *fields, int n) {
  int k = n < kMaxValues ? n : kMaxValues;
  for (int i = 0; i < k; ++i) f.values[i] = {fields[i].column_name(), fields[i].value};
  f.event.values = f.values;
  f.event.nvalues = k;
}

struct Flatten {
  Flat &f;
  Event &e = f.event;
  void operator()(const EntryStep &s) { e = {.step = Step::kCall, .name = s.function, .text = s.text, .option = s.option}; }
  void operator()(const ResultStep &s) {
    e = {.step = Step::kResult, .name = s.function, .number = s.code, .reason = s.reason};
  }
  void operator()(const CommandStep &s) { e = {.step = Step::kCommand, .text = s.looked_up, .option = s.option}; }
  void operator()(const EnvStep &s) {
    e = {.step = Step::kEnvironment, .name = env_name(s.variable), .text = s.value, .held = s.held};
  }
  void operator()(const PlatformStep &s) {
    e = {.step = Step::kPlatform, .name = call_name(s.call), .text = s.text, .number = s.answer};
    e.args[0] = s.args[0];
    e.args[1] = s.args[1];
    e.nargs = s.nargs;
  }
  void operator()(const CallerStep &s) {
    e = {.step = Step::kCaller, .text = s.role, .column = s.column, .number = s.gid, .caller = s.caller};
  }
  void operator()(const RowStep &s) {
    e = {.step = Step::kRow,
         .database = s.database,
         .table = table_name(s.table),
         .rowid = s.rowid,
         .has_rowid = s.has_rowid};
    flat_values(f, s.values, s.nvalues);
  }
  void operator()(const NoRowsStep &s) {
    e = {.step = Step::kNoRows, .database = s.database, .table = table_name(s.table)};
    flat_values(f, s.values, s.nvalues);
  }
  void operator()(const CellStep &s) {
    e = {.step = Step::kCell,
         .text = s.cell,
         .column = s.column,
         .requested = s.requested,
         .privileged = s.privileged,
         .decision = s.decision};
  }
  void operator()(const RuleStep &s) {
    e = {.step = Step::kRule, .text = s.value, .column = kColumnNames[static_cast<int>(s.column)], .number = s.code};
  }
  void operator()(const DecisionStep &s) {
    e = {.step = Step::kDecision,
         .column = kColumnNames[static_cast<int>(s.column)],
         .number = s.code,
         .decision = s.decision};
  }
  void operator()(const LockStep &s) {
    e = {.step = Step::kLock, .name = call_name(s.call), .number = s.answer, .args = {s.arg, 0}, .nargs = 1};
  }
  void operator()(const FileStep &s) { e = {.step = Step::kFile, .text = s.path, .held = s.exists}; }
  void operator()(const StatementStep &s) { e = {.step = Step::kStatement, .text = s.message, .number = s.code}; }
  void operator()(const PrintStep &s) { e = {.step = Step::kPrint, .text = s.line, .number = s.stream}; }
  void operator()(const AuditStep &s) {
    e = {.step = Step::kAudit, .name = s.function, .text = s.command, .number = s.event_id};
  }
  void operator()(const AssertionStep &s) { e = {.step = Step::kAssertion, .text = s.condition, .number = s.answer}; }
  void operator()(const ElevationStep &s) { e = {.step = Step::kElevation, .number = s.answer, .elevation = s.how}; }
  void operator()(const FabricStep &) { f.any = false; }
  void operator()(const AdCodeStep &) { f.any = false; }
  void operator()(const MembershipStep &) { f.any = false; }
  void operator()(const SwitchStep &) { f.any = false; }
  void operator()(const BoardStep &) { f.any = false; }
  void operator()(const AggregationStep &) { f.any = false; }
};

// The name's index in `names`, or -1.
template <std::size_t N>
int index_of(const char *const (&names)[N], const char *name) {
  if (name == nullptr) return -1;
  for (std::size_t i = 0; i < N; ++i)
    if (*names[i] != '\0' && std::strcmp(names[i], name) == 0) return static_cast<int>(i);
  return -1;
}

Table table_of(const char *name) {
  int i = index_of(kTableNames, name);
  return i < 0 ? Table::kCli : static_cast<Table>(i);
}

Call call_of(const char *name) {
  for (const CallInfo &c : kCalls)
    if (std::strcmp(c.name, name) == 0) return c.call;
  return Call::kCount;
}

}  // namespace

void step_flat(Sink &sink, const Record &record) {
  Flat f;
  std::visit(Flatten{f}, record);
  if (f.any) sink.step(f.event);
}

Column column_of(const char *name) {
  int i = index_of(kColumnNames, name);
  return i < 0 ? Column::kOther : static_cast<Column>(i);
}

const char *Field::column_name() const {
  if (column == Column::kRole || column == Column::kOther) return name != nullptr ? name : "";
  return kColumnNames[static_cast<std::size_t>(column)];
}

void row(Database database, Table table, const char *rowid, const Field *values, int nvalues) {
  if (!on()) return;
  bool has = false;
  long long id = rowid_of(rowid, &has);
  emit(RowStep{database, table, id, has, values, nvalues});
}

// ---- The flat emitters ----------------------------------------------------------------------------

namespace {
constexpr int kMaxFields = 8;
struct Fields {
  Field f[kMaxFields];
  int n = 0;
  Fields(const Value *values, int count) {
    for (int i = 0; i < count && i < kMaxFields; ++i, ++n) {
      Column c = column_of(values[i].column);
      f[i] = {c, values[i].value, c == Column::kOther ? values[i].column : nullptr};
    }
  }
};
}  // namespace

void environment(const char *variable, const char *value, bool held) {
  int i = index_of(kEnvNames, variable);
  if (i >= 0) environment(static_cast<Env>(i), value, held);
}

void row(Database database, const char *table, const char *rowid, const Value *values, int nvalues) {
  if (!on()) return;
  Fields fields(values, nvalues);
  row(database, table_of(table), rowid, fields.f, fields.n);
}

void no_rows(Database database, const char *table, const Value *key, int nkey) {
  if (!on()) return;
  Fields fields(key, nkey);
  no_rows(database, table_of(table), fields.f, fields.n);
}

void rule(const char *column, const char *value, int code) {
  if (!on()) return;
  rule(column_of(column), value, code, decoded_by_name(value, code));
}

bool decoded_by_name(const char *value, int code) {
  return code != 0 || value == nullptr || *value == '\0' || std::strcmp(value, kNotApplicable) == 0;
}

void decision(const char *column, int code, Decision d) {
  if (on()) decision(column_of(column), code, d);
}

void lock(const char *call_name, int arg, long long answer) {
  if (!on()) return;
  Call c = call_of(call_name);
  if (c != Call::kCount) lock(c, arg, answer);
}

// ---- Names ---------------------------------------------------------------------------------------

const char *reason_name(Reason reason) {
  auto i = static_cast<std::size_t>(reason);
  return i < std::size(kReasons) ? kReasons[i].name : "none";
}

const char *reason_meaning(Reason reason) {
  auto i = static_cast<std::size_t>(reason);
  return i < std::size(kReasons) ? kReasons[i].meaning : kReasons[0].meaning;
}

const char *database_name(Database database) {
  constexpr const char *kNames[] = {"", "static", "dynamic"};
  auto i = static_cast<std::size_t>(database);
  return i < std::size(kNames) ? kNames[i] : "";
}

const char *caller_name(Caller caller) {
  constexpr const char *kNames[] = {
      "", "service-execution", "remote-domain", "user-defined", "built-in", "no-role"};
  auto i = static_cast<std::size_t>(caller);
  return i < std::size(kNames) ? kNames[i] : "";
}

}  // namespace trace

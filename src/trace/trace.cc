// The trace's sink, its step for rows, and the stable names of reasons, callers and databases.
#include "trace/trace.h"

#include <cstdlib>
#include <cstring>
#include <iterator>

namespace trace {

// Lookups index these tables directly by enum value, so a table shorter than its enum would be
// read past its end.
static_assert(std::size(kReasons) == static_cast<std::size_t>(Reason::kCount), "one entry per reason");
static_assert(std::size(kCalls) == static_cast<std::size_t>(Call::kCount), "one entry per call");
static_assert(std::size(kEnvNames) == static_cast<std::size_t>(Env::kCount), "one name per variable");
static_assert(std::size(kTableNames) == static_cast<std::size_t>(Table::kCount), "one name per table");
static_assert(std::size(kColumnNames) == static_cast<std::size_t>(Column::kCount), "one name per column");
// Equal sizes do not catch two swapped entries, so each entry's own enum is compared with its
// index. Only kReasons and kCalls carry one; the plain name arrays must be kept in enum order by
// hand.
consteval bool tables_in_order() {
  for (std::size_t i = 0; i < std::size(kReasons); ++i)
    if (static_cast<std::size_t>(kReasons[i].reason) != i) return false;
  for (std::size_t i = 0; i < std::size(kCalls); ++i)
    if (static_cast<std::size_t>(kCalls[i].call) != i) return false;
  return true;
}
static_assert(tables_in_order(), "the tables are indexed by their enums");

// Relaxed order is enough: a thread sets its own sink and count in Scope, and on() then reads both
// on that same thread.
std::atomic<int> g_sinks{0};
constinit thread_local Sink *tls_sink = nullptr;

void emit(const Record &record) {
  if (tls_sink != nullptr) tls_sink->record(record);
}

namespace {

// A missing ROWID also yields 0, so only `has` tells it from a real 0.
long long rowid_of(const char *rowid, bool *has) {
  *has = rowid != nullptr && *rowid != '\0';
  return *has ? std::strtoll(rowid, nullptr, 10) : 0;
}

// The name's index in `names`, or -1.
template <std::size_t N>
int index_of(const char *const (&names)[N], const char *name) {
  if (name == nullptr) return -1;
  // kRole and kOther have empty names in kColumnNames; skipping those makes an empty name come out
  // as kOther, not kRole.
  for (std::size_t i = 0; i < N; ++i)
    if (*names[i] != '\0' && std::strcmp(names[i], name) == 0) return static_cast<int>(i);
  return -1;
}

}  // namespace

Column column_of(const char *name) {
  int i = index_of(kColumnNames, name);
  return i < 0 ? Column::kOther : static_cast<Column>(i);
}

const char *Field::column_name() const {
  if (column == Column::kRole || column == Column::kOther) return name != nullptr ? name : "";
  return kColumnNames[static_cast<std::size_t>(column)];
}

void row(db::Database database, Table table, const char *rowid, const Field *values, int nvalues) {
  // Tested here so that an untraced call never parses the ROWID text.
  if (!on()) return;
  bool has = false;
  long long id = rowid_of(rowid, &has);
  emit(RowStep{database, table, id, has, values, nvalues});
}

// Picks the wording by the call's Reading. For adIsCreated (kOne), 1 gives "it still exists",
// while 0, 2 or -1 all give "it no longer exists".
const char *answer_meaning(Call call, long long answer, const char *text) {
  const CallInfo &info = call_info(call);
  switch (info.reading) {
    case Reading::kAlways:
      return info.meaning;
    case Reading::kNonZero:
      return answer != 0 ? info.meaning : info.otherwise;
    case Reading::kOne:
      return answer == 1 ? info.meaning : info.otherwise;
    case Reading::kZero:
      return answer == 0 ? info.meaning : info.otherwise;
    case Reading::kEmptyText:
      return text == nullptr || *text == '\0' ? info.meaning : info.otherwise;
    case Reading::kNone:
      break;
  }
  return "";
}

bool decoded_by_name(const char *value, int code) {
  // With code 0, "N/A" or an empty value gives true, but an unknown text such as "XYZ" gives
  // false; a nonzero code is taken as a match without looking at the value.
  return code != 0 || value == nullptr || *value == '\0' || std::strcmp(value, kNotApplicable) == 0;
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

const char *database_name(db::Database database) {
  constexpr const char *kNames[] = {"static", "dynamic"};
  auto i = static_cast<std::size_t>(database);
  return i < std::size(kNames) ? kNames[i] : "";
}

const char *caller_name(Caller caller) {
  // Follows the order of Caller: kBuiltIn is 4 and gives "built-in". No assertion checks this
  // array, so a new caller without a name here yields "".
  constexpr const char *kNames[] = {
      "", "service-execution", "remote-domain", "user-defined", "built-in", "no-role"};
  auto i = static_cast<std::size_t>(caller);
  return i < std::size(kNames) ? kNames[i] : "";
}

}  // namespace trace

// The trace's sink, its step for rows, and the stable names of reasons, callers and databases.
#include "trace/trace.h"

#include <cstdlib>
#include <iterator>

namespace trace {

std::atomic<int> g_sinks{0};
constinit thread_local Sink *tls_sink = nullptr;

void emit(const Event &event) {
  if (tls_sink != nullptr) tls_sink->step(event);
}

void row(Database database, const char *table, const char *rowid, const Value *values, int nvalues) {
  if (!on()) return;
  Event e{.step = Step::kRow, .database = database, .table = table, .values = values, .nvalues = nvalues};
  if (rowid != nullptr && *rowid != '\0') {
    e.rowid = std::strtoll(rowid, nullptr, 10);
    e.has_rowid = true;
  }
  emit(e);
}

namespace {
constexpr const char *kReasonNames[] = {
    "none",
    "service-execution",
    "cell-grants",
    "udrole-no-row",
    "remote-allowed",
    "no-role",
    "no-group",
    "no-row",
    "no-mof-row",
    "requested-none",
    "cell-refuses",
    "remote-refused",
    "analytics-refused",
    "lock-not-obtained",
    "no-role-column",
    "bad-role-name",
    "database-error",
    "no-connection",
    "bad-argument",
    "remote-domain",
    "context-allows",
    "context-unavailable",
    "context-refused",
    "fabric-deleted",
    "fabric-changed",
    "switch-refused",
    "ad-inactive",
    "ad-refused",
    "lookup-failed",
    "no-ag-marker",
    "ag-available",
    "ag-refused",
};
static_assert(std::size(kReasonNames) == static_cast<std::size_t>(Reason::kCount), "one name per reason");
}  // namespace

const char *reason_name(Reason reason) {
  auto i = static_cast<std::size_t>(reason);
  return i < std::size(kReasonNames) ? kReasonNames[i] : "none";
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

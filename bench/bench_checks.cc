// One warm check of each family against the statements it stands for, prepared once and run on a
// connection of the benchmark's own: the difference is everything the library adds (the
// environment, the role and group lookups, the statement lookup, the decision).
#include "bench_support.h"
#include "db/db.h"
#include "rbac.h"
#include "trace/trace.h"

namespace {

using bench::Prepared;

void expect(benchmark::State &state, int got, const char *what) {
  if (got < 0 && got != RBAC_EDENIED) state.SkipWithError(what);
}

void BM_CommandJoinPrepared(benchmark::State &state) {
  bench::prepared_loop(state, db::paths::kStaticDb, bench::kJoinSql, {bench::kCommand});
}
BENCHMARK(BM_CommandJoinPrepared)->Setup(bench::setup_checks);

// The join at each size of cli, the limit of BM_CommandCheckMemoRows (bench_memo.cc).
void BM_CommandJoinPreparedRows(benchmark::State &state) {
  bench::prepared_loop(state, db::paths::kStaticDb, bench::kJoinSql, {bench::kCommand});
}
BENCHMARK(BM_CommandJoinPreparedRows)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(bench::setup_rows);

void BM_CommandCheck(benchmark::State &state) {
  bench::set_role("fabadmin");
  expect(state, rbac_cli_cmd_check(bench::kCommand), "the command check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
}
BENCHMARK(BM_CommandCheck)->Setup(bench::setup_checks);

// The same check with a trace sink set, as the rbac tool asks it: what following every step costs.
// The check above runs with no sink, where each step costs one test of a global count.
class CountingSink final : public trace::Sink {
 public:
  void record(const trace::Record &) override { ++steps; }
  long steps = 0;
};

void BM_CommandCheckTraced(benchmark::State &state) {
  bench::set_role("fabadmin");
  CountingSink sink;
  trace::Scope scope(&sink);
  expect(state, rbac_cli_cmd_check(bench::kCommand), "the command check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(sink.steps), benchmark::Counter::kAvgIterations);
  rbac_close();
}
BENCHMARK(BM_CommandCheckTraced)->Setup(bench::setup_checks);

// The command's class row, the file lock, the role's udrole cell.
void BM_UdroleStatementsPrepared(benchmark::State &state) {
  sqlite3 *static_conn = bench::open_raw(db::paths::kStaticDb);
  sqlite3 *dynamic_conn = bench::open_raw(db::paths::kDynamicDb);
  {
    Prepared rows(static_conn,
                  "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
                  "Command_Name=? AND Option='';");
    Prepared cell(dynamic_conn, "SELECT Role1 from udrole where Class=? and Property=?;");
    for (auto _ : state) {
      benchmark::DoNotOptimize(rows.run({bench::kCommand}));
      int fd = rbac_db_lock(0);
      benchmark::DoNotOptimize(cell.run({"Class251", ""}));
      rbac_db_unlock(fd);
    }
  }
  sqlite3_close(static_conn);
  sqlite3_close(dynamic_conn);
}
BENCHMARK(BM_UdroleStatementsPrepared)->Setup(bench::setup_checks);

void BM_UdroleCheck(benchmark::State &state) {
  expect(state, rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr),
         "the udrole check failed");
  for (auto _ : state)
    benchmark::DoNotOptimize(rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_UdroleCheck)->Setup(bench::setup_checks);

void BM_SnmpStatementPrepared(benchmark::State &state) {
  bench::prepared_loop(
      state, db::paths::kStaticDb,
      "SELECT Class,Property,fabadmin FROM mof,snmp WHERE Family=? AND Nominator IN (?, '') AND "
      "Class=MOF_Class AND Property=MOF_Property ORDER BY Nominator LIMIT 1;",
      {bench::kFamily, "1"});
}
BENCHMARK(BM_SnmpStatementPrepared)->Setup(bench::setup_checks);

void BM_SnmpCheck(benchmark::State &state) {
  bench::set_role("fabadmin");
  expect(state, rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0), "the SNMP check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0));
  rbac_close();
}
BENCHMARK(BM_SnmpCheck)->Setup(bench::setup_checks);

void BM_ClassStatementPrepared(benchmark::State &state) {
  bench::prepared_loop(state, db::paths::kStaticDb,
                       "SELECT Class,Property,fabadmin FROM mof WHERE Class=? AND Property='';",
                       {bench::kClass});
}
BENCHMARK(BM_ClassStatementPrepared)->Setup(bench::setup_checks);

void BM_ClassCheck(benchmark::State &state) {
  bench::set_role("fabadmin");
  expect(state, rbac_class_check(bench::kClass, nullptr, 1, nullptr), "the class check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_class_check(bench::kClass, nullptr, 1, nullptr));
  rbac_close();
}
BENCHMARK(BM_ClassCheck)->Setup(bench::setup_checks);

// The admin-domain rule: virtual fabrics are off on the benchmarks' switch.
void BM_ContextStatementPrepared(benchmark::State &state) {
  bench::prepared_loop(state, db::paths::kStaticDb,
                       "SELECT AD_Type FROM cli WHERE Command_Name=? AND Option='';", {bench::kCommand});
}
BENCHMARK(BM_ContextStatementPrepared)->Setup(bench::setup_checks);

void BM_ContextCheck(benchmark::State &state) {
  expect(state, rbac_context_type_handler(bench::kCommand, nullptr), "the context check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_context_type_handler(bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_ContextCheck)->Setup(bench::setup_checks);

}  // namespace

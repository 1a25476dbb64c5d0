// The repeated check of every family answered from the library's memo of statement results,
// beside the same check with the memo off (bench_checks.cc, against the same prepared
// statements); the same checks with the memo on but every file just changed, so that nothing is
// ever kept (against the checks with the memo off: what validating costs when it never pays);
// the validation alone (the one stat of the database a call makes, which the memo reuses); the
// built-in check at 1,000 to 100,000 cli rows; and the check on 1 to 15 threads with the memo on.
#include "bench_support.h"
#include "db/db.h"
#include "rbac.h"

namespace {

void BM_CommandCheckMemo(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_cli_cmd_check(bench::kCommand);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
}
BENCHMARK(BM_CommandCheckMemo)->Setup(bench::setup_checks_memo);

void BM_UdroleCheckMemo(benchmark::State &state) {
  rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_UdroleCheckMemo)->Setup(bench::setup_checks_memo);

void BM_SnmpCheckMemo(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0));
  rbac_close();
}
BENCHMARK(BM_SnmpCheckMemo)->Setup(bench::setup_checks_memo);

void BM_ClassCheckMemo(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_class_check(bench::kClass, nullptr, 1, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_class_check(bench::kClass, nullptr, 1, nullptr));
  rbac_close();
}
BENCHMARK(BM_ClassCheckMemo)->Setup(bench::setup_checks_memo);

void BM_ContextCheckMemo(benchmark::State &state) {
  rbac_context_type_handler(bench::kCommand, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_context_type_handler(bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_ContextCheckMemo)->Setup(bench::setup_checks_memo);

// What a call looks at before the memo may answer for a database in rollback-journal mode: the
// one stat of its path (rbac_db_get's comparison with the open file, which the memo reuses).
void BM_MemoValidation(benchmark::State &state) {
  for (auto _ : state) benchmark::DoNotOptimize(db::identity_of(db::paths::kStaticDb));
}
BENCHMARK(BM_MemoValidation)->Setup(bench::setup_checks_memo);

// Every file just changed: the memo validates and looks up on each statement, keeps nothing.
void BM_CommandCheckUnsettled(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_cli_cmd_check(bench::kCommand);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
}
BENCHMARK(BM_CommandCheckUnsettled)->Setup(bench::setup_checks_unsettled);

void BM_UdroleCheckUnsettled(benchmark::State &state) {
  rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr);
  for (auto _ : state)
    benchmark::DoNotOptimize(rbac_udrole_check_permission(bench::kUdroleId, bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_UdroleCheckUnsettled)->Setup(bench::setup_checks_unsettled);

void BM_SnmpCheckUnsettled(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_snmp_check(bench::kFamily, bench::kNominator, 1, 0));
  rbac_close();
}
BENCHMARK(BM_SnmpCheckUnsettled)->Setup(bench::setup_checks_unsettled);

void BM_ClassCheckUnsettled(benchmark::State &state) {
  bench::set_role("fabadmin");
  rbac_class_check(bench::kClass, nullptr, 1, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_class_check(bench::kClass, nullptr, 1, nullptr));
  rbac_close();
}
BENCHMARK(BM_ClassCheckUnsettled)->Setup(bench::setup_checks_unsettled);

void BM_ContextCheckUnsettled(benchmark::State &state) {
  rbac_context_type_handler(bench::kCommand, nullptr);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_context_type_handler(bench::kCommand, nullptr));
  rbac_close();
}
BENCHMARK(BM_ContextCheckUnsettled)->Setup(bench::setup_checks_unsettled);

// The built-in check with the memo at each size of cli (its limit: BM_CommandJoinPreparedRows).
void BM_CommandCheckMemoRows(benchmark::State &state) {
  bench::set_role("fabadmin");
  if (rbac_cli_cmd_check(bench::kCommand) < 0) state.SkipWithError("the command check failed");
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CommandCheckMemoRows)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(bench::setup_rows_memo);

void BM_ThreadsCheckMemo(benchmark::State &state) {
  if (state.thread_index() == 0) bench::set_role("fabadmin");
  rbac_cli_cmd_check(bench::kCommand);
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
  state.SetItemsProcessed(state.iterations());
}

void memo_thread_setup(const benchmark::State &state) {
  bench::memstatus_from_arg_memo(state);
  bench::use_databases(bench::kCheckRows);
}
BENCHMARK(BM_ThreadsCheckMemo)
    ->ArgName("memstatus")
    ->Arg(1)
    ->Arg(0)
    ->ThreadRange(1, 8)
    ->Threads(15)
    ->UseRealTime()
    ->Setup(memo_thread_setup);

}  // namespace

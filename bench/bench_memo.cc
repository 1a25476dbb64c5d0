// The repeated check of every family answered from the library's memo of statement results,
// beside the same check with the memo off (bench_checks.cc, against the same prepared
// statements), the validation alone (the stat of the -wal name and of the database that each
// statement's use of the memo makes), and the check on 1 to 8 threads with the memo on.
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

// What one statement's use of the memo looks at before it may answer.
void BM_MemoValidation(benchmark::State &state) {
  std::string wal = std::string(db::paths::kStaticDb) + "-wal";
  for (auto _ : state) {
    benchmark::DoNotOptimize(db::identity_of(wal.c_str()));
    benchmark::DoNotOptimize(db::identity_of(db::paths::kStaticDb));
  }
}
BENCHMARK(BM_MemoValidation)->Setup(bench::setup_checks_memo);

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
    ->UseRealTime()
    ->Setup(memo_thread_setup);

}  // namespace

// Checks on 1, 2, 4, 8 and 15 threads at once against as many threads each running the prepared join
// on a connection of its own, with SQLite's memory statistics on (its default) and off.  Each
// thread opens its connections before the clock starts and closes them after.
#include "bench_support.h"
#include "db/db.h"
#include "rbac.h"

namespace {

void BM_ThreadsJoin(benchmark::State &state) {
  bench::prepared_loop(state, db::paths::kStaticDb, bench::kJoinSql, {bench::kCommand});
  state.SetItemsProcessed(state.iterations());
}

void BM_ThreadsCheck(benchmark::State &state) {
  if (state.thread_index() == 0) bench::set_role("fabadmin");
  rbac_cli_cmd_check(bench::kCommand);  // this thread's connection and statements
  for (auto _ : state) benchmark::DoNotOptimize(rbac_cli_cmd_check(bench::kCommand));
  rbac_close();
  state.SetItemsProcessed(state.iterations());
}

void thread_setup(const benchmark::State &state) {
  bench::memstatus_from_arg(state);
  bench::use_databases(bench::kCheckRows);
}

// Memory statistics on and off, 1, 2, 4, 8 and 15 threads, throughput over wall-clock time.
void thread_runs(benchmark::internal::Benchmark *b) {
  b->ArgName("memstatus")->Arg(1)->Arg(0)->ThreadRange(1, 8)->Threads(15)->UseRealTime()->Setup(thread_setup);
}

BENCHMARK(BM_ThreadsJoin)->Apply(thread_runs);
BENCHMARK(BM_ThreadsCheck)->Apply(thread_runs);

}  // namespace

// What keeping the thread's connection open buys: a request for an open connection against
// opening (and closing) one with the pragma every time, measured in the same run.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "db/db.h"
#include "kestos_sim.h"

namespace {

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  rbac_bench::write_database(db::paths::kStaticDb, "CREATE TABLE cli(Command_Name TEXT, Option TEXT);");
}

// Baseline: what every check would pay without the per-thread record.
void BM_OpenEveryTime(benchmark::State &state) {
  set_up();
  for (auto _ : state) {
    sqlite3 *conn = nullptr;
    sqlite3_open(db::paths::kStaticDb, &conn);
    sqlite3_exec(conn, "PRAGMA empty_result_callbacks=1;", nullptr, nullptr, nullptr);
    benchmark::DoNotOptimize(conn);
    sqlite3_close(conn);
  }
}
BENCHMARK(BM_OpenEveryTime);

void BM_ThreadRecordReused(benchmark::State &state) {
  set_up();
  rbac_get_db();
  for (auto _ : state) benchmark::DoNotOptimize(rbac_get_db());
  rbac_close();
}
BENCHMARK(BM_ThreadRecordReused);

void BM_LockOrderRoundTrip(benchmark::State &state) {
  set_up();
  kestos_sim::reset();
  for (auto _ : state) {
    db::DynamicReadLock lock;
    benchmark::DoNotOptimize(lock.held());
    kestos_sim::clear_calls();  // keep the simulator's log from growing
  }
}
BENCHMARK(BM_LockOrderRoundTrip);

}  // namespace

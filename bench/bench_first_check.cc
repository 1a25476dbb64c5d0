// A fresh process's first check (key, record, open, pragma, first statements, first group
// lookup) against a bare open, the pragma and one query, each timed inside a new process of
// this program and reported to the benchmark over a pipe.
#include <cstdio>
#include <cstring>
#include <ctime>

#include "bench_support.h"
#include "db/db.h"
#include "rbac.h"

namespace bench {

namespace {
double now_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_nsec);
}
}  // namespace

int run_as_child(const char *mode) {
  double start = now_ns();
  if (std::strcmp(mode, "first-check") == 0) {
    set_role("fabadmin");
    if (rbac_cli_cmd_check(kCommand) != RBAC_OK) return 1;
  } else if (std::strcmp(mode, "bare-open") == 0) {
    sqlite3 *conn = open_raw(db::paths::kStaticDb);
    {
      Prepared join(conn, kJoinSql);
      if (join.run({kCommand}) != 1) return 1;
    }
    sqlite3_close(conn);
  } else {
    return 2;
  }
  std::printf("%.0f\n", now_ns() - start);
  return 0;
}

}  // namespace bench

namespace {

void in_fresh_processes(benchmark::State &state, const char *mode) {
  for (auto _ : state) {
    double ns = bench::run_child(mode);
    if (ns < 0) {
      state.SkipWithError("the child failed");
      break;
    }
    state.SetIterationTime(ns * 1e-9);
  }
}

void BM_FirstCheckInFreshProcess(benchmark::State &state) { in_fresh_processes(state, "first-check"); }
BENCHMARK(BM_FirstCheckInFreshProcess)->UseManualTime()->Iterations(100)->Setup(bench::setup_checks);

void BM_BareOpenInFreshProcess(benchmark::State &state) { in_fresh_processes(state, "bare-open"); }
BENCHMARK(BM_BareOpenInFreshProcess)->UseManualTime()->Iterations(100)->Setup(bench::setup_checks);

}  // namespace

// A fresh process's first check (key, record, open, pragma, first statements, first group
// lookup) against a bare open, the pragma and one query, each timed inside a new process of
// this program and reported to the benchmark over a pipe.  BM_FreshProcessRatios runs the two in
// turn, with a third: the first check with groups asked of the C library (nsswitch.conf naming
// another source beside files; here that is nss_wrapper's lookup, which this program runs
// under, not glibc's files service), and the first group lookup alone both ways; it prints the
// median of each round's ratios to the bare open.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "authz/authz.h"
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
  } else if (std::strcmp(mode, "group-lookup") == 0) {
    // The first check's first group lookup alone.
    if (authz::rbac_role_gid("fabadmin") != 600) return 1;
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

// nsswitch.conf naming files alone (the group file read directly) or files and another source
// (the C library asked).
void groups_from(bool files_only) {
  if (files_only) {
    bench::write_group_files();
    return;
  }
  FILE *f = std::fopen(db::paths::kNsswitch, "w");
  if (f == nullptr) return;
  std::fputs("passwd: files\ngroup: files nis\n", f);
  std::fclose(f);
}

double median_of(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// Each round: a bare open, a first check, a first check with the C library's group lookup, in
// fresh processes one after the other, so that each round's ratios meet the same machine.  The
// time reported is the first check's.
void BM_FreshProcessRatios(benchmark::State &state) {
  std::vector<double> direct, c_library, lookup, lookup_c;
  for (auto _ : state) {
    double bare = bench::run_child("bare-open");
    double first = bench::run_child("first-check");
    double group = bench::run_child("group-lookup");
    groups_from(false);
    double first_c = bench::run_child("first-check");
    double group_c = bench::run_child("group-lookup");
    groups_from(true);
    if (bare <= 0 || first < 0 || first_c < 0 || group < 0 || group_c < 0) {
      state.SkipWithError("a child failed");
      break;
    }
    direct.push_back(first / bare);
    c_library.push_back(first_c / bare);
    lookup.push_back(group / bare);
    lookup_c.push_back(group_c / bare);
    state.SetIterationTime(first * 1e-9);
  }
  state.counters["first/bare"] = median_of(direct);
  state.counters["first_c_library_groups/bare"] = median_of(c_library);
  // The first group lookup alone, against the same bare open.
  state.counters["lookup/bare"] = median_of(lookup);
  state.counters["lookup_c_library/bare"] = median_of(lookup_c);
}
BENCHMARK(BM_FreshProcessRatios)->UseManualTime()->Iterations(200)->Setup(bench::setup_checks);

}  // namespace

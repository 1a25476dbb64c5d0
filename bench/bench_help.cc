// The help walk: a whole walk of a built-in role against one ROWID-ordered SELECT of the same
// joined rows, at several table sizes, without the walk's listing (every call runs its
// statements), from the listing (warm), and the first walk that builds it; and the first command of
// a walk against the two formatted statements the walk ran for it before it read the table in one
// pass.
#include <chrono>
#include <cstdio>
#include <string>

#include "bench_support.h"
#include "db/db.h"
#include "db/memo.h"
#include "introspect/help_listing.h"
#include "rbac.h"

namespace {

constexpr const char *kJoinedRows =
    "SELECT Command_Name,Option,Requested_Access_Mode,fabadmin,Help,Standby_Available,Platform_Type,Hidden,"
    "Version,Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode FROM cli,mof WHERE "
    "MOF_Class=Class "
    "AND MOF_Property=Property ORDER BY cli.ROWID";

void BM_HelpSelect(benchmark::State &state) {
  sqlite3 *conn = bench::open_raw(db::paths::kStaticDb);
  {
    bench::Prepared rows(conn, kJoinedRows);
    for (auto _ : state) benchmark::DoNotOptimize(rows.run());
  }
  sqlite3_close(conn);
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HelpSelect)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(bench::setup_rows);

int walk() {
  rbac_cli_help_t help{};
  int pos = 0, commands = 0;
  while (rbac_cli_next_help_get(&help, &pos, 0) == RBAC_OK && help.command_name != nullptr) {
    ++commands;
    rbac_cli_free_help(&help);
  }
  rbac_cli_free_help(&help);
  return commands;
}

void BM_HelpWalk(benchmark::State &state) {
  bench::set_role("fabadmin");
  int commands = walk();
  for (auto _ : state) benchmark::DoNotOptimize(walk());
  rbac_close();
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["commands"] = commands;
}
BENCHMARK(BM_HelpWalk)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(1250)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(bench::setup_rows);

// The databases of range(0) rows with the listings on: the memo's switch on, none kept, and the
// generated files listed at once (they do not change while a figure is measured).
void setup_rows_listed(const benchmark::State &state) {
  bench::setup_rows(state);
  db::memo::set_enabled(true);
  db::memo::set_settle_ns(0);
  introspect::listing::clear();
}

// The walk from the listing: built by the walk before the loop, then every call a lookup.
void BM_HelpWalkListed(benchmark::State &state) {
  bench::set_role("fabadmin");
  int commands = walk();
  for (auto _ : state) benchmark::DoNotOptimize(walk());
  rbac_close();
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["commands"] = commands;
  state.counters["listing_bytes"] = static_cast<double>(introspect::listing::bytes());
}
BENCHMARK(BM_HelpWalkListed)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(setup_rows_listed);

// The first walk: the listing dropped before each, so its first call builds it in one pass.
void BM_HelpWalkListedFirst(benchmark::State &state) {
  bench::set_role("fabadmin");
  walk();  // the connections opened, the statements prepared
  for (auto _ : state) {
    introspect::listing::clear();
    benchmark::DoNotOptimize(walk());
  }
  rbac_close();
  state.counters["rows"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_HelpWalkListedFirst)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(setup_rows_listed);

// Both sides of the listed walk's ratios in one loop, alternating, so that they meet the same
// machine: one ROWID-ordered SELECT, one walk from the listing (warm); then a few first walks
// (listing dropped before each) against the same SELECT.  The ratios are the counters
// warm/select and first/select, and are printed as a line of their own.
void BM_HelpListedRatio(benchmark::State &state) {
  using Clock = std::chrono::steady_clock;
  auto ns = [](Clock::duration d) {
    return static_cast<double>(std::chrono::duration_cast<std::chrono::nanoseconds>(d).count());
  };
  sqlite3 *conn = bench::open_raw(db::paths::kStaticDb);
  bench::set_role("fabadmin");
  double select_ns = 0, warm_ns = 0, first_ns = 0;
  long long rounds = 0;
  {
    bench::Prepared rows(conn, kJoinedRows);
    walk();
    for (auto _ : state) {
      Clock::time_point t0 = Clock::now();
      benchmark::DoNotOptimize(rows.run());
      Clock::time_point t1 = Clock::now();
      benchmark::DoNotOptimize(walk());
      Clock::time_point t2 = Clock::now();
      select_ns += ns(t1 - t0);
      warm_ns += ns(t2 - t1);
      ++rounds;
    }
    constexpr int kFirstWalks = 3;
    double first_select_ns = 0;
    for (int i = 0; i < kFirstWalks; ++i) {
      Clock::time_point t0 = Clock::now();
      benchmark::DoNotOptimize(rows.run());
      Clock::time_point t1 = Clock::now();
      introspect::listing::clear();
      benchmark::DoNotOptimize(walk());
      Clock::time_point t2 = Clock::now();
      first_select_ns += ns(t1 - t0);
      first_ns += ns(t2 - t1);
    }
    first_ns /= first_select_ns;
  }
  rbac_close();
  sqlite3_close(conn);
  double warm = rounds > 0 ? warm_ns / select_ns : 0;
  state.counters["rows"] = static_cast<double>(state.range(0));
  state.counters["warm/select"] = warm;
  state.counters["first/select"] = first_ns;
  std::printf(
      "help walk from its listing / one ROWID-ordered SELECT, %lld rows: warm %.2f [goal <= 1.50: %s], "
      "first walk %.2f\n",
      static_cast<long long>(state.range(0)), warm, warm <= 1.5 ? "met" : "NOT MET", first_ns);
}
BENCHMARK(BM_HelpListedRatio)
    ->ArgName("rows")
    ->Arg(1000)
    ->Arg(5000)
    ->Arg(20000)
    ->Arg(100000)
    ->Setup(setup_rows_listed);

int first_command() {
  rbac_cli_help_t help{};
  int pos = 0;
  int rc = rbac_cli_next_help_get(&help, &pos, 0);
  rbac_cli_free_help(&help);
  return rc;
}

// The first command of a walk as the library hands it back, from kept statements.
void BM_HelpFirstCommand(benchmark::State &state) {
  bench::set_role("fabadmin");
  for (auto _ : state) benchmark::DoNotOptimize(first_command());
  rbac_close();
}
BENCHMARK(BM_HelpFirstCommand)->Setup(bench::setup_checks);

// The same with the thread's connections opened first.
void BM_HelpFirstCommandCold(benchmark::State &state) {
  bench::set_role("fabadmin");
  for (auto _ : state) {
    rbac_close();
    benchmark::DoNotOptimize(first_command());
  }
  rbac_close();
}
BENCHMARK(BM_HelpFirstCommandCold)->Setup(bench::setup_checks);

// The ROWID of the first command fabadmin is shown.
int first_shown_rowid(sqlite3 *conn) {
  bench::set_role("fabadmin");
  rbac_cli_help_t help{};
  int pos = 0;
  rbac_cli_next_help_get(&help, &pos, 0);
  sqlite3_stmt *stmt = nullptr;
  sqlite3_prepare_v2(conn, "SELECT MIN(ROWID) FROM cli WHERE Command_Name=?", -1, &stmt, nullptr);
  sqlite3_bind_text(stmt, 1, help.command_name, -1, SQLITE_TRANSIENT);
  int rowid = sqlite3_step(stmt) == SQLITE_ROW ? sqlite3_column_int(stmt, 0) : 1;
  sqlite3_finalize(stmt);
  rbac_cli_free_help(&help);
  rbac_close();
  return rowid;
}

// What the walk ran before for its first command: one formatted row statement per ROWID up to
// the first command shown, then the formatted count of that command's later rows.
void formatted_first_command(sqlite3 *conn, int first) {
  char **table = nullptr;
  int nrow = 0, ncol = 0;
  for (int rowid = 1; rowid <= first; ++rowid) {
    char *sql = sqlite3_mprintf(
        "SELECT "
        "Command_Name,Option,Requested_Access_Mode,%s,Help,Standby_Available,Platform_Type,Hidden,Version,"
        "Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode FROM %s,%s WHERE MOF_Class=Class AND "
        "MOF_Property=Property AND %s.ROWID=%d",
        "fabadmin", "cli", "mof", "cli", rowid);
    sqlite3_get_table(conn, sql, &table, &nrow, &ncol, nullptr);
    sqlite3_free(sql);
    if (rowid < first) sqlite3_free_table(table);
  }
  char *sql = sqlite3_mprintf(
      "SELECT COUNT(*) FROM %s,%s WHERE MOF_Class=Class AND MOF_Property=Property AND %s.ROWID>%d AND "
      "Command_Name='%q'",
      "cli", "mof", "cli", first, nrow > 0 ? table[ncol] : "");
  char **count = nullptr;
  sqlite3_get_table(conn, sql, &count, &nrow, &ncol, nullptr);
  sqlite3_free(sql);
  sqlite3_free_table(count);
  sqlite3_free_table(table);
}

void BM_HelpFirstCommandFormatted(benchmark::State &state) {
  sqlite3 *conn = bench::open_raw(db::paths::kStaticDb);
  int first = first_shown_rowid(conn);
  for (auto _ : state) formatted_first_command(conn, first);
  sqlite3_close(conn);
}
BENCHMARK(BM_HelpFirstCommandFormatted)->Setup(bench::setup_checks);

void BM_HelpFirstCommandColdFormatted(benchmark::State &state) {
  sqlite3 *probe = bench::open_raw(db::paths::kStaticDb);
  int first = first_shown_rowid(probe);
  sqlite3_close(probe);
  for (auto _ : state) {
    sqlite3 *conn = bench::open_raw(db::paths::kStaticDb);
    formatted_first_command(conn, first);
    sqlite3_close(conn);
  }
}
BENCHMARK(BM_HelpFirstCommandColdFormatted)->Setup(bench::setup_checks);

}  // namespace

// The help walk: a whole walk of a built-in role against one ROWID-ordered SELECT of the same
// joined rows, at three table sizes; and the first command of a walk against the two formatted
// statements the walk ran for it before it read the table in one pass.
#include <string>

#include "bench_support.h"
#include "db/db.h"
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
BENCHMARK(BM_HelpSelect)->ArgName("rows")->Arg(1250)->Arg(5000)->Arg(20000)->Setup(bench::setup_rows);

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
BENCHMARK(BM_HelpWalk)->ArgName("rows")->Arg(1250)->Arg(5000)->Arg(20000)->Setup(bench::setup_rows);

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

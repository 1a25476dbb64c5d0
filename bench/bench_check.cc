// The cost of one command check on a warm thread against its floor: the same join statement run
// directly on an open connection, measured in the same run.  The difference is the check's own
// work (environment, role and group lookups, statement building, the decision).
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "db/db.h"
#include "kestos_sim.h"
#include "trace/trace.h"

namespace {

constexpr const char *kSql = R"sql(
CREATE TABLE cli(Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,
  Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT, Remote_Domain_Execution TEXT,
  Analytics_Mode_Available TEXT);
CREATE INDEX cli_cmd ON cli(Command_Name, Option);
CREATE TABLE mof(Class TEXT, Property TEXT, Root TEXT);
CREATE INDEX mof_class ON mof(Class, Property);
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 500)
  INSERT INTO cli SELECT 'cmd' || i, '', 'Class' || (i % 60), '', 'O', 'N', '', 'Available' FROM n;
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 59)
  INSERT INTO mof SELECT 'Class' || i, '', 'OM' FROM n;
)sql";

void set_up() {
  static bool done = false;
  if (done) return;
  done = true;
  rbac_bench::write_database(db::paths::kStaticDb, kSql);
  kestos_sim::reset();
  kestos_sim::update([](kestos_sim::State &s) { s.role = "root"; });  // a group on every machine
}

int count_row(void *ctx, int, char **, char **) {
  ++*static_cast<int *>(ctx);
  return 0;
}

// Baseline: the built-in-role join alone, on the thread's open connection.
void BM_JoinStatementAlone(benchmark::State &state) {
  set_up();
  sqlite3 *conn = rbac_get_db()->db;
  for (auto _ : state) {
    int rows = 0;
    db::exec(conn, count_row, &rows,
             "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM %s,%s WHERE "
             "Command_Name='%q' AND Option='' AND Class=MOF_Class AND Property=MOF_Property;",
             "Root", schema::kMof, schema::kCli, "cmd250");
    benchmark::DoNotOptimize(rows);
  }
}
BENCHMARK(BM_JoinStatementAlone);

void BM_CommandCheck(benchmark::State &state) {
  set_up();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rbac_cli_cmd_check("/usr/bin/CMD250"));
    kestos_sim::clear_calls();  // keep the simulator's log from growing
  }
}
BENCHMARK(BM_CommandCheck);

// The same check with a sink set, as the rbac tool asks it: what following every step costs.  The
// built-in check above runs with no sink, where each step costs one test of the sink.
class CountingSink final : public trace::Sink {
 public:
  void step(const trace::Event &) override { ++steps; }
  long steps = 0;
};

void BM_CommandCheckTraced(benchmark::State &state) {
  set_up();
  CountingSink sink;
  trace::Scope scope(&sink);
  for (auto _ : state) {
    benchmark::DoNotOptimize(rbac_cli_cmd_check("/usr/bin/CMD250"));
    kestos_sim::clear_calls();
  }
  state.counters["steps"] =
      benchmark::Counter(static_cast<double>(sink.steps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_CommandCheckTraced);

void BM_AnyOptionCheck(benchmark::State &state) {
  set_up();
  for (auto _ : state) {
    benchmark::DoNotOptimize(rbac_cli_any_opt_check("cmd250"));
    kestos_sim::clear_calls();
  }
}
BENCHMARK(BM_AnyOptionCheck);

}  // namespace

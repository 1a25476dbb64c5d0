// Shared set-up of the benchmarks: generated databases at the fixed paths, the group files, the
// caller's role, SQLite's memory statistics, and the raw statements each figure is measured
// against.
#ifndef RBAC_BENCH_SUPPORT_H
#define RBAC_BENCH_SUPPORT_H

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <string>

namespace bench {

// The generated databases: `rows` rows of cli (commands of three and four rows in turn, so about
// 0.29 commands per row), every class and property in mof and udrole, an index on each table's
// key as in the shipped databases.  Written once per size; the thread's connections are closed
// when the files change.
void use_databases(int rows);
inline constexpr int kCheckRows = 5000;

// A command, an SNMP object and a class of the generated databases that fabadmin may use, and
// fabadmin's answer for each.
inline constexpr const char *kCommand = "cmd00251";
inline constexpr const char *kFamily = "family42";
inline constexpr unsigned kNominator = 1;
inline constexpr const char *kClass = "Class42";
inline constexpr int kUdroleId = 701;

// The group database of the benchmarks (group, passwd and nsswitch.conf under the relocated
// paths): root 0, fabadmin 600, auditor 700, udr_bench 701.
void write_group_files();

// The caller's role as the platform reports it.
void set_role(const char *role);

// Setup hooks: the databases for the checks (kCheckRows rows), or of range(0) rows, with the
// memory statistics on.
void setup_checks(const benchmark::State &);
void setup_rows(const benchmark::State &state);
// The library's memo of statement results is off in every figure but those set up by the
// *_memo hooks (on, emptied, files memoized at once since they do not change meanwhile).
void setup_checks_memo(const benchmark::State &);
void memstatus_from_arg_memo(const benchmark::State &state);
// The memo on for databases of range(0) rows.
void setup_rows_memo(const benchmark::State &state);
// The memo on but every file taken as just changed (the settling time never over): each
// statement's use of the memo validates and looks up, and nothing is ever stored.
void setup_checks_unsettled(const benchmark::State &);

// The process-wide memory statistics switched on or off (SQLite shut down and started again; no
// connection may be open).  Every benchmark sets it through one of these Setup hooks.
void memstatus_default(const benchmark::State &);
void memstatus_from_arg(const benchmark::State &state);  // range(0): 1 on, 0 off

// A connection of the benchmark's own to the static or dynamic database, opened as the library
// opens its own (read-write, empty-result callbacks on).
sqlite3 *open_raw(const char *path);

// A statement prepared once on a raw connection; run() binds texts, steps through every row
// reading each column, and resets it, as the library does with its kept statements.
class Prepared {
 public:
  Prepared(sqlite3 *conn, const char *sql);
  ~Prepared();
  Prepared(const Prepared &) = delete;
  Prepared &operator=(const Prepared &) = delete;
  // Binds the texts to ?1, ?2, ...; returns the number of rows.
  int run(std::initializer_list<const char *> texts = {});
  int run_number(long long value);

 private:
  int step_all();
  sqlite3_stmt *stmt_ = nullptr;
};

// The benchmark loop of one statement prepared on a connection of its own to `path`.
void prepared_loop(benchmark::State &state, const char *path, const char *sql,
                   std::initializer_list<const char *> texts = {});

// The statements the library's checks run, with fabadmin's column in place (the limits).
inline constexpr const char *kJoinSql =
    "SELECT Class,Property,Requested_Access_Mode,fabadmin,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND Option='' AND Class=MOF_Class AND Property=MOF_Property;";

// Runs one child of this program in `mode` and returns what it reports on standard output (a
// number of nanoseconds), or -1.
double run_child(const char *mode);
// In a child: the mode it was started in, or null in the benchmark program itself.
const char *child_mode(int argc, char **argv);
int run_as_child(const char *mode);

}  // namespace bench

#endif  // RBAC_BENCH_SUPPORT_H

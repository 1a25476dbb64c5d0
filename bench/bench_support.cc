/*
 * Builds the generated databases and group files the benchmarks read, and puts the process into a
 * known state before a figure is taken. The Setup hooks set the memo first, then the memory
 * statistics, then, where they need them, the databases; the last two steps remember their current
 * setting and return at once when it is unchanged. Raw figures go through prepared_loop and
 * Prepared on a connection of their own. run_child starts this program again in a given mode and
 * reads one number back through a pipe.
 */
#include "bench_support.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <string>

#include "db/db.h"
#include "db/memo.h"
#include "rbac.h"
#include "schema.h"

extern char **environ;

namespace bench_platform {
extern std::atomic<const char *> g_role;
}

namespace bench {

namespace {

// Does not return, so callers go on without handling the error themselves.
void fail(const std::string &what) {
  std::fprintf(stderr, "rbac_bench: %s\n", what.c_str());
  std::exit(2);
}

// Makes the directories above the file named by path, which must hold a slash. For /a/b/f, dir is
// /a/b and the loop makes /a at i = 2 and /a/b at i = 4. Results are ignored because the
// directories may exist already.
void make_dirs(const std::string &path) {
  std::string dir = path.substr(0, path.rfind('/'));
  for (std::size_t i = 1; i <= dir.size(); ++i)
    if (i == dir.size() || dir[i] == '/') mkdir(dir.substr(0, i).c_str(), 0777);
}

void exec_sql(sqlite3 *conn, const std::string &sql) {
  char *err = nullptr;
  if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK)
    fail(std::string("cannot build a database: ") + (err ? err : "?"));
}

void write_database(const char *path, const std::string &sql) {
  make_dirs(path);
  unlink(path);
  sqlite3 *conn = nullptr;
  if (sqlite3_open(path, &conn) != SQLITE_OK) fail(std::string("cannot create ") + path);
  // One transaction for the whole build, since SQLite would otherwise commit each statement
  // separately. The text must end with a semicolon, as COMMIT follows it directly.
  exec_sql(conn, "BEGIN;" + sql + "COMMIT;");
  sqlite3_close(conn);
}

// Command number of cli row i (1-based): rows come in blocks of seven, three rows for one command
// and four for the next; k is the row's place within its command.
constexpr const char *kCommandOfRow = "(2 * ((i - 1) / 7) + ((i - 1) % 7 >= 3))";
// Rows 1 to 3 are command 0 at places 0 to 2, rows 4 to 7 are command 1 at places 0 to 3, and row
// 8 begins command 2. Command 251, bench::kCommand, begins at row 879, so a smaller cli would not
// hold it.
constexpr const char *kPlaceOfRow = "(CASE WHEN (i - 1) % 7 < 3 THEN (i - 1) % 7 ELSE (i - 1) % 7 - 3 END)";
constexpr int kClasses = 400;

std::string static_sql(int rows) {
  std::string c = kCommandOfRow, k = kPlaceOfRow;
  // The shipped tables, constraints and indexes; mof's role columns are Root, fabadmin and auditor.
  rbac_test::Schema schema =
      rbac_test::Schema::static_db().shipped().roles("mof", {"Root", "fabadmin", "auditor"});
  std::string sql = schema.sql();
  sql += "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < " +
         std::to_string(kClasses - 1) + ") " + schema.insert_into("mof") +
         "SELECT 'Class' || i, p, 'OM', CASE WHEN i % 9 = 0 THEN 'O' ELSE 'OM' END, 'O' "
         "FROM n, "
         "(SELECT '' AS p UNION ALL SELECT 'p1' UNION ALL SELECT 'p2');";
  // Each row matches one row of mof: the class number wraps at kClasses, place 0 has an empty
  // option and property, and places 1, 2 and 3 take p2, p1 and p2. bench::kJoinSql finds the row
  // at place 0.
  sql +=
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
      ") " + schema.insert_into("cli") + "SELECT printf('cmd%05d', " + c + "), CASE WHEN " + k +
      " = 0 THEN '' ELSE '--option' || " + k + " END, 'Class' || (" + c + " % " + std::to_string(kClasses) +
      "), CASE WHEN " + k + " = 0 THEN '' ELSE 'p' || (1 + " + k + " % 2) END, CASE WHEN " + c +
      " % 5 = 0 THEN 'M' ELSE 'O' END, 'N', 'Allowed', 'Available', 'Allowed', 'ALL_SWITCHES', "
      "'PERMIT_BOTH_CONTEXT', 'Y', 'Y', 'Y', 'all', '1.0', CASE WHEN " +
      c +
      " % 23 = 0 THEN 'Y' ELSE 'N' END, (SELECT a FROM (SELECT 0 AS n, 'Diagnostics' AS a UNION ALL SELECT "
      "1, "
      "'Zoning' UNION ALL SELECT 2, 'Security' UNION ALL SELECT 3, 'FabricRouting' UNION ALL SELECT 4, "
      "'PortConfig' UNION ALL SELECT 5, 'SwitchConfig' UNION ALL SELECT 6, 'Licensing' UNION ALL SELECT 7, "
      "'Logging' UNION ALL SELECT 8, 'Monitoring' UNION ALL SELECT 9, 'Firmware' UNION ALL SELECT 10, "
      "'Accounts') WHERE n = " +
      c + " % 11), 'Shows or changes what the command is about, in one line of help text' FROM n;";
  // family0 to family199, each with the class of its own number, so bench::kFamily leads to
  // bench::kClass.
  sql += "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 199) " +
         schema.insert_into("snmp") + "SELECT 'family' || i, 1, 'Class' || (i % " + std::to_string(kClasses) +
         "), '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'Allowed' FROM n;";
  return sql;
}

// Copies its class and property pairs from mof, so the connection that runs this must have the
// static database attached under the name static.
std::string dynamic_sql() {
  rbac_test::Schema schema = rbac_test::Schema::dynamic_db().shipped().roles("udrole", {"Role1"});
  return schema.sql() + schema.insert_into("udrole") +
         "SELECT 'name', Class, Property, ROWID, CASE WHEN ROWID % 7 = 0 THEN 'O' ELSE 'OM' END FROM "
         "static.mof;";
}

void write_file(const char *path, const std::string &text) {
  make_dirs(path);
  FILE *f = std::fopen(path, "w");
  if (f == nullptr || std::fputs(text.c_str(), f) < 0 || std::fclose(f) != 0)
    fail(std::string("cannot write ") + path);
  // Settled long ago, so the group cache trusts it.
  timespec times[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
  utimensat(AT_FDCWD, path, times, 0);
}

}  // namespace

// current is the size last written by this process, so asking for 5000 rows twice in a row builds
// the files once. The static database is written first because the dynamic one is filled from it.
void use_databases(int rows) {
  static int current = 0;
  if (current == rows) return;
  rbac_close();
  make_dirs(db::paths::kLockFile);
  write_database(db::paths::kStaticDb, static_sql(rows));
  std::string attach = "ATTACH '" + std::string(db::paths::kStaticDb) + "' AS static;";
  make_dirs(db::paths::kDynamicDb);
  unlink(db::paths::kDynamicDb);
  sqlite3 *conn = nullptr;
  if (sqlite3_open(db::paths::kDynamicDb, &conn) != SQLITE_OK) fail("cannot create the dynamic database");
  // DETACH comes after COMMIT because SQLite refuses it inside a transaction.
  exec_sql(conn, attach + "BEGIN;" + dynamic_sql() + "COMMIT; DETACH static;");
  sqlite3_close(conn);
  current = rows;
}

void write_group_files() {
  write_file(db::paths::kGroupFile, "root:x:0:\nfabadmin:x:600:\nauditor:x:700:\nudr_bench:x:701:\n");
  write_file((std::string(db::paths::kGroupFile) + ".passwd").c_str(), "root:x:0:0:root:/root:/bin/sh\n");
  write_file(db::paths::kNsswitch, "passwd: files\ngroup: files\n");
}

// Keeps the pointer and not the text, so role must stay valid while the platform may report it; a
// string literal does.
void set_role(const char *role) { bench_platform::g_role.store(role, std::memory_order_relaxed); }

namespace {
void set_memstatus(bool on) {
  static int current = -1;
  if (current == static_cast<int>(on)) return;
  rbac_close();  // the main thread's connections; benchmark threads have ended with theirs
  // SQLite accepts this sqlite3_config option only while it is shut down, hence shutdown, config,
  // initialize in this order.
  if (sqlite3_shutdown() != SQLITE_OK || sqlite3_config(SQLITE_CONFIG_MEMSTATUS, on ? 1 : 0) != SQLITE_OK ||
      sqlite3_initialize() != SQLITE_OK)
    fail("cannot switch SQLite's memory statistics");
  current = on;
}
}  // namespace

// Emptying the memo keeps one figure from being answered with results stored during an earlier
// one.
void memo(bool on) {
  db::memo::clear();
  db::memo::set_enabled(on);
  // The generated files do not change while a figure is measured: memoized at once.
  db::memo::set_settle_ns(0);
}

void memstatus_default(const benchmark::State &) {
  memo(false);
  set_memstatus(true);
}
void setup_checks(const benchmark::State &) {
  memo(false);
  set_memstatus(true);
  use_databases(kCheckRows);
}
void setup_checks_memo(const benchmark::State &) {
  memo(true);
  set_memstatus(true);
  use_databases(kCheckRows);
}
void setup_rows_memo(const benchmark::State &state) {
  memo(true);
  set_memstatus(true);
  use_databases(static_cast<int>(state.range(0)));
}
void setup_checks_unsettled(const benchmark::State &) {
  memo(true);
  // Must follow memo(true), which sets the settling time to 0.
  db::memo::set_settle_ns(std::numeric_limits<long long>::max());
  set_memstatus(true);
  use_databases(kCheckRows);
}
void setup_rows(const benchmark::State &state) {
  memo(false);
  set_memstatus(true);
  use_databases(static_cast<int>(state.range(0)));
}
void memstatus_from_arg(const benchmark::State &state) {
  memo(false);
  set_memstatus(state.range(0) != 0);
}
void memstatus_from_arg_memo(const benchmark::State &state) {
  memo(true);
  set_memstatus(state.range(0) != 0);
}

// Without SQLITE_OPEN_CREATE a missing file is an error, not a new empty database.
sqlite3 *open_raw(const char *path) {
  sqlite3 *conn = nullptr;
  if (sqlite3_open_v2(path, &conn, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    fail("cannot open the database");
  exec_sql(conn, "PRAGMA empty_result_callbacks=1;");
  return conn;
}

Prepared::Prepared(sqlite3 *conn, const char *sql) {
  if (sqlite3_prepare_v3(conn, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK)
    fail(std::string("cannot prepare: ") + sqlite3_errmsg(conn));
}

Prepared::~Prepared() { sqlite3_finalize(stmt_); }

int Prepared::step_all() {
  int rows = 0;
  while (sqlite3_step(stmt_) == SQLITE_ROW) {
    int n = sqlite3_column_count(stmt_);
    for (int c = 0; c < n; ++c) benchmark::DoNotOptimize(sqlite3_column_text(stmt_, c));
    ++rows;
  }
  // A statement must be reset before it can be bound again; its bindings survive the reset.
  sqlite3_reset(stmt_);
  return rows;
}

// SQLITE_STATIC makes SQLite use the caller's texts without copying them, so they must stay valid
// while the statement runs. An empty list leaves earlier bindings in place.
int Prepared::run(std::initializer_list<const char *> texts) {
  int i = 1;
  for (const char *t : texts) sqlite3_bind_text(stmt_, i++, t, -1, SQLITE_STATIC);
  return step_all();
}

int Prepared::run_number(long long value) {
  sqlite3_bind_int64(stmt_, 1, value);
  return step_all();
}

void prepared_loop(benchmark::State &state, const char *path, const char *sql,
                   std::initializer_list<const char *> texts) {
  sqlite3 *conn = open_raw(path);
  {
    Prepared stmt(conn, sql);
    for (auto _ : state) benchmark::DoNotOptimize(stmt.run(texts));
  }
  // The block above has finalized the statement by now; sqlite3_close would refuse with it still
  // open.
  sqlite3_close(conn);
}

// ---- Children ---------------------------------------------------------------------------------

namespace {
constexpr const char *kChildFlag = "--rbac-bench-child=";
}

// Returns a pointer into argv, just past the flag; the bare flag gives an empty text, not null.
const char *child_mode(int argc, char **argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], kChildFlag, std::strlen(kChildFlag)) == 0)
      return argv[i] + std::strlen(kChildFlag);
  return nullptr;
}

double run_child(const char *mode) {
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::string flag = std::string(kChildFlag) + mode;
  char exe[] = "/proc/self/exe";
  char *argv[] = {exe, flag.data(), nullptr};
  pid_t pid = -1;
  int rc = posix_spawn(&pid, exe, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  // With the parent's copy still open, the read below would never see end of file from a child
  // that prints nothing.
  close(out[1]);
  if (rc != 0) {
    close(out[0]);
    return -1;
  }
  char buf[64] = {};
  ssize_t n = read(out[0], buf, sizeof buf - 1);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // No output, death by a signal and a nonzero exit status all count as failure, even when a
  // number was printed.
  if (n <= 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::strtod(buf, nullptr);
}

}  // namespace bench

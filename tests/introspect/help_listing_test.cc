// The help walk answered from the process's listing: for every position a caller can pass, each
// kind of walk and area gives exactly what the walk without the listing gives (command, texts,
// table, position, result, platform calls, elevation); a database changed in place, replaced by
// rename, deleted or recreated between calls is answered as a fresh process answers it; a file
// just changed, a WAL-mode database and the trace all bypass the listing; the bound holds; threads
// share listings; a fork child starts without them.
#include "introspect/help_listing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <functional>
#include <ostream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "db/memo.h"
#include "fixture.h"
#include "trace/trace.h"

namespace {

namespace listing = introspect::listing;
using rbac_test::case_name;

rbac_test::Schema static_schema() {
  return rbac_test::Schema::static_db()
      .roles("mof", {"Root", "fabadmin", "basicuser"})
      .column_default("cli", "Standby_Available", "Yes")
      .column_default("cli", "Platform_Type", "all")
      .column_default("cli", "Version", "1.0")
      .column_default("cli", "Analytics_Mode_Available", "A");
}

std::string cli(const std::string &rows) {
  return static_schema().sql("cli") +
         static_schema().insert("cli", {"rowid", "Command_Name", "Option", "MOF_Class", "MOF_Property",
                                        "Requested_Access_Mode", "RBAC_Privileged_Mode",
                                        "Remote_Domain_Execution", "Hidden", "Functional_Area", "Help"}) +
         rows + ";";
}

// Rep is stored twice in mof (the built-in count of a command's later rows counts both).
const std::string kMof =
    static_schema().sql("mof") + static_schema().insert("mof") +
    " ('Zone','','OM','OM','O'), ('Port','','OM','OM','O'), ('Policy','','OM','OM','OM'),"
    " ('Diag','','OM','O','O'), ('Rep','','OM','OM','O'), ('Rep','','OM','O','OM'),"
    " ('NullCell','','OM',NULL,NULL);";
// Role1: udr_first (701); Role5: remotedomain_lab (705).
const std::string kUdrole =
    rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role5"}).sql() +
    rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role5"}).insert("udrole") +
    " ('z','Zone','',1,'O','OM'), ('p','Policy','',3,'OM','OM'), ('d','Diag','',4,'O','I'),"
    " ('g','Ghost','',6,'OM','O'), ('r','Rep','',7,'OM',NULL), ('n','NullCell','',8,NULL,'O');";

// ROWIDs below 1 (reached from negative positions), a command over three rows of which the first is
// hidden, a command over rows of the twice-stored class, privileged rows, a hidden row, a request of
// "N", a row without a `mof` row (9), a gap (after 14), rows on both sides of INT_MAX, NULLs.
// rowid, command, option, class, property, requested, privileged, remote-domain, hidden, area, help
const std::string kRows =
    cli("(-1,'neg','','Zone','','O','N','A','N','Zoning','below one'),"
        "(0, 'zero','','Zone','','O','Y','A','N','Logging','at zero'),"
        "(1, 'cfg','','Zone','','O','N','A','Y','Zoning','h1'),"
        "(2, 'cfg','--a','Zone','','O','N','A','N','Zoning','h2'),"
        "(3, 'cfg','--b','Zone','','O','N','A','N','Monitoring','h3'),"
        "(4, 'rep','','Rep','','M','Y','xAx','N','Monitoring','twice'),"
        "(5, 'rep','--x','Rep','','O','N','A','N','Monitoring',NULL),"
        "(6, 'portdisable','','Port','','M','Y','NA','N','Accounts','p'),"
        "(7, 'secpolicy','','Policy','','OM','Y','A','Y','Security','s'),"
        "(8, 'nobody','','Zone','','N','N','A','N','Zoning','n'),"
        "(9, 'orphan','','Ghost','','O','N','A','N','Zoning','o'),"
        "(10,'diag','','Diag','','O','N','no','N','logging','d'),"
        "(11,'nullcell','','NullCell','','O','N','A',NULL,NULL,'nc'),"
        "(12,'last','','Zone','','O','Y','A','N','Monitoring','l'),"
        "(13,'last','--y','Zone','','O','N','A','N','Monitoring','l2'),"
        "(14,'tail','','Policy','','O','N','A','N','Zoning','t'),"
        "(16,'aftergap','','Zone','','O','N','A','N','Zoning','g'),"
        "(2147483646,'high','','Zone','','O','N','A','N','Zoning','h'),"
        "(2147483647,'top','','Zone','','O','Y','A','N','Zoning','t'),"
        "(2147483648,'beyond','','Zone','','O','N','A','N','Zoning','b')");

const std::vector<int> kPositions = [] {
  std::vector<int> p = {INT_MIN, -3, -2, -1};
  for (int i = 0; i <= 17; ++i) p.push_back(i);
  for (int i : {INT_MAX - 3, INT_MAX - 2, INT_MAX - 1, INT_MAX}) p.push_back(i);
  return p;
}();

// One kind of caller: a role as the platform reports it, or (column set) the user-defined walk
// called directly with its column.  `columns` is the width of the cursor's table.
struct Caller {
  const char *name;
  const char *role;
  const char *column;
  int columns;
};
const Caller kCallers[] = {
    {"built_in_om", "fabadmin", nullptr, 12},         {"built_in_o", "basicuser", nullptr, 12},
    {"remote_domain", "remotedomain", nullptr, 12},   {"user_defined_by_role", "udr_first", nullptr, 13},
    {"user_defined_by_column", nullptr, "Role5", 13},
};
void PrintTo(const Caller &c, std::ostream *os) { *os << c.name; }
const unsigned kAreas[] = {0, 2, 8, 9, 11};

// Everything a call leaves: its result, the position, every cursor field and the table's cells,
// and the platform calls it made (the elevation among them).
std::string describe(int rc, int pos, const rbac_cli_help_t &h, int columns) {
  auto text = [](const char *t) { return t == nullptr ? std::string("<null>") : "'" + std::string(t) + "'"; };
  std::string out = "rc=" + std::to_string(rc) + " pos=" + std::to_string(pos) + " cursor:";
  for (const char *t : {h.command_name, h.option, h.standby_available, h.platform_type, h.version, h.help,
                        h.analytics_mode_available, h.privileged_mode})
    out += " " + text(t);
  out += " table:";
  if (h.table != nullptr)
    for (int i = 0; i < 2 * columns; ++i) out += " " + text(h.table[i]);
  out += " calls:";
  for (const kestos_sim::Call &c : kestos_sim::calls()) {
    out += " " + c.fn + "(";
    for (const std::string &a : c.args) out += a + ",";
    out += ")";
  }
  return out;
}

class ListingTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_fixture(kRows);
    listing::clear();
    db::memo::set_enabled(true);
    db::memo::set_settle_ns(0);  // the files are aged below; let listings be built at once
  }
  void TearDown() override {
    rbac_cli_free_help(&cursor_);
    db::memo::set_settle_ns(2'000'000'000);
    db::memo::set_enabled(true);
    listing::clear();
    RbacTest::TearDown();
  }
  // Writes the databases and dates them `age` seconds back, so that a later change in place gives
  // them other times whatever the clock's tick.
  void write_fixture(const std::string &rows, int age = 100) {
    write_static(rows + kMof);
    write_dynamic(kUdrole);
    date(db::paths::kStaticDb, age);
    date(db::paths::kDynamicDb, age);
  }
  static void date(const char *path, int seconds_ago) {
    timespec times[2] = {{time(nullptr) - seconds_ago, 0}, {time(nullptr) - seconds_ago, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path, times, 0), 0) << path;
  }
  // One call from `start` with the cursor as a caller leaves it after an earlier command (so that a
  // call that hands nothing back shows it untouched).
  std::string call(const Caller &c, int start, unsigned area) {
    rbac_cli_free_help(&cursor_);
    if (c.role != nullptr) set_role(c.role);
    bool on = db::memo::enabled();
    db::memo::set_enabled(false);
    int pos = 1;
    if (c.column != nullptr)
      rbac_udrole_get_help(c.column, &cursor_, &pos, 0);
    else
      rbac_cli_next_help_get(&cursor_, &pos, 0);
    db::memo::set_enabled(on);
    kestos_sim::clear_calls();
    pos = start;
    int rc = c.column != nullptr ? rbac_udrole_get_help(c.column, &cursor_, &pos, area)
                                 : rbac_cli_next_help_get(&cursor_, &pos, area);
    return describe(rc, pos, cursor_, c.columns);
  }
  // The answers from every position, with listings or without.
  std::vector<std::string> sweep(const Caller &c, unsigned area, bool listings) {
    db::memo::set_enabled(listings);
    std::vector<std::string> out;
    for (int p : kPositions) out.push_back("from " + std::to_string(p) + ": " + call(c, p, area));
    db::memo::set_enabled(true);
    return out;
  }
  rbac_cli_help_t cursor_{};
};

// ---- Every position, every kind of walk and area ----------------------------------------------

class EveryPosition : public ListingTest, public ::testing::WithParamInterface<Caller> {};

TEST_P(EveryPosition, TheListingAnswersAsTheWalkWithoutIt) {
  const Caller &c = GetParam();
  for (unsigned area : kAreas) {
    std::vector<std::string> want = sweep(c, area, false);
    unsigned long long hits = listing::hits(), builds = listing::builds();
    EXPECT_EQ(sweep(c, area, true), want) << "area " << area;
    // Built at the first call, then every call but the one from INT_MAX (which reads nothing) is
    // a lookup.
    EXPECT_EQ(listing::builds(), builds + 1) << "area " << area;
    EXPECT_EQ(listing::hits(), hits + kPositions.size() - 2) << "area " << area;
    // And again, every answer from the kept listing.
    EXPECT_EQ(sweep(c, area, true), want) << "area " << area;
  }
}

INSTANTIATE_TEST_SUITE_P(Callers, EveryPosition, ::testing::ValuesIn(kCallers), case_name<Caller>);

TEST_F(ListingTest, WholeWalksFromTheListingHandBackTheSameCommands) {
  // A caller's walk from 0: the commands, in order, with the positions, both ways.
  for (const Caller &c : kCallers) {
    std::vector<std::string> with, without;
    for (bool on : {false, true}) {
      db::memo::set_enabled(on);
      if (c.role != nullptr) set_role(c.role);
      std::vector<std::string> &seen = on ? with : without;
      int pos = 0;
      for (int guard = 0; guard < 30; ++guard) {
        int rc = c.column != nullptr ? rbac_udrole_get_help(c.column, &cursor_, &pos, 0)
                                     : rbac_cli_next_help_get(&cursor_, &pos, 0);
        if (rc != 0 || cursor_.command_name == nullptr) break;
        seen.push_back(std::string(cursor_.command_name) + " " + cursor_.option + "@" + std::to_string(pos));
        rbac_cli_free_help(&cursor_);
      }
    }
    EXPECT_EQ(with, without) << c.name;
    EXPECT_FALSE(with.empty()) << c.name;
  }
}

// ---- Failures are the walk's own ----------------------------------------------------------------

TEST_F(ListingTest, AWalkThatFailsIsNotListedAndFailsAsWithout) {
  const Caller no_column{"no_mof_column", "switchadmin", nullptr, 12};
  const Caller no_udrole_column{"no_udrole_column", nullptr, "Role4", 13};
  for (const Caller &c : {no_column, no_udrole_column}) {
    std::vector<std::string> want = sweep(c, 0, false);
    EXPECT_EQ(sweep(c, 0, true), want) << c.name;
    EXPECT_EQ(listing::listings(), 0u) << c.name;
  }
}

// ---- Changes between calls -----------------------------------------------------------------------

// What a fresh process answers now: a fork child, which starts without listings and without the
// parent's connections, sweeps and writes the answers down a pipe.
std::string fresh_answers(const std::function<std::vector<std::string>()> &sweep) {
  int fds[2];
  if (pipe(fds) != 0) return "pipe failed";
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    std::string out = listing::listings() == 0 ? "" : "listings inherited\n";
    for (const std::string &line : sweep()) out += line + "\n";
    std::size_t done = 0;
    while (done < out.size()) {
      ssize_t n = write(fds[1], out.data() + done, out.size() - done);
      if (n <= 0) _exit(2);
      done += static_cast<std::size_t>(n);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) got.append(buf, static_cast<std::size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) got += "child failed";
  return got;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string out;
  for (const std::string &l : lines) out += l + "\n";
  return out;
}

struct ChangeCase {
  const char *name;
  void (*change)(ListingTest &);
};

void PrintTo(const ChangeCase &c, std::ostream *os) { *os << c.name; }

// Another writer's connection, one statement.
void write_in_place(const char *path, const char *sql) {
  sqlite3 *writer = nullptr;
  ASSERT_EQ(sqlite3_open(path, &writer), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(writer, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(writer);
}

// A new database written beside and renamed over the path.
void replace_by_rename(const std::string &rows) {
  std::string tmp = std::string(db::paths::kStaticDb) + ".new";
  rbac_test::write_database(tmp, rows + kMof);
  ASSERT_EQ(rename(tmp.c_str(), db::paths::kStaticDb), 0);
}

const std::string kOtherRows =
    cli("(1,'other','','Zone','','O','N','A','N','Zoning','x'), "
        "(2,'cfg','--a','Zone','','O','Y','A','N','Zoning',"
        "'y'), (3,'cfg','--b','Diag','','O','N','A','N','Monitoring','z')");

const ChangeCase kChanges[] = {
    // Same size in place: the times tell it.
    {"cli_changed_in_place",
     [](ListingTest &) {
       write_in_place(db::paths::kStaticDb,
                      "UPDATE cli SET Hidden='Y' WHERE rowid=2; UPDATE cli SET "
                      "Hidden='N' WHERE rowid=1;");
     }},
    {"mof_cell_changed_in_place",
     [](ListingTest &) {
       write_in_place(db::paths::kStaticDb, "UPDATE mof SET fabadmin='O', basicuser='OM';");
     }},
    {"rows_added_in_place",
     [](ListingTest &) {
       write_in_place(
           db::paths::kStaticDb,
           "INSERT INTO cli (rowid,Command_Name,Option,MOF_Class,MOF_Property,Requested_Access_Mode,"
           "RBAC_Privileged_Mode,Remote_Domain_Execution,Hidden,Functional_Area,Help) VALUES "
           "(15,'filled','','Zone','','O','N','A','N','Zoning','f');");
     }},
    {"udrole_changed_in_place",
     [](ListingTest &) {
       write_in_place(db::paths::kDynamicDb, "UPDATE udrole SET Role1='I', Role5='OM';");
     }},
    {"replaced_by_rename", [](ListingTest &) { replace_by_rename(kOtherRows); }},
    {"deleted", [](ListingTest &) { rbac_test::remove_file(db::paths::kStaticDb); }},
    {"deleted_and_recreated",
     [](ListingTest &) {
       rbac_test::remove_file(db::paths::kStaticDb);
       rbac_test::write_database(db::paths::kStaticDb, kOtherRows + kMof);
     }},
};

class ChangeBetweenCalls : public ListingTest,
                           public ::testing::WithParamInterface<std::tuple<ChangeCase, Caller>> {};

TEST_P(ChangeBetweenCalls, AnswersEqualAFreshProcesss) {
  // Named copies, not structured bindings: lambdas below capture them (clang 14 allows no
  // capture of a binding).
  const ChangeCase &change = std::get<0>(GetParam());
  const Caller &c = std::get<1>(GetParam());
  for (unsigned area : {0u, 9u}) {
    listing::clear();
    write_fixture(kRows);
    rbac_close();
    // Warm: the listing is built and used.
    std::vector<std::string> before = sweep(c, area, true);
    ASSERT_EQ(joined(before), fresh_answers([&] { return sweep(c, area, false); }));
    ASSERT_GT(listing::listings(), 0u);
    change.change(*this);
    // The first sweep after the change (listing of the old file kept), then one from the listing
    // built from the new file.
    for (int round = 0; round < 2; ++round)
      EXPECT_EQ(joined(sweep(c, area, true)), fresh_answers([&] { return sweep(c, area, false); }))
          << "area " << area << " round " << round;
  }
}

INSTANTIATE_TEST_SUITE_P(Changes, ChangeBetweenCalls,
                         ::testing::Combine(::testing::ValuesIn(kChanges), ::testing::ValuesIn(kCallers)),
                         [](const ::testing::TestParamInfo<std::tuple<ChangeCase, Caller>> &p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// ---- Bypasses --------------------------------------------------------------------------------------

TEST_F(ListingTest, AFileChangedWithinTheSettlingTimeIsNeverListed) {
  db::memo::set_settle_ns(3'600'000'000'000);  // an hour: the fixture's files are younger
  unsigned long long builds = listing::builds();
  for (const Caller &c : kCallers) {
    std::vector<std::string> want = sweep(c, 0, false);
    EXPECT_EQ(sweep(c, 0, true), want) << c.name;
  }
  EXPECT_EQ(listing::builds(), builds);
  EXPECT_EQ(listing::listings(), 0u);
  // The dynamic database alone too young (its times ahead of the clock, as after a change from a
  // machine whose clock runs ahead): built-in walks are listed, user-defined ones are not.
  db::memo::set_settle_ns(0);
  date(db::paths::kDynamicDb, -3600);
  for (const Caller &c : kCallers) {
    std::vector<std::string> want = sweep(c, 0, false);
    EXPECT_EQ(sweep(c, 0, true), want) << c.name;
  }
  EXPECT_EQ(listing::listings(), 3u) << "the two built-in walks and the remote-domain walk";
}

struct WalCase {
  const char *name;
  const char *path;
  Caller caller;
};
void PrintTo(const WalCase &w, std::ostream *os) { *os << w.name; }
const WalCase kWal[] = {
    {"static_database", db::paths::kStaticDb, kCallers[0]},
    {"static_database_user_defined", db::paths::kStaticDb, kCallers[4]},
    {"dynamic_database", db::paths::kDynamicDb, kCallers[4]},
};

class WalMode : public ListingTest, public ::testing::WithParamInterface<WalCase> {};

TEST_P(WalMode, ADatabaseWithItsWalFileBesideItIsNeverListed) {
  const WalCase &w = GetParam();
  std::vector<std::string> want = sweep(w.caller, 0, false);
  // Another connection keeps the database in WAL mode, so its -wal file stays beside it.
  sqlite3 *wal = nullptr;
  ASSERT_EQ(sqlite3_open(w.path, &wal), SQLITE_OK);
  ASSERT_EQ(
      sqlite3_exec(wal, "PRAGMA journal_mode=WAL; SELECT * FROM sqlite_master;", nullptr, nullptr, nullptr),
      SQLITE_OK);
  struct stat st;
  ASSERT_EQ(stat((std::string(w.path) + "-wal").c_str(), &st), 0);
  rbac_close();
  unsigned long long builds = listing::builds();
  EXPECT_EQ(sweep(w.caller, 0, true), want);
  EXPECT_EQ(listing::builds(), builds);
  EXPECT_EQ(listing::listings(), 0u);
  rbac_close();
  ASSERT_EQ(sqlite3_exec(wal, "PRAGMA journal_mode=DELETE;", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(wal);
}

INSTANTIATE_TEST_SUITE_P(Databases, WalMode, ::testing::ValuesIn(kWal), case_name<WalCase>);

// Records nothing: only being set matters.
class NullSink : public trace::Sink {
 public:
  void record(const trace::Record &) override {}
};

TEST_F(ListingTest, TheTraceBypassesTheListingAndAnswersAlike) {
  for (const Caller &c : kCallers) {
    std::vector<std::string> want = sweep(c, 0, false);
    ASSERT_EQ(sweep(c, 0, true), want) << c.name;  // listed
    unsigned long long hits = listing::hits();
    NullSink sink;
    {
      trace::Scope scope(&sink);
      EXPECT_EQ(sweep(c, 0, true), want) << c.name;
    }
    EXPECT_EQ(listing::hits(), hits) << c.name;
    EXPECT_EQ(sweep(c, 0, true), want) << c.name;
    EXPECT_GT(listing::hits(), hits) << c.name;
  }
}

// ---- Memory ------------------------------------------------------------------------------------------

TEST_F(ListingTest, AWalkTooLargeToKeepRunsAsWithoutAndIsNotBuiltAgain) {
  // Every row a command of its own with a help text of its own: far more than the bound.
  std::string rows =
      static_schema().sql("cli") +
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 30000) " +
      "INSERT INTO cli (rowid,Command_Name,Option,MOF_Class,MOF_Property,Requested_Access_Mode,"
      "RBAC_Privileged_Mode,Remote_Domain_Execution,Hidden,Functional_Area,Help) SELECT i, "
      "printf('command%06d', i), '', 'Zone', '', 'O', 'N', 'A', 'N', 'Zoning', "
      "printf('%0100d', i) FROM n;"
      // The shipped index, which the count of a command's later rows searches.
      "CREATE UNIQUE INDEX cli_command_option ON cli (Command_Name, Option);";
  write_fixture(rows);
  const Caller &c = kCallers[0];
  std::vector<int> positions = {0, 1, 15000, 29999, 30000};
  std::vector<std::string> want, got;
  db::memo::set_enabled(false);
  for (int p : positions) want.push_back(call(c, p, 0));
  db::memo::set_enabled(true);
  unsigned long long builds = listing::builds(), hits = listing::hits();
  for (int p : positions) got.push_back(call(c, p, 0));
  EXPECT_EQ(got, want);
  EXPECT_EQ(listing::builds(), builds + 1) << "one pass, stopped at the bound; its marker is kept";
  EXPECT_EQ(listing::hits(), hits) << "a marker answers nothing";
  EXPECT_EQ(listing::listings(), 1u);
  EXPECT_LT(listing::bytes(), 4096u) << "only the marker";
}

TEST_F(ListingTest, ManyWalksStayWithinTheSlotsAndTheBound) {
  // 12 areas of five kinds of walk: more listings than are kept.
  for (const Caller &c : kCallers)
    for (unsigned area = 0; area <= 11; ++area) {
      call(c, 0, area);
      EXPECT_LE(listing::listings(), static_cast<std::size_t>(listing::kSlots));
      EXPECT_LE(listing::bytes(), listing::kBudgetBytes);
    }
  EXPECT_EQ(listing::listings(), static_cast<std::size_t>(listing::kSlots));
  // The newest are kept, the oldest went: the last walk is a lookup, the first is built again.
  unsigned long long hits = listing::hits(), builds = listing::builds();
  call(kCallers[4], 0, 11);
  EXPECT_EQ(listing::hits(), hits + 1);
  call(kCallers[0], 0, 0);
  EXPECT_EQ(listing::builds(), builds + 1);
}

// ---- Fork and threads ----------------------------------------------------------------------------------

TEST_F(ListingTest, AForkChildStartsWithoutListings) {
  const Caller &c = kCallers[0];
  std::vector<std::string> want = sweep(c, 0, true);
  ASSERT_GT(listing::listings(), 0u);
  pid_t pid = fork();
  if (pid == 0) {
    // Exit codes: 0 none inherited, then built and used alike; 1 inherited; 2 answers differ.
    if (listing::listings() != 0 || listing::bytes() != 0) _exit(1);
    _exit(sweep(c, 0, true) == want && listing::listings() == 1 ? 0 : 2);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// Whole walks on eight threads sharing the listings, while one more thread drops them again and
// again (so that builds, stores, lookups and releases of different threads meet).
TEST_F(ListingTest, ThreadsShareTheListingsAndEachWalksRight) {
  // The platform's role is one for the process: fabadmin's walks, and the user-defined walks
  // by column (no role lookup), in several areas.
  struct Walk {
    const char *column;
    unsigned area;
    std::vector<std::string> want;
  };
  std::vector<Walk> walks;
  for (unsigned area : {0u, 2u, 9u, 11u}) walks.push_back({nullptr, area, {}});
  for (const char *column : {"Role1", "Role5"})
    for (unsigned area : {0u, 9u}) walks.push_back({column, area, {}});
  set_role("fabadmin");
  auto walk = [](const Walk &w) {
    std::vector<std::string> seen;
    rbac_cli_help_t h{};
    int pos = 0;
    for (int guard = 0; guard < 30; ++guard) {
      int rc = w.column != nullptr ? rbac_udrole_get_help(w.column, &h, &pos, w.area)
                                   : rbac_cli_next_help_get(&h, &pos, w.area);
      if (rc != 0 || h.command_name == nullptr) break;
      seen.push_back(std::string(h.command_name) + " " + h.option + "@" + std::to_string(pos));
      rbac_cli_free_help(&h);
    }
    rbac_cli_free_help(&h);
    return seen;
  };
  db::memo::set_enabled(false);
  for (Walk &w : walks) {
    w.want = walk(w);
    ASSERT_FALSE(w.want.empty());
  }
  db::memo::set_enabled(true);
  // Eight threads walk at once: first sharing the listings, then while another thread drops them
  // over and over (a walk may then find its listing gone at any call).  Every walk must give what
  // it gives without listings.  The listings must have answered in the first round, which nothing
  // drops; how often they answer in the second depends on the dropper's timing.
  auto run_threads = [&walks, &walk](bool drop) {
    std::vector<int> wrong(8, 0);
    std::atomic<bool> done{false};
    std::thread dropper([&done, drop] {
      while (drop && !done.load()) {
        listing::clear();
        std::this_thread::yield();
      }
    });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
      threads.emplace_back([t, &walks, &wrong, &walk] {
        for (int i = 0; i < 40; ++i) {
          const Walk &w = walks[static_cast<std::size_t>(t + i) % walks.size()];
          if (walk(w) != w.want) ++wrong[static_cast<std::size_t>(t)];
        }
        rbac_close();
      });
    for (std::thread &th : threads) th.join();
    done.store(true);
    dropper.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[static_cast<std::size_t>(t)], 0) << "thread " << t << " drop " << drop;
  };
  unsigned long long hits = listing::hits();
  run_threads(false);
  EXPECT_GT(listing::hits(), hits);
  run_threads(true);
}

}  // namespace

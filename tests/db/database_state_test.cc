// Every family of calls against databases in the states a switch can leave them in: missing,
// empty, not a database, without the cli table, in a writer's transaction.  A missing database is
// reported as no connection and never created; a writer's transaction is waited for; the other
// states are failed statements.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "fixture.h"
#include "small_db.h"

namespace {


// One call of a family, as the given role.
struct Family {
  const char *name;
  const char *role;
  int (*ask)();
};

// A help call's result, or kWalkOver for a 0 that handed no command back.
constexpr int kWalkOver = 1000;
int help_call() {
  rbac_cli_help_t help{};
  int pos = 0;
  int rc = rbac_cli_next_help_get(&help, &pos, 0);
  if (rc == RBAC_OK && help.command_name == nullptr) rc = kWalkOver;
  rbac_cli_free_help(&help);
  return rc;
}

int listing(int rc, rbac_val_t *vals, int nvals) {
  if (vals != nullptr) {
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  return rc;
}

const Family kFamilies[] = {
    {"command", "fabadmin", [] { return rbac_cli_cmd_check("zoneshow"); }},
    {"any_option", "fabadmin", [] { return rbac_cli_any_opt_check("zoneshow"); }},
    {"user_defined_command", "udr_first", [] { return rbac_cli_cmd_check("zoneshow"); }},
    {"snmp", "fabadmin", [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); }},
    {"snmp_user_defined", "udr_first", [] { return rbac_snmp_check("zoneEntry", 1, 1, 0); }},
    {"class", "fabadmin", [] { return rbac_class_check("Zone", nullptr, 1, nullptr); }},
    {"context", "fabadmin", [] { return rbac_vf_type_get("zoneshow", nullptr); }},
    {"option_map", "fabadmin",
     [] {
       rbac_opt_ctx_map map{};
       std::strcpy(map.cmd, "zoneshow");
       int rc = rbac_get_option_context_map(&map);
       for (int i = 0; map.entries != nullptr && map.entries[i] != nullptr; ++i) std::free(map.entries[i]);
       std::free(map.entries);
       return rc;
     }},
    {"roles_listing", "fabadmin",
     [] {
       rbac_val_t *vals = nullptr;
       int nvals = 0;
       int rc = rbac_role_retrieve(&vals, &nvals);
       return listing(rc, vals, nvals);
     }},
    {"user_defined_permissions", "udr_first",
     [] {
       rbac_val_t *vals = nullptr;
       int nvals = 0;
       int rc = rbac_perms_role_query("udr_first", &vals, &nvals);
       return listing(rc, vals, nvals);
     }},
    {"help_built_in", "fabadmin", help_call},
    {"help_remote_domain", "remotedomain", help_call},
    {"help_user_defined", "udr_first", help_call},
};

const Family *family(const std::string &name) {
  for (const Family &f : kFamilies)
    if (name == f.name) return &f;
  return nullptr;
}

class DatabaseStateTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(db_test::zone_static_sql());
    write_dynamic(db_test::zone_dynamic_sql());
  }
  // The family's answer, its printed lines kept out of the test's output.
  static int ask(const Family &f) {
    set_role(f.role);
    int rc = 0;
    rbac_test::capture([&] { rc = f.ask(); });
    rbac_close();
    kestos_sim::clear_calls();
    return rc;
  }
};

bool exists(const char *path) {
  struct stat st;
  return stat(path, &st) == 0;
}

// ---- A missing database -----------------------------------------------------------------------

struct MissingCase {
  const char *family;
  bool dynamic;  // the dynamic database is missing, else the static one
  int want;
};

const MissingCase kMissing[] = {
    {"command", false, RBAC_ENOCONN},
    {"any_option", false, RBAC_ENOCONN},
    {"user_defined_command", false, RBAC_ENOCONN},
    {"snmp", false, RBAC_ENOCONN},
    {"class", false, RBAC_ENOCONN},
    {"context", false, RBAC_ENOCONN},
    {"option_map", false, RBAC_ENOCONN},
    {"roles_listing", false, RBAC_ENOCONN},
    {"help_built_in", false, RBAC_ENOCONN},
    {"help_remote_domain", false, RBAC_ENOCONN},
    {"help_user_defined", false, RBAC_ENOCONN},
    {"user_defined_command", true, RBAC_ENOCONN},
    {"snmp_user_defined", true, RBAC_ENOCONN},
    {"user_defined_permissions", true, RBAC_ENOCONN},
    {"help_user_defined", true, RBAC_ENOCONN},
};

class MissingDatabase : public DatabaseStateTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingDatabase, IsNoConnectionAndIsNotCreated) {
  const MissingCase &c = GetParam();
  const char *path = c.dynamic ? db::paths::kDynamicDb : db::paths::kStaticDb;
  rbac_test::remove_file(path);
  const Family *f = family(c.family);
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ask(*f), c.want);
  EXPECT_FALSE(exists(path)) << "the library wrote a database file at " << path;
}

std::string missing_name(const ::testing::TestParamInfo<MissingCase> &p) {
  return std::string(p.param.dynamic ? "dynamic_" : "static_") + p.param.family;
}

INSTANTIATE_TEST_SUITE_P(Families, MissingDatabase, ::testing::ValuesIn(kMissing), missing_name);

// ---- Damaged databases: the help walks ------------------------------------------------------------

enum class Damage { kEmpty, kNotADatabase, kNoCliTable, kLockedOut };

void damage(const char *path, Damage d) {
  rbac_test::remove_file(path);
  if (d == Damage::kNoCliTable) {
    // mof and udrole with one role each, in a file without cli (nor snmp).
    rbac_test::Schema built_in = rbac_test::Schema::static_db().roles("mof", {"fabadmin"});
    built_in.without_table("cli").without_table("snmp");
    rbac_test::Schema user_defined = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
    user_defined.only_columns("udrole", {"Class", "Property", "Role1"});
    rbac_test::write_database(path, built_in.sql() + user_defined.sql());
    return;
  }
  int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  if (d == Damage::kNotADatabase) {
    std::string text(4096, 'x');
    ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  close(fd);
}

struct DamageCase {
  const char *name;
  const char *family;
  Damage damage;
  int want;
};

const DamageCase kHelpDamage[] = {
    {"built_in_empty", "help_built_in", Damage::kEmpty, SQLITE_ERROR},
    {"built_in_not_a_database", "help_built_in", Damage::kNotADatabase, SQLITE_NOTADB},
    {"built_in_no_cli_table", "help_built_in", Damage::kNoCliTable, SQLITE_ERROR},
    {"built_in_locked_out", "help_built_in", Damage::kLockedOut, SQLITE_BUSY},
    {"remote_domain_empty", "help_remote_domain", Damage::kEmpty, SQLITE_ERROR},
    {"remote_domain_not_a_database", "help_remote_domain", Damage::kNotADatabase, SQLITE_NOTADB},
    {"remote_domain_no_cli_table", "help_remote_domain", Damage::kNoCliTable, SQLITE_ERROR},
    {"remote_domain_locked_out", "help_remote_domain", Damage::kLockedOut, SQLITE_BUSY},
    {"user_defined_empty", "help_user_defined", Damage::kEmpty, SQLITE_ERROR},
    {"user_defined_not_a_database", "help_user_defined", Damage::kNotADatabase, SQLITE_NOTADB},
    {"user_defined_no_cli_table", "help_user_defined", Damage::kNoCliTable, SQLITE_ERROR},
    {"user_defined_locked_out", "help_user_defined", Damage::kLockedOut, SQLITE_BUSY},
};

class DamagedHelp : public DatabaseStateTest, public ::testing::WithParamInterface<DamageCase> {};

// ---- A writer's transaction ----------------------------------------------------------------------

// Another process holds `path` in an exclusive transaction (no reader may start) for kHoldMs from
// the moment it says so, then commits: the role-management service writing the database.
class Writer {
 public:
  static constexpr int kHoldMs = 250;
  explicit Writer(const char *path) {
    int report[2];
    if (pipe(report) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(report[0]);
      sqlite3 *conn = nullptr;
      char said = 'F';
      if (sqlite3_open_v2(path, &conn, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
          sqlite3_exec(conn, "BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr) == SQLITE_OK)
        said = 'L';
      if (write(report[1], &said, 1) != 1) _exit(1);
      usleep(kHoldMs * 1000);
      _exit(sqlite3_exec(conn, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK ? 0 : 1);
    }
    close(report[1]);
    char said = 0;
    holding_ = pid_ > 0 && read(report[0], &said, 1) == 1 && said == 'L';
    close(report[0]);
  }
  ~Writer() {
    int status = 0;
    if (pid_ > 0) waitpid(pid_, &status, 0);
  }
  Writer(const Writer &) = delete;
  Writer &operator=(const Writer &) = delete;
  bool holding() const { return holding_; }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

struct LockedCase {
  const char *family;
  bool dynamic;  // the dynamic database is being written, else the static one
};

const LockedCase kLocked[] = {
    {"command", false},
    {"any_option", false},
    {"user_defined_command", false},
    {"snmp", false},
    {"class", false},
    {"context", false},
    {"option_map", false},
    {"roles_listing", false},
    {"help_built_in", false},
    {"help_remote_domain", false},
    {"help_user_defined", false},
    {"user_defined_command", true},
    {"snmp_user_defined", true},
    {"user_defined_permissions", true},
    {"help_user_defined", true},
};

class LockedDatabase : public DatabaseStateTest, public ::testing::WithParamInterface<LockedCase> {};

TEST_P(LockedDatabase, TheCallWaitsForTheWriterAndAnswersAsWithout) {
  const LockedCase &c = GetParam();
  const Family *f = family(c.family);
  ASSERT_NE(f, nullptr);
  int unlocked = ask(*f);
  Writer writer(c.dynamic ? db::paths::kDynamicDb : db::paths::kStaticDb);
  ASSERT_TRUE(writer.holding());
  EXPECT_EQ(ask(*f), unlocked);
}

std::string locked_name(const ::testing::TestParamInfo<LockedCase> &p) {
  return std::string(p.param.dynamic ? "dynamic_" : "static_") + p.param.family;
}

INSTANTIATE_TEST_SUITE_P(Families, LockedDatabase, ::testing::ValuesIn(kLocked), locked_name);

// The static database damaged, or held by a writer for longer than the connection waits (the test
// shortens the wait): the walk returns the row statement's SQLite code, never the 0 of a walk
// that reached its end.
TEST_P(DamagedHelp, TheRowStatementsCodeIsReturned) {
  const DamageCase &c = GetParam();
  const Family *f = family(c.family);
  ASSERT_NE(f, nullptr);
  if (c.damage != Damage::kLockedOut) {
    damage(db::paths::kStaticDb, c.damage);
    EXPECT_EQ(ask(*f), c.want);
    return;
  }
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rbac_get_db(), nullptr);
  sqlite3_busy_timeout(rec->db, 10);
  Writer writer(db::paths::kStaticDb);
  ASSERT_TRUE(writer.holding());
  set_role(f->role);
  int rc = 0;
  rbac_test::capture([&] { rc = f->ask(); });
  EXPECT_EQ(rc, c.want);
}

INSTANTIATE_TEST_SUITE_P(Walks, DamagedHelp, ::testing::ValuesIn(kHelpDamage),
                         rbac_test::case_name<DamageCase>);

}  // namespace

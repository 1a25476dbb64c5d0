// The statements each thread keeps prepared: every family of calls gives the answers a fresh
// connection gives after the database changed under it (rows, schema), the statements are gone
// before their connection closes (rbac_close or thread exit), and thread lifetimes leave no
// descriptor behind.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "fixture.h"
#include "small_db.h"

namespace {

using rbac_test::open_descriptors_of;

std::string static_sql() {
  rbac_test::Schema s = db_test::static_schema();
  return s.sql() + s.insert("mof") + "('Zone','','OM','O'), ('Port','','OM','OM');" + db_test::cli_rows(s) +
         R"sql(
  ('zoneshow','','Zone','','O','N','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N','Zoning','h','Y','all','1'),
  ('zonecreate','','Zone','','M','N','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N','Zoning','h','Y','all','1'),
  ('portshow','','Port','','O','N','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N','PortConfig','h','Y','all','1');
)sql" + s.insert("snmp") +
         "('zoneEntry', 1, 'Zone', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'Allowed');";
}

std::string dynamic_sql() {
  rbac_test::Schema s = db_test::dynamic_schema();
  return s.sql() + s.insert("udrole") + "('z','Zone','',1,'O'), ('p','Port','',2,'OM');";
}

// Rebuilds `table` of a database of these tests with the column of `role` first, every cell of it
// now `cell`: the columns stand in another order and the role's column is new.
std::string rebuilt_first(rbac_test::Schema s, const std::string &table, const char *role, const char *cell) {
  s.column_first(table, role);
  std::string old = table + "_old", columns;
  for (const rbac_test::Schema::Column &c : s.table(table).columns)
    if (c.name != role) columns += ", " + c.name;
  return "ALTER TABLE " + table + " RENAME TO " + old + "; " + s.sql(table) + s.insert_into(table) +
         "SELECT '" + cell + "'" + columns + " FROM " + old + "; DROP TABLE " + old + ";";
}

// What every family of calls answers for the built-in role fabadmin (600) and the user-defined
// role udr_first (701), as one text per question.
std::vector<std::string> answers() {
  std::vector<std::string> out;
  auto put = [&out](const char *question, int rc) {
    out.push_back(std::string(question) + "=" + std::to_string(rc));
  };
  kestos_sim::update([](kestos_sim::State &s) { s.role = "fabadmin"; });
  put("cmd zonecreate", rbac_cli_cmd_check("zonecreate"));
  put("any zonecreate", rbac_cli_any_opt_check("zonecreate"));
  put("snmp write", rbac_snmp_check("zoneEntry", 1, 2, 0));
  put("class write", rbac_class_check("Zone", nullptr, 2, nullptr));
  put("context", rbac_vf_type_get("zonecreate", nullptr));
  put("admin domain", rbac_snmp_ad_type_get("zoneEntry", 1, 2));
  put("udrole zonecreate", rbac_udrole_check_permission(701, "zonecreate", nullptr));
  rbac_val_t *vals = nullptr;
  int nvals = 0;
  int rc = rbac_perms_role_query("fabadmin", &vals, &nvals);
  put("perms fabadmin", rc);
  for (int i = 0; rc == RBAC_OK && i < nvals; ++i)
    out.push_back(std::string("  ") + vals[i].class_name + "/" + vals[i].property + "=" +
                  std::to_string(vals[i].mode));
  if (rc == RBAC_OK) {
    rbac_val_clean(vals, nvals);
    std::free(vals);
  }
  for (const char *role : {"fabadmin", "udr_first"}) {
    kestos_sim::update([role](kestos_sim::State &s) { s.role = role; });
    rbac_cli_help_t help{};
    int pos = 0;
    std::string listed = std::string("help ") + role + ":";
    while ((rc = rbac_cli_next_help_get(&help, &pos, 0)) == RBAC_OK && help.command_name != nullptr) {
      listed += std::string(" ") + help.command_name;
      rbac_cli_free_help(&help);
    }
    rbac_cli_free_help(&help);
    out.push_back(listed + " rc=" + std::to_string(rc));
  }
  kestos_sim::clear_calls();
  return out;
}

// Runs `sql` on a connection of the test's own, as another process updating the database would.
void change(const char *path, const char *sql) {
  sqlite3 *conn = nullptr;
  ASSERT_EQ(sqlite3_open(path, &conn), SQLITE_OK);
  char *err = nullptr;
  EXPECT_EQ(sqlite3_exec(conn, sql, nullptr, nullptr, &err), SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  sqlite3_close(conn);
}

struct ChangeCase {
  std::string name;
  std::string static_sql, dynamic_sql;
  bool changes_answers;
};

const ChangeCase kChanges[] = {
    {"rows_updated",
     "UPDATE mof SET fabadmin='OM' WHERE Class='Zone'; UPDATE cli SET CONTEXT_Type='VF_CONTEXT';",
     "UPDATE udrole SET Role1='OM' WHERE Class='Zone';", true},
    {"rows_deleted", "DELETE FROM cli WHERE Command_Name='zonecreate'; DELETE FROM snmp;",
     "DELETE FROM udrole WHERE Class='Zone';", true},
    // The columns stand in another order and the role's column is new: every statement that
    // names them is prepared again.
    {"tables_rebuilt", rebuilt_first(db_test::static_schema(), "mof", "fabadmin", "OM"),
     rebuilt_first(db_test::dynamic_schema(), "udrole", "Role1", "M"), true},
    // The role's column is gone: the statements that name it now fail as a fresh one would.
    {"role_column_dropped", "ALTER TABLE mof DROP COLUMN fabadmin;", "ALTER TABLE udrole DROP COLUMN Role1;",
     true},
    // Same rows, other plans.
    {"index_added",
     "CREATE INDEX cli_name ON cli(Command_Name, Option); CREATE INDEX mof_key ON mof(Class, Property);",
     "CREATE INDEX udrole_key ON udrole(Class, Property);", false},
};

class StatementCacheTest : public rbac_test::RbacTest, public ::testing::WithParamInterface<ChangeCase> {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

// Asked twice before the change (the second time from the kept statements), then after it: the
// warm answers after the change are those of a thread that opens the database afresh.
TEST_P(StatementCacheTest, AnswersAfterAChangeAreThoseOfAFreshConnection) {
  const ChangeCase &c = GetParam();
  std::vector<std::string> before = answers();
  EXPECT_EQ(answers(), before) << "the kept statements answer as the first ones did";
  change(db::paths::kStaticDb, c.static_sql.c_str());
  change(db::paths::kDynamicDb, c.dynamic_sql.c_str());
  std::vector<std::string> warm = answers();
  if (c.changes_answers) {
    EXPECT_NE(warm, before) << "the change is seen";
  }
  rbac_close();
  EXPECT_EQ(warm, answers()) << "a fresh connection answers the same";
}

INSTANTIATE_TEST_SUITE_P(Changes, StatementCacheTest, ::testing::ValuesIn(kChanges),
                         rbac_test::case_name<ChangeCase>);

// Watches a connection close: whether any statement was still unfinalized at that moment.
struct CloseWatch {
  int closes = 0;
  int statements_left = 0;
  static int on_close(unsigned type, void *self, void *conn, void *) {
    auto *w = static_cast<CloseWatch *>(self);
    if (type != SQLITE_TRACE_CLOSE) return 0;
    ++w->closes;
    for (sqlite3_stmt *s = sqlite3_next_stmt(static_cast<sqlite3 *>(conn), nullptr); s != nullptr;
         s = sqlite3_next_stmt(static_cast<sqlite3 *>(conn), s))
      ++w->statements_left;
    return 0;
  }
  void watch(rbac_db_t *rec) {
    sqlite3_trace_v2(rec->db, SQLITE_TRACE_CLOSE, on_close, this);
    sqlite3_trace_v2(rec->dyn_db, SQLITE_TRACE_CLOSE, on_close, this);
  }
};

class ConnectionEndTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

TEST_F(ConnectionEndTest, CloseFinalizesEveryKeptStatementAndNewChecksAnswerAlike) {
  std::vector<std::string> first = answers();
  rbac_db_t *rec = rbac_get_dyn_db();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(rbac_get_db(), nullptr);
  ASSERT_NE(sqlite3_next_stmt(rec->db, nullptr), nullptr) << "the checks keep their statements";
  CloseWatch w;
  w.watch(rec);
  EXPECT_EQ(rbac_close(), 0);
  EXPECT_EQ(w.closes, 2);
  EXPECT_EQ(w.statements_left, 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kDynamicDb), 0);
  EXPECT_EQ(answers(), first);
  EXPECT_EQ(answers(), first);
}

TEST_F(ConnectionEndTest, ThreadThatExitsWithoutCloseFinalizesBeforeClosing) {
  std::vector<std::string> here = answers();
  rbac_close();
  CloseWatch w;
  std::vector<std::string> there;
  std::thread t([&] {
    there = answers();
    rbac_db_t *rec = rbac_get_dyn_db();
    if (rec != nullptr && rbac_get_db() != nullptr) w.watch(rec);
  });
  t.join();
  EXPECT_EQ(there, here);
  EXPECT_EQ(w.closes, 2) << "the key's destructor closed both connections";
  EXPECT_EQ(w.statements_left, 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kDynamicDb), 0);
}

// The static connection's statements are finalized when the dynamic database then fails to open
// and the record is released.
TEST_F(ConnectionEndTest, FailedOpenFinalizesTheOtherConnectionsStatements) {
  rbac_test::remove_file(db::paths::kDynamicDb);
  ASSERT_EQ(mkdir(db::paths::kDynamicDb, 0755), 0);  // cannot be opened
  kestos_sim::update([](kestos_sim::State &s) { s.role = "fabadmin"; });
  ASSERT_EQ(rbac_cli_cmd_check("zoneshow"), 0);
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  ASSERT_NE(sqlite3_next_stmt(rec->db, nullptr), nullptr);
  CloseWatch w;
  sqlite3_trace_v2(rec->db, SQLITE_TRACE_CLOSE, CloseWatch::on_close, &w);
  EXPECT_EQ(rbac_get_dyn_db(), nullptr);
  EXPECT_EQ(w.closes, 1);
  EXPECT_EQ(w.statements_left, 0);
  EXPECT_EQ(open_descriptors_of(db::paths::kStaticDb), 0);
  rmdir(db::paths::kDynamicDb);
}

int open_descriptors() {
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (readdir(d) != nullptr) ++n;
  closedir(d);
  return n;
}

TEST_F(ConnectionEndTest, AThousandThreadLifetimesLeaveNoDescriptorBehind) {
  kestos_sim::update([](kestos_sim::State &s) { s.role = "fabadmin"; });
  int start = open_descriptors();
  int refused = 0;
  for (int i = 0; i < 1000; ++i) {
    std::thread t([&refused] {
      // Both connections, the lock file and kept statements; the thread ends without rbac_close.
      if (rbac_cli_cmd_check("zonecreate") != RBAC_EDENIED) ++refused;
      if (rbac_udrole_check_permission(701, "zoneshow", nullptr) != RBAC_OK) ++refused;
    });
    t.join();
    if (i % 100 == 0) kestos_sim::clear_calls();
  }
  EXPECT_EQ(refused, 0) << "every thread got the answers";
  EXPECT_EQ(open_descriptors(), start);
}

}  // namespace

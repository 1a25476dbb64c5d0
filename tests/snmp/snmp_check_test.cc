// SNMP authorization: built-in roles through mof, user-defined roles through udrole under the
// lock order, the read shortcut, and the argument checks.
#include <sys/stat.h>

#include <future>
#include <thread>

#include "fixture.h"
#include "process.h"
#include "statement_log.h"

namespace {

using rbac_test::case_name;

// Column names are case-insensitive: the role root reads the column Root.  basicuser stands in
// mof's role columns for secadmin.
std::string static_sql() {
  // The six role cells of a mof row follow this list, so a value's place in the row decides whose
  // cell it is.
  rbac_test::Schema s = rbac_test::Schema::static_db().roles(
      "mof", {"Root", "fabadmin", "switchadmin", "zoneadmin", "basicuser", "auditor"});
  std::string mof = s.insert("mof"), snmp = s.insert("snmp");
  // On the bare Port row switchadmin has O, zoneadmin M, basicuser N and auditor an empty cell, so
  // one row serves a read-only role, a write-only role and two refused ones. On the speed row
  // fabadmin drops from OM to O, which lets a result show which of the two rows was read.
  return s.sql() + mof + "('Port','','OM','OM','O','M','N','');" + mof +
         "('Port','speed','OM','O','OM','O',NULL,'M');" + mof + "('Quote''s','','OM','OM','O','O','O','O');" +
         // Nominator declared INTEGER (as shipped): an exact row sorts before the family's
         // empty-text row.
         snmp + "('portTable','','Port','','','','');" + snmp + "('portTable',5,'Port','speed','','','');" +
         snmp + "('portTable',4294967295,'Port','speed','','','');" + snmp +
         "('it''s','','Quote''s','','','','');" + snmp + "('orphan','','Missing','','','','');";
}

// Role columns for 701, 702 and 710.
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2", "Role10"});
  std::string udrole = s.insert("udrole");
  // The last three cells belong to Role1, Role2 and Role10. The class Missing, which the orphan
  // family names, has no row here or in mof: a built-in role then gets -2, while a user-defined
  // role gets 0.
  return s.sql() + udrole + "('port','Port','','1','O','OM','M');" + udrole +
         "('port','Port','speed','1','I','O',NULL);" + udrole + "('quote','Quote''s','','2','OM','N','O');";
}

class SnmpCheckTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

struct SnmpCase {
  const char *name;
  const char *role;
  const char *family;
  unsigned nominator;
  int mode, shortcut, want;
};

// Nominator 7 has no portTable row of its own and falls back to the row with the empty Nominator,
// thus to class Port without a property; 5 and 4294967295 have rows naming speed. So fabadmin
// writing at 5 meets O and gets -1, where the fallback row would have met OM and given 0.
const SnmpCase kCases[] = {
    // Built-in roles: the mof cell of the object's class and property.
    {"builtin_o_reads", "switchadmin", "portTable", 7, 1, 0, 0},
    {"builtin_o_refuses_write", "switchadmin", "portTable", 7, 2, 0, -1},
    {"builtin_m_refuses_read", "zoneadmin", "portTable", 7, 1, 0, -1},
    {"builtin_m_writes", "zoneadmin", "portTable", 7, 2, 0, 0},
    {"builtin_n_refuses", "basicuser", "portTable", 7, 1, 0, -1},
    {"builtin_empty_refuses", "auditor", "portTable", 7, 1, 0, -1},
    {"builtin_exact_row_wins", "fabadmin", "portTable", 5, 2, 0, -1},
    {"builtin_null_cell_refuses", "basicuser", "portTable", 5, 1, 0, -1},
    {"builtin_family_not_listed", "switchadmin", "noSuchTable", 1, 1, 0, -2},
    {"builtin_no_mof_row", "switchadmin", "orphan", 1, 1, 0, -2},
    {"builtin_largest_nominator", "auditor", "portTable", 4294967295u, 2, 0, 0},
    {"builtin_quote_in_family", "zoneadmin", "it's", 1, 1, 0, 0},
    {"builtin_role_700", "auditor", "portTable", 5, 2, 0, 0},
    {"no_group_no_column", "ghost", "portTable", 7, 1, 0, -6},
    {"role_not_identifier", "fab admin", "portTable", 7, 1, 0, -6},
    // The read shortcut: role ids 0 and 600, reads only, flag exactly 1.
    {"shortcut_root_unlisted", "root", "noSuchTable", 1, 1, 1, 0},
    {"shortcut_600_unlisted", "fabadmin", "noSuchTable", 1, 1, 1, 0},
    {"shortcut_not_for_writes", "fabadmin", "noSuchTable", 1, 2, 1, -2},
    {"shortcut_flag_0", "fabadmin", "noSuchTable", 1, 1, 0, -2},
    {"shortcut_flag_2", "fabadmin", "noSuchTable", 1, 1, 2, -2},
    {"shortcut_other_role", "switchadmin", "noSuchTable", 1, 1, 1, -2},
    // User-defined roles: the udrole cell, Role<gid - 700>.
    {"udrole_o_reads", "udr_first", "portTable", 7, 1, 0, 0},
    {"udrole_o_refuses_write", "udr_first", "portTable", 7, 2, 0, -1},
    {"udrole_om_writes", "udr_second", "portTable", 7, 2, 0, 0},
    {"udrole_column_ten", "udr_tenth", "portTable", 7, 2, 0, 0},
    {"udrole_null_cell", "udr_tenth", "portTable", 5, 1, 0, -1},
    {"udrole_i_cell", "udr_first", "portTable", 5, 1, 0, -1},
    {"udrole_family_not_listed", "udr_first", "noSuchTable", 1, 2, 0, 0},
    {"udrole_no_udrole_row", "udr_first", "orphan", 1, 2, 0, 0},
    {"udrole_quotes_in_class", "udr_first", "it's", 1, 2, 0, 0},
    {"udrole_n_cell", "udr_second", "it's", 1, 1, 0, -1},
    // Arguments.
    {"mode_0", "switchadmin", "portTable", 7, 0, 0, -4},
    {"mode_3", "switchadmin", "portTable", 7, 3, 0, -4},
    {"mode_negative", "switchadmin", "portTable", 7, -1, 0, -4},
    {"null_family", "switchadmin", nullptr, 7, 1, 0, -4},
    {"no_role", nullptr, "portTable", 7, 1, 0, -7},
    {"empty_role", "", "portTable", 7, 1, 0, -7},
};

class SnmpCheckCaseTest : public SnmpCheckTest, public ::testing::WithParamInterface<SnmpCase> {};

TEST_P(SnmpCheckCaseTest, Decides) {
  const SnmpCase &c = GetParam();
  set_role(c.role);
  // GoogleTest reports failures on standard output, so a wrong result inside the lambda lands in
  // printed.out and fails the next check as well, with its text shown there.
  rbac_test::Output printed = rbac_test::capture(
      [&] { EXPECT_EQ(rbac_snmp_check(c.family, c.nominator, c.mode, c.shortcut), c.want); });
  EXPECT_EQ(printed.out, "");
  EXPECT_EQ(printed.err, "");
  // Compared with each other and not with a number, because some rows take the security-account
  // lock and others, such as the shortcut ones, end without it.
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), kestos_sim::count("secAcctDbUnlock"));
  EXPECT_EQ(kestos_sim::count("do_assert"), 0u);
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), 0u) << "SNMP refusals raise no event";
}
INSTANTIATE_TEST_SUITE_P(Cases, SnmpCheckCaseTest, ::testing::ValuesIn(kCases), case_name<SnmpCase>);

TEST_F(SnmpCheckTest, ShortcutRunsNoQuery) {
  set_role("fabadmin");
  // Opening the connection first gives the log a handle to attach to and keeps statements run on
  // opening out of it.
  ASSERT_NE(rbac_get_db(), nullptr);
  rbac_test::StatementLog log(rbac_get_db()->db);
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 1), 0);
  EXPECT_TRUE(log.texts().empty());
  EXPECT_EQ(kestos_sim::call_names(), (std::vector<std::string>{"geps_role"}));
}

TEST_F(SnmpCheckTest, UserDefinedRoleReadsUnderTheLockOrder) {
  set_role("udr_first");
  // A positive result other than 1 still counts as a lock taken: the read is answered and the
  // unlock follows.
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = 4; });
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 0), 0);
  EXPECT_EQ(kestos_sim::call_names(),
            (std::vector<std::string>{"geps_role", "secAcctDbLock", "secAcctDbUnlock"}));
  // The file lock is free again.
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  EXPECT_TRUE(writer.holds_within(10000));
  EXPECT_TRUE(writer.release());
}

TEST_F(SnmpCheckTest, RefusedLocksEndWithThreeAndHoldNothing) {
  set_role("udr_first");
  // A negative result is a refusal. Nothing was taken, so an unlock call here would give back a
  // lock that is not held.
  kestos_sim::update([](kestos_sim::State &s) { s.sec_lock_result = -2; });
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 0), RBAC_ELOCK);
  EXPECT_EQ(kestos_sim::count("secAcctDbUnlock"), 0u);
  // The file lock refused: the security-account lock is given back.
  kestos_sim::reset();
  set_role("udr_first");
  // symlink() fails if the path exists, so this also relies on the first check having ended before
  // it created a lock file. The link leads nowhere, which makes the file lock fail after the
  // security-account lock was taken.
  ASSERT_EQ(symlink("/nonexistent", db::paths::kLockFile), 0);
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 0), RBAC_ELOCK);
  EXPECT_EQ(kestos_sim::count("secAcctDbLock"), 1u);
  EXPECT_EQ(kestos_sim::count("secAcctDbUnlock"), 1u);
}

TEST_F(SnmpCheckTest, MissingUdroleColumnFailsAndReleasesBothLocks) {
  // No column for udr_second's role (702).
  write_dynamic(rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"}).sql());
  set_role("udr_second");
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 0), RBAC_EDB);
  // The query fails while both locks are held, so the error path has to give back each of them:
  // this count covers the first, the child below the second.
  EXPECT_EQ(kestos_sim::count("secAcctDbUnlock"), 1u);
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  EXPECT_TRUE(writer.holds_within(10000));
  EXPECT_TRUE(writer.release());
}

TEST_F(SnmpCheckTest, NoConnectionComesBeforeArgumentChecks) {
  rbac_test::remove_file(db::paths::kStaticDb);
  ASSERT_EQ(mkdir(db::paths::kStaticDb, 0755), 0);  // cannot be opened
  set_role("switchadmin");
  // The null family and mode 0 would each give -4 on a working connection, so this answer shows
  // which test comes first.
  EXPECT_EQ(rbac_snmp_check(nullptr, 1, 0, 0), RBAC_ENOCONN);
  // The next set-up clears this path with unlink(), which cannot remove a directory.
  rmdir(db::paths::kStaticDb);
}

// A writer holding the exclusive lock in another process makes a user-defined check wait; a
// built-in check reads no dynamic data and goes on.
TEST_F(SnmpCheckTest, UserDefinedCheckWaitsForAnExclusiveHolder) {
  rbac_test::LockChild writer(rbac_test::LockKind::kExclusive);
  ASSERT_TRUE(writer.holds_within(10000));
  set_role("switchadmin");
  EXPECT_EQ(rbac_snmp_check("portTable", 7, 1, 0), 0);
  set_role("udr_first");
  std::promise<int> done;
  std::future<int> result = done.get_future();
  // The check runs in a second thread so that this one can watch it block and then release the
  // writer it waits for.
  std::thread t([&] {
    int rc = rbac_snmp_check("portTable", 7, 1, 0);
    // Connections belong to a thread, so the one opened here is closed here, before the result is
    // published.
    rbac_close();
    done.set_value(rc);
  });
  EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
  EXPECT_TRUE(writer.release());
  ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
  t.join();
  EXPECT_EQ(result.get(), 0);
}

}  // namespace

// A small permission database for the command-authorization tests, and readers of the
// simulator's log for what the decisions leave behind: elevations, events, locks.
#ifndef RBAC_TESTS_AUTHZ_AUTHZ_FIXTURE_H
#define RBAC_TESTS_AUTHZ_AUTHZ_FIXTURE_H

#include <string>
#include <vector>

#include "fixture.h"
#include "statement_log.h"

namespace authz_test {

// Commands (cli) and the access of built-in roles (mof).  The role zoneadmin has no column, the
// role root uses the column Root, and basicuser (not a shipped role) has one.
inline std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db().roles(
      "mof", {"Root", "fabadmin", "switchadmin", "basicuser", "auditor"});
  return s.sql() +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available"}) +
         R"sql(
  ('portshow',      '',      'Port',     '',       'O',  'N',  'Allowed', 'Available'),
  ('portshow',      'all',   'Port',     '',       'O',  'Y',  'Allowed', 'Available'),
  ('portshow',      'a',     'Port',     '',       'O',  'Y',  'Allowed', 'Available'),
  ('portcfg',       '',      'Port',     'Speed',  'M',  'Y',  'Allowed', 'NotAvailable'),
  ('portcfg',       'speed', 'Port',     'Speed',  'M',  '',   'Denied',  'Available'),
  ('switchdisable', '',      'Switch',   '',       'N',  'Y',  'Allowed', 'Available'),
  ('orphan',        '',      'Ghost',    '',       'O',  'N',  'Allowed', 'Available'),
  ('zonecreate',    'x',     'Zone',     'Member', 'M',  'Y',  'Allowed', 'Available'),
  ('auditdump',     '',      'Audit',    '',       'OM', 'Y',  NULL,      NULL),
  ('rdcmd',         '',      'Audit',    '',       'M',  'N',  'Allowed', 'Available'),
  ('rdempty',       '',      'Audit',    '',       'M',  '',   'Allowed', 'Available'),
  ('rdnullpriv',    '',      'Audit',    '',       'M',  NULL, 'Allowed', 'Available'),
  ('rddup',         '',      'Audit',    '',       'M',  'Y',  'Denied',  'Available'),
  ('rddup',         '',      'Audit',    '',       'M',  'Y',  'Allowed', 'Available'),
  ('rdany',         '',      'Audit',    '',       'M',  'N',  'Allowed', 'Available'),
  ('rdany',         'x',     'Audit',    '',       'M',  'Y',  'Denied',  'Available'),
  ('rdany2',        '',      'Audit',    '',       'M',  'Y',  'Denied',  'Available'),
  ('rdany2',        'x',     'Audit',    '',       'M',  'Y',  'Allowed', 'Available'),
  ('vendorcfg',     '',      'Vendor''s','',       'M',  'N',  'Allowed', 'Available'),
  ('ud_any',        '',      'Port',     'Speed',  'M',  'Y',  'Allowed', 'Available'),
  ('ud_any',        'a',     'Port',     '',       'O',  'N',  'Allowed', 'Available'),
  ('ud_any',        'b',     'Ghost',    '',       'O',  'Y',  'Allowed', 'Available'),
  ('ud_any2',       '',      'Port',     'Speed',  'M',  'Y',  'Allowed', 'Available'),
  ('ud_any2',       'b',     'Ghost',    '',       'O',  'Y',  'Allowed', 'Available'),
  ('ghost_n',       '',      'Ghost',    '',       'N',  'Y',  'Allowed', 'Available'),
  ('ghost_empty',   '',      'Ghost',    '',       '',   'Y',  'Allowed', 'Available'),
  ('ghost_null',    '',      'Ghost',    '',       NULL, 'Y',  'Allowed', 'Available'),
  ('ghost_any',     '',      'Ghost',    '',       'N',  'Y',  'Allowed', 'Available'),
  ('ghost_any',     'x',     'Port',     'Speed',  'M',  'Y',  'Allowed', 'Available');
)sql" + s.insert("mof") +
         R"sql(
  ('Port',   '',       'OM', 'OM', 'OM', 'O',  'O'),
  ('Port',   'Speed',  'OM', 'OM', 'M',  'O',  'N'),
  ('Switch', '',       'OM', 'OM', 'OM', 'OM', 'OM'),
  ('Zone',   'Member', 'OM', 'OM', NULL, 'O',  'O'),
  ('Audit',  '',       'O',  'O',  'O',  'N',  'OM');
)sql";
}

// The access of user-defined roles 701 (Role1), 702 (Role2) and 705 (Role5); there is no column
// for 710.
inline std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2", "Role5"});
  return s.sql() + s.insert("udrole") + R"sql(
  ('Port',   'Port',      '',      '1', 'O',  'OM', 'M'),
  ('Port',   'Port',      'Speed', '2', 'O',  'OM', 'M'),
  ('Switch', 'Switch',    '',      '3', 'OM', 'OM', 'OM'),
  ('Vendor', 'Vendor''s', '',      '5', 'O',  'OM', 'N'),
  ('Audit',  'Audit',     '',      '6', NULL, 'OM', 'O');
)sql";
}

class AuthzTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

// The platform calls named `fn`, in order.
inline std::vector<kestos_sim::Call> calls_of(const std::string &fn) {
  std::vector<kestos_sim::Call> out;
  for (const kestos_sim::Call &c : kestos_sim::calls())
    if (c.fn == fn) out.push_back(c);
  return out;
}

// The calls of the two lock services, in order.
inline std::vector<kestos_sim::Call> lock_calls() {
  std::vector<kestos_sim::Call> out;
  for (const kestos_sim::Call &c : kestos_sim::calls())
    if (c.fn == "secAcctDbLock" || c.fn == "secAcctDbUnlock") out.push_back(c);
  return out;
}

using rbac_test::StatementLog;

inline std::size_t elevations() { return kestos_sim::count("zorv_setuid"); }

// Exactly one refusal event, naming `func` and `cmd`: the handle obtained first, then the event.
inline void expect_one_event(const char *func, const std::string &cmd) {
  std::vector<kestos_sim::Call> events = calls_of("rasevt_log2");
  ASSERT_EQ(events.size(), 1u) << "one event per refusal";
  EXPECT_EQ(kestos_sim::count("rasevt_gethndl_internal"), 1u);
  const std::vector<std::string> &a = events[0].args;
  ASSERT_EQ(a.size(), 9u);
  EXPECT_EQ(a[0], "rbac_enf");
  EXPECT_EQ(a[1], func);
  EXPECT_GT(std::stoi(a[2]), 0) << "source line";
  EXPECT_EQ(a[3], "KTS");
  EXPECT_EQ(a[4], "handle") << "the record rasevt_gethndl_internal filled, passed by value";
  EXPECT_EQ(a[5], "0");
  EXPECT_EQ(a[6], "1");
  EXPECT_EQ(a[7], "0x005600fd");
  EXPECT_EQ(a[8], cmd);
}

inline void expect_no_event() {
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), 0u);
  EXPECT_EQ(kestos_sim::count("rasevt_gethndl_internal"), 0u);
}

}  // namespace authz_test

#endif  // RBAC_TESTS_AUTHZ_AUTHZ_FIXTURE_H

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
// role root uses the column Root.
inline constexpr const char *kStaticSql = R"sql(
CREATE TABLE cli(Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,
                 Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT,
                 Remote_Domain_Execution TEXT, Analytics_Mode_Available TEXT);
INSERT INTO cli VALUES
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
CREATE TABLE mof(Class TEXT, Property TEXT, Root TEXT, fabadmin TEXT, switchadmin TEXT,
                 basicuser TEXT, auditor TEXT);
INSERT INTO mof VALUES
  ('Port',   '',       'OM', 'OM', 'OM', 'O',  'O'),
  ('Port',   'Speed',  'OM', 'OM', 'M',  'O',  'N'),
  ('Switch', '',       'OM', 'OM', 'OM', 'OM', 'OM'),
  ('Zone',   'Member', 'OM', 'OM', NULL, 'O',  'O'),
  ('Audit',  '',       'O',  'O',  'O',  'N',  'OM');
)sql";

// The access of user-defined roles 701 (Role1), 702 (Role2) and 705 (Role5); there is no column
// for 710.
inline constexpr const char *kDynamicSql = R"sql(
CREATE TABLE udrole(Class_Name TEXT, Class TEXT, Property TEXT, Class_ID TEXT,
                    Role1 TEXT, Role2 TEXT, Role5 TEXT);
INSERT INTO udrole VALUES
  ('Port',   'Port',      '',      '1', 'O',  'OM', 'M'),
  ('Port',   'Port',      'Speed', '2', 'O',  'OM', 'M'),
  ('Switch', 'Switch',    '',      '3', 'OM', 'OM', 'OM'),
  ('Vendor', 'Vendor''s', '',      '5', 'O',  'OM', 'N'),
  ('Audit',  'Audit',     '',      '6', NULL, 'OM', 'O');
)sql";

class AuthzTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(kStaticSql);
    write_dynamic(kDynamicSql);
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

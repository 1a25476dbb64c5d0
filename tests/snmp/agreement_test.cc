// A command and an SNMP object that stand for the same class and property get the same answer
// for every role: the command checks and the SNMP check read the same cells.
#include "fixture.h"

namespace {

// mof's role columns: the built-in roles the tests ask as, basicuser among them.
std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db().roles(
      "mof", {"Root", "fabadmin", "switchadmin", "zoneadmin", "basicuser", "auditor"});
  std::string cli =
      s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                       "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available"});
  return s.sql() + cli + "('portshow','','Port','speed','O','N','','Available');" + cli +
         "('portset','','Port','speed','M','N','','Available');" + cli +
         "('zoneshow','','Zone','','O','N','','Available');" + cli +
         "('zoneset','','Zone','','M','N','','Available');" + s.insert("mof") +
         "('Port','speed','OM','OM','O','M','N','');" + s.insert("mof") +
         "('Zone','','OM','M','OM','O','','N');" + s.insert("snmp") +
         "('portSpeedTable','','Port','speed','','','');" + s.insert("snmp") +
         "('zoneTable','','Zone','','','','');";
}

// Role columns for 701, 702 and 710.
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1", "Role2", "Role10"});
  return s.sql() + s.insert("udrole") + "('port','Port','speed',1,'O','OM','M');";  // no Zone row for anyone
}

class AgreementTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
    write_dynamic(dynamic_sql());
  }
};

TEST_F(AgreementTest, CommandAndObjectOfOneClassAgreeForEveryRole) {
  struct Pair {
    const char *cmd, *family;
    int mode;
  };
  const Pair pairs[] = {{"portshow", "portSpeedTable", 1},
                        {"portset", "portSpeedTable", 2},
                        {"zoneshow", "zoneTable", 1},
                        {"zoneset", "zoneTable", 2}};
  int granted = 0, refused = 0;
  for (const char *role : {"root", "fabadmin", "switchadmin", "zoneadmin", "basicuser", "auditor",
                           "udr_first", "udr_second", "udr_tenth"}) {
    set_role(role);
    for (const Pair &p : pairs) {
      int cli = rbac_cli_opt_check(p.cmd, nullptr);
      int snmp = rbac_snmp_check(p.family, 1, p.mode, 0);
      EXPECT_TRUE(cli == 0 || cli == RBAC_EDENIED) << role << " " << p.cmd << ": " << cli;
      EXPECT_EQ(cli, snmp) << role << ": " << p.cmd << " against " << p.family << " mode " << p.mode;
      (cli == 0 ? granted : refused)++;
    }
  }
  // The fixture must exercise both answers.
  EXPECT_GT(granted, 8);
  EXPECT_GT(refused, 8);
}

}  // namespace

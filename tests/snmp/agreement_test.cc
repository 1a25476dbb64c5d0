// A command and an SNMP object that stand for the same class and property get the same answer
// for every role: the command checks and the SNMP check read the same cells.
#include "fixture.h"

namespace {

constexpr char kStatic[] =
    "CREATE TABLE cli(Command_Name TEXT, Option TEXT, MOF_Class TEXT, MOF_Property TEXT,"
    " Requested_Access_Mode TEXT, RBAC_Privileged_Mode TEXT, Remote_Domain_Execution TEXT,"
    " Analytics_Mode_Available TEXT);"
    "INSERT INTO cli VALUES('portshow','','Port','speed','O','N','','Available');"
    "INSERT INTO cli VALUES('portset','','Port','speed','M','N','','Available');"
    "INSERT INTO cli VALUES('zoneshow','','Zone','','O','N','','Available');"
    "INSERT INTO cli VALUES('zoneset','','Zone','','M','N','','Available');"
    "CREATE TABLE mof(Class TEXT, Property TEXT, Root TEXT, fabadmin TEXT, switchadmin TEXT,"
    " zoneadmin TEXT, basicuser TEXT, auditor TEXT);"
    "INSERT INTO mof VALUES('Port','speed','OM','OM','O','M','N','');"
    "INSERT INTO mof VALUES('Zone','','OM','M','OM','O','','N');"
    "CREATE TABLE snmp(Family TEXT, Nominator TEXT, MOF_Class TEXT, MOF_Property TEXT,"
    " CONTEXT_Type TEXT, AD_Type TEXT, ADWrite_Type TEXT);"
    "INSERT INTO snmp VALUES('portSpeedTable','','Port','speed','','','');"
    "INSERT INTO snmp VALUES('zoneTable','','Zone','','','','');";

constexpr char kDynamic[] =
    "CREATE TABLE udrole(Class_Name TEXT, Class TEXT, Property TEXT, Class_ID INTEGER, Role1 TEXT,"
    " Role2 TEXT, Role10 TEXT);"
    "INSERT INTO udrole VALUES('port','Port','speed',1,'O','OM','M');";  // no Zone row for anyone

class AgreementTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(kStatic);
    write_dynamic(kDynamic);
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
  for (const char *role : {"root", "fabadmin", "switchadmin", "zoneadmin", "basicuser", "auditor", "udr_first",
                           "udr_second", "udr_tenth"}) {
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

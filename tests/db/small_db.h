// The small databases of the connection-layer tests: the shipped tables with one built-in role
// beside root (mof: Root, fabadmin) and one user-defined role (udrole: Role1), and the columns in
// which these tests give their cli rows.
#ifndef RBAC_TESTS_DB_SMALL_DB_H
#define RBAC_TESTS_DB_SMALL_DB_H

#include <string>

#include "schema.h"

namespace db_test {

inline rbac_test::Schema static_schema() {
  return rbac_test::Schema::static_db().roles("mof", {"Root", "fabadmin"});
}
inline rbac_test::Schema dynamic_schema() {
  return rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
}

// "INSERT INTO cli (...) VALUES" for rows that give every column but REST_Available, in this
// order: Command_Name, Option, MOF_Class, MOF_Property, Requested_Access_Mode,
// RBAC_Privileged_Mode, Remote_Domain_Execution, Analytics_Mode_Available, AD_Type, VF_Type,
// CONTEXT_Type, AG_Available, Hidden, Functional_Area, Help, Standby_Available, Platform_Type,
// Version.
inline std::string cli_rows(const rbac_test::Schema &s) {
  return s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                          "AD_Type", "VF_Type", "CONTEXT_Type", "AG_Available", "Hidden", "Functional_Area",
                          "Help", "Standby_Available", "Platform_Type", "Version"});
}

// One command (zoneshow), one SNMP object (zoneEntry) and their class Zone, granted to the
// user-defined role: a database every locking family can be asked of.
inline std::string zone_static_sql() {
  rbac_test::Schema s = static_schema();
  return s.sql() + s.insert("mof") + "('Zone','','OM','O');" + cli_rows(s) +
         "('zoneshow','','Zone','','O','N','A','A','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','N',"
         "'Zoning','h','Y','all','1');" +
         s.insert("snmp") + "('zoneEntry', 1, 'Zone', '', 'PERMIT_BOTH_CONTEXT', 'Allowed', 'Allowed');";
}
inline std::string zone_dynamic_sql() {
  rbac_test::Schema s = dynamic_schema();
  return s.sql() + s.insert("udrole") + "('z','Zone','',1,'O');";
}

}  // namespace db_test

#endif  // RBAC_TESTS_DB_SMALL_DB_H

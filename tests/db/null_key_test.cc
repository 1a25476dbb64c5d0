// A NULL read back from a database and placed into a later statement reads as the empty text in
// every family: the SNMP check's udrole lookup, the help walks' udrole lookups and the counts of a
// command's later rows, as in the user-defined command check.
#include <string>
#include <vector>

#include "fixture.h"

namespace {

// The cli rows of a case give the columns their keys come from; the others read the defaults.
rbac_test::Schema static_schema() {
  return rbac_test::Schema::static_db()
      .roles("mof", {"Root", "fabadmin"})
      .column_default("cli", "Analytics_Mode_Available", "A")
      .column_default("cli", "Hidden", "N")
      .column_default("cli", "Functional_Area", "Zoning")
      .column_default("cli", "Help", "h")
      .column_default("cli", "Standby_Available", "Y")
      .column_default("cli", "Platform_Type", "all")
      .column_default("cli", "Version", "1");
}
std::string static_sql(const char *rows) {
  rbac_test::Schema s = static_schema();
  std::string sql = s.sql() + s.insert("mof") + "('Zone','','OM','OM'), ('','','OM','OM');" +
                    s.insert("snmp", {"Family", "Nominator", "MOF_Class", "MOF_Property"}) +
                    "('nullEntry', 1, NULL, NULL);";
  if (rows == nullptr) return sql;
  return sql +
         s.insert("cli", {"rowid", "Command_Name", "Option", "MOF_Class", "MOF_Property",
                          "Requested_Access_Mode", "RBAC_Privileged_Mode", "Remote_Domain_Execution"}) +
         rows + ";";
}
// Role1 (udr_first, 701): the class '' with property '' is refused, Zone '' is granted.
std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
  return s.sql() + s.insert("udrole") + "('empty', '', '', 1, 'N'), ('z', 'Zone', '', 2, 'O');";
}

// A whole walk: "command[ option]@position" per command handed back, "<null>" for a NULL name (the
// cursor's table tells that a command was handed back).
std::string walk() {
  std::string out;
  rbac_cli_help_t help{};
  int pos = 0;
  while (rbac_cli_next_help_get(&help, &pos, 0) == RBAC_OK && help.table != nullptr) {
    std::string entry = help.command_name != nullptr ? help.command_name : "<null>";
    if (help.option != nullptr && help.option[0] != '\0') entry += std::string(" ") + help.option;
    out += (out.empty() ? "" : ", ") + entry + "@" + std::to_string(pos);
    rbac_cli_free_help(&help);
  }
  rbac_cli_free_help(&help);
  return out;
}

struct NullCase {
  const char *name;
  const char *rows;  // cli rows, or none
  const char *role;
  std::string (*ask)();
  std::string want;
};

const NullCase kNulls[] = {
    // The class '' is refused to Role1; a NULL class read from snmp is that class.
    {"snmp_null_class_is_the_empty_class", nullptr, "udr_first",
     [] { return std::to_string(rbac_snmp_check("nullEntry", 1, 1, 0)); }, "-1"},
    // The user-defined command check already read it so: the reference.
    {"user_defined_check_null_class_is_the_empty_class", "(1, 'cmd', '', NULL, NULL, 'O', 'N', 'A')",
     "udr_first", [] { return std::to_string(rbac_udrole_check_permission(701, "cmd", nullptr)); }, "-1"},
    // Zone with a NULL property is Zone '', which Role1 may read.
    {"user_defined_walk_null_property_is_the_empty_property",
     "(1, 'zoneshow', '', 'Zone', NULL, 'O', 'N', 'A')", "udr_first", walk, "zoneshow@1"},
    // The count of the command's later rows looks for class Zone, property '': row 2 is one.
    {"user_defined_walk_counts_later_rows_of_the_empty_property",
     "(1, 'zoneshow', '', 'Zone', NULL, 'O', 'N', 'A'), (2, 'zoneshow', '--all', 'Zone', '', 'O', 'N', 'A')",
     "udr_first", walk, "zoneshow@2"},
    // A NULL command name: the later rows counted are those of the command ''.
    {"built_in_walk_counts_later_rows_of_the_empty_command",
     "(1, NULL, '', 'Zone', '', 'O', 'N', 'A'), (2, '', '--x', 'Zone', '', 'O', 'N', 'A'), (3, 'after', '', "
     "'Zone', "
     "'', 'O', 'N', 'A')",
     "fabadmin", walk, "<null>@2, after@3"},
};

class NullKeyTest : public rbac_test::RbacTest, public ::testing::WithParamInterface<NullCase> {};

TEST_P(NullKeyTest, ReadsAsTheEmptyText) {
  const NullCase &c = GetParam();
  write_static(static_sql(c.rows));
  write_dynamic(dynamic_sql());
  set_role(c.role);
  EXPECT_EQ(c.ask(), c.want);
}

INSTANTIATE_TEST_SUITE_P(Families, NullKeyTest, ::testing::ValuesIn(kNulls), rbac_test::case_name<NullCase>);

}  // namespace

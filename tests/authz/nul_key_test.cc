// Keys with a NUL byte inside: a class or property read back from one statement and looked up in
// the next is compared whole, as the join over the two tables compares it, so one row gives one
// verdict.  Each fixture holds the whole key and, beside it, the key cut at its NUL with another
// cell: a lookup that cut the key would find that other row.
#include <string>

#include "authz/authz.h"
#include "fixture.h"
#include "snmp/snmp.h"

namespace {

struct NulCase {
  const char *name;
  const char *key;    // SQL of cli's MOF_Class and snmp's MOF_Class
  const char *whole;  // SQL of the udrole row's Class for the whole key, or null for none
  const char *cut;    // SQL of the udrole row's Class for the key cut at its NUL
  int want_cmd;       // rbac_udrole_check_permission for role 701, "M" requested
  bool want_elevated;
  int want_snmp;  // rbac_snmp_check write for udr_first
};

void PrintTo(const NulCase &c, std::ostream *os) { *os << c.name; }

const NulCase kNul[] = {
    // The whole key's cell "O" refuses "M"; the cut key's "OM" would grant with elevation.
    {"text_key_refused_by_its_own_row", "CAST(X'5A6F6E650078' AS TEXT)", "CAST(X'5A6F6E650078' AS TEXT)",
     "'Zone'", RBAC_EDENIED, false, RBAC_EDENIED},
    // A blob key matches the blob row, as the join compares blob with blob.
    {"blob_key_refused_by_its_own_row", "X'5A6F6E6500'", "X'5A6F6E6500'", "'Zone'", RBAC_EDENIED, false,
     RBAC_EDENIED},
    // No row for the whole key: permitted (with elevation for the command), never the cut key's refusal.
    {"whole_key_without_udrole_row", "CAST(X'5A6F6E650078' AS TEXT)", nullptr, "'Zone'", RBAC_OK, true,
     RBAC_OK},
    // Without a NUL nothing changes: the key's own row decides.
    {"plain_key", "'Zone'", nullptr, "'Zone'", RBAC_OK, true, RBAC_OK},
};

class NulKey : public rbac_test::RbacTest, public ::testing::WithParamInterface<NulCase> {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    const NulCase &c = GetParam();
    std::string key = c.key;
    rbac_test::Schema s = rbac_test::Schema::static_db().roles("mof", {"fabadmin"});
    write_static(
        s.sql() +
        s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                         "RBAC_Privileged_Mode", "Remote_Domain_Execution"}) +
        "('zonecfg', '', " + key + ", '', 'M', 'Y', 'N');" +
        s.insert("snmp", {"Family", "Nominator", "MOF_Class", "MOF_Property"}) + "('zoneTable', '1', " + key +
        ", '');");
    // Cells: "O" for the whole key, "OM" for the cut key, unless the row is the same one.
    bool same = c.whole != nullptr && std::string(c.whole) == c.cut;
    rbac_test::Schema d = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
    std::string dyn = d.sql() + d.insert("udrole") + "('cut', " + std::string(c.cut) + ", '', 1, 'OM');";
    if (c.whole != nullptr && !same)
      dyn += d.insert("udrole") + "('whole', " + std::string(c.whole) + ", '', 2, 'O');";
    write_dynamic(dyn);
    set_role("udr_first");
  }
};

TEST_P(NulKey, LookupComparesTheWholeKey) {
  const NulCase &c = GetParam();
  EXPECT_EQ(rbac_udrole_check_permission(701, "zonecfg", nullptr), c.want_cmd);
  EXPECT_EQ(kestos_sim::count("zorv_setuid"), c.want_elevated ? 1u : 0u);
  EXPECT_EQ(rbac_snmp_check("zoneTable", 1, 2, 0), c.want_snmp);
}

// The verdicts above are those of the join itself: the cell that cli joined with udrole finds.
TEST_P(NulKey, JoinFindsTheSameCell) {
  const NulCase &c = GetParam();
  rbac_db_t *rec = rbac_get_db();
  ASSERT_NE(rec, nullptr);
  std::string attach = std::string("ATTACH '") + db::paths::kDynamicDb + "' AS d";
  ASSERT_EQ(sqlite3_exec(rec->db, attach.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
  auto cells = rbac_test::rows_of(
      rec->db, "SELECT Role1 FROM cli JOIN d.udrole ON Class=MOF_Class AND Property=MOF_Property");
  auto snmp = rbac_test::rows_of(
      rec->db, "SELECT Role1 FROM snmp JOIN d.udrole ON Class=MOF_Class AND Property=MOF_Property");
  ASSERT_EQ(sqlite3_exec(rec->db, "DETACH d", nullptr, nullptr, nullptr), SQLITE_OK);
  authz::Decision d = cells.empty() || cells[0][0] == "<no row>"
                          ? authz::udrole_decision(authz::Lookup::kNoRow, nullptr, "M", "Y")
                          : authz::udrole_decision(authz::Lookup::kFound, cells[0][0].c_str(), "M", "Y");
  EXPECT_EQ(d.code, c.want_cmd);
  EXPECT_EQ(d.elevate, c.want_elevated);
  bool snmp_granted =
      snmp.empty() || snmp[0][0] == "<no row>" || schema::cell_grants(snmp[0][0].c_str(), "M");
  EXPECT_EQ(snmp_granted ? RBAC_OK : RBAC_EDENIED, c.want_snmp);
}

INSTANTIATE_TEST_SUITE_P(Cases, NulKey, ::testing::ValuesIn(kNul), rbac_test::case_name<NulCase>);

}  // namespace

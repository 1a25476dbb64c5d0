// SNMP context and admin-domain checks: the rule lookups, and the handlers' decisions with the
// platform calls each one makes.
#include "fixture.h"
#include "snmp/snmp.h"
#include "statement_log.h"

namespace {

using rbac_test::case_name;

// Nominator declared TEXT here, unlike the shipped table (see the "mixed" rows).
std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db().column_type("snmp", "Nominator", "TEXT");
  std::string snmp = s.insert("snmp");
  // The last three cells hold the context rule, the admin-domain rule for reads and the one for
  // writes, in that order.
  return s.sql() + snmp + "('na','','C','','N/A','N/A','N/A');" + snmp +
         "('disallowed','','C','','DISALLOWED','SwitchMember','Special');" + snmp +
         "('vf','','C','','VF_CONTEXT','PortMember','Allowed');" + snmp +
         "('chassis','','C','','CHASSIS_CONTEXT','Disallowed','PhysFabricOnly');" + snmp +
         "('both','','C','','PERMIT_BOTH_CONTEXT','AD0Disallowed','AD0Only');" + snmp +
         "('deprecated','','C','','DEPRECATED','Allowed','Disallowed');" + snmp +
         "('lower','','C','','vf_context','allowed',NULL);" + snmp +
         "('it''s','','C','','VF_CONTEXT','AD0Only','');" +
         // Declared TEXT: the empty Nominator sorts before any number, so the family row is used.
         snmp + "('mixed','','C','','VF_CONTEXT','Allowed','Allowed');" + snmp +
         "('mixed','9','C','','CHASSIS_CONTEXT','N/A','N/A');";
}

class SnmpContextTest : public rbac_test::RbacTest {
 protected:
  void SetUp() override {
    RbacTest::SetUp();
    write_static(static_sql());
  }
};

TEST_F(SnmpContextTest, LookupsDecodeTheirColumn) {
  struct Case {
    const char *family;
    int context, ad_read, ad_write;
  };
  // Context words decode as 0 N/A, 1 DISALLOWED, 2 VF_CONTEXT, 3 CHASSIS_CONTEXT, 4
  // PERMIT_BOTH_CONTEXT, 5 DEPRECATED. Admin-domain words decode as 0 N/A, 1 SwitchMember, 2
  // PortMember, 3 Allowed, 4 Disallowed, 5 PhysFabricOnly, 6 Special, 7 AD0Disallowed, 8 AD0Only.
  // Matching is case-sensitive: the lower row gives 0, as do a null cell, an empty cell and a
  // missing row, so 0 does not tell a caller which it was.
  const Case cases[] = {
      {"na", 0, 0, 0},      {"disallowed", 1, 1, 6}, {"vf", 2, 2, 3},    {"chassis", 3, 4, 5},
      {"both", 4, 7, 8},    {"deprecated", 5, 3, 4}, {"lower", 0, 0, 0}, {"it's", 2, 8, 0},
      {"missing", 0, 0, 0}, {"mixed", 2, 3, 3},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(rbac_snmp_context_get(c.family, 9), c.context) << c.family;
    EXPECT_EQ(rbac_snmp_ad_type_get(c.family, 9, 1), c.ad_read) << c.family;
    // Mode 1 selects the read column; the other values tried, 0 and 7 included, select the write
    // column without an error.
    for (int mode : {0, 2, 7})
      EXPECT_EQ(rbac_snmp_ad_type_get(c.family, 9, mode), c.ad_write) << c.family << mode;
  }
  EXPECT_EQ(rbac_snmp_context_get(nullptr, 1), RBAC_EINVAL);
  EXPECT_EQ(rbac_snmp_ad_type_get(nullptr, 1, 1), RBAC_EINVAL);
  write_static(rbac_test::Schema::static_db().without_table("snmp").sql());
  // The connection opened above still refers to the deleted file with its snmp table; without the
  // close the lookups would go on succeeding.
  rbac_close();
  EXPECT_EQ(rbac_snmp_context_get("vf", 1), RBAC_EDB);
  EXPECT_EQ(rbac_snmp_ad_type_get("vf", 1, 2), RBAC_EDB);
}

// Inputs of one handler call and the platform calls it must make, in order. An empty list means
// that the answer comes without asking the platform.
struct ContextCase {
  const char *name;
  const char *family;
  int chassis, chassis_objects, fid;
  int want;
  std::vector<std::string> calls;
};

const std::vector<std::string> kAsksFabric = {"getMySwitch", "scf_get_fid"};

// In chassis mode codes 3, 4 and 5 are granted without a platform call. The value 2 does not mean
// that mode: fabric_permit_both passes it and is handled as a fabric request. There the fabric id
// must lie in 1 to 128, so 128 passes while 0 and 129 are refused even where the row would grant.
// A CHASSIS_CONTEXT row also needs chassis_objects set. The null family ends with -4 before the
// fabric is looked up.
const ContextCase kContextCases[] = {
    {"chassis_vf_context_refused", "vf", 1, 0, 12, -1, {}},
    {"chassis_chassis_context", "chassis", 1, 0, 12, 0, {}},
    {"chassis_permit_both", "both", 1, 0, 12, 0, {}},
    {"chassis_deprecated", "deprecated", 1, 0, 12, 0, {}},
    {"chassis_na_refused", "na", 1, 0, 12, -1, {}},
    {"chassis_disallowed_refused", "disallowed", 1, 0, 12, -1, {}},
    {"chassis_no_row_refused", "missing", 1, 0, 12, -1, {}},
    {"fabric_vf_context", "vf", 0, 0, 12, 0, kAsksFabric},
    {"fabric_chassis_object_flag_1", "chassis", 0, 1, 12, 0, kAsksFabric},
    {"fabric_chassis_object_flag_0", "chassis", 0, 0, 12, -1, kAsksFabric},
    {"fabric_disallowed", "disallowed", 0, 0, 12, -1, kAsksFabric},
    {"fabric_permit_both", "both", 2, 0, 128, 0, kAsksFabric},
    {"dead_fabric_0", "both", 0, 0, 0, -1, kAsksFabric},
    {"dead_fabric_129", "vf", 0, 1, 129, -1, kAsksFabric},
    {"lookup_error_passed_on", nullptr, 0, 0, 12, -4, {}},
};

class SnmpContextHandlerTest : public SnmpContextTest, public ::testing::WithParamInterface<ContextCase> {};

TEST_P(SnmpContextHandlerTest, Decides) {
  const ContextCase &c = GetParam();
  // The fabric id is stored under index 3, the switch number reported for this instance, so the
  // handler has to pass on what getMySwitch returned.
  kestos_sim::update([&](kestos_sim::State &s) {
    s.my_switch = 3;
    s.fid[3] = c.fid;
  });
  rbac_test::Output printed = rbac_test::capture(
      [&] { EXPECT_EQ(rbac_snmp_context_handler(c.family, 1, c.chassis, c.chassis_objects), c.want); });
  EXPECT_EQ(kestos_sim::call_names(), c.calls);
  if (!c.calls.empty()) {
    EXPECT_EQ(kestos_sim::calls()[1].args, std::vector<std::string>{"3"}) << "the fabric of this instance";
  }
  EXPECT_EQ(printed.out + printed.err, "");
}
INSTANTIATE_TEST_SUITE_P(Cases, SnmpContextHandlerTest, ::testing::ValuesIn(kContextCases),
                         case_name<ContextCase>);

// Calls the decision directly because the rows above give no code outside 0 to 5. It needs no
// database, hence no fixture.
TEST(SnmpContextDecisionTest, UnknownCodesAreRefused) {
  for (bool chassis : {false, true})
    for (int code : {6, 100, -9})
      EXPECT_EQ(snmp::context_decision(code, chassis, true), RBAC_EDENIED) << code;
}

struct AdCase {
  const char *name;
  const char *family;
  int mode;
  int ad_code, feature_active, disallowed, switch_access;
  int want;
  std::vector<std::string> calls;
};

// The admin domain is asked first, and 255 grants before the rule is looked up. SwitchMember
// grants with access 4 and refuses with 0; Special refuses with 3. AD0Only refuses domain 3
// without asking for the feature, grants domain 0 while the feature is inactive, and treats 300 as
// 0. PhysFabricOnly reads the domain a second time, which is why that call appears twice in its
// list.
const AdCase kAdCases[] = {
    {"ad255_allows_without_lookup", "na", 1, 255, 0, 0, 4, 0, {"geps_ad_code"}},
    {"ad255_allows_unlisted", "missing", 2, 255, 0, 0, 4, 0, {"geps_ad_code"}},
    {"na_refused", "na", 1, 3, 0, 0, 4, -1, {"geps_ad_code"}},
    {"no_row_refused", "missing", 1, 3, 0, 0, 4, -1, {"geps_ad_code"}},
    {"switch_member",
     "disallowed",
     1,
     3,
     0,
     0,
     4,
     0,
     {"geps_ad_code", "getMySwitch", "fgetNodeName", "ad_get_switch_access_ng"}},
    {"switch_not_member",
     "disallowed",
     1,
     3,
     0,
     0,
     0,
     -1,
     {"geps_ad_code", "getMySwitch", "fgetNodeName", "ad_get_switch_access_ng"}},
    {"special_write_not_member",
     "disallowed",
     2,
     3,
     0,
     0,
     3,
     -1,
     {"geps_ad_code", "getMySwitch", "fgetNodeName", "ad_get_switch_access_ng"}},
    {"port_member", "vf", 1, 3, 0, 0, 0, 0, {"geps_ad_code"}},
    {"allowed_write", "vf", 2, 3, 0, 0, 0, 0, {"geps_ad_code"}},
    {"disallowed_by_domain", "chassis", 1, 3, 0, 1, 4, -1, {"geps_ad_code", "ad_is_disallowed"}},
    {"disallowed_domain_permits", "chassis", 1, 3, 0, 0, 4, 0, {"geps_ad_code", "ad_is_disallowed"}},
    {"phys_fabric_only_refused", "chassis", 2, 3, 0, 0, 4, -1, {"geps_ad_code", "geps_ad_code"}},
    {"ad0_disallowed_no_feature", "both", 1, 3, 0, 0, 4, 0, {"geps_ad_code", "adFeatureActive"}},
    {"ad0_disallowed_feature", "both", 1, 0, 1, 0, 4, -1, {"geps_ad_code", "adFeatureActive"}},
    {"ad0_only_in_ad3", "both", 2, 3, 0, 0, 4, -1, {"geps_ad_code"}},
    {"ad0_only_in_ad0", "both", 2, 0, 0, 0, 4, 0, {"geps_ad_code", "adFeatureActive"}},
    {"ad0_only_ad300_counts_as_0", "both", 2, 300, 0, 0, 4, 0, {"geps_ad_code", "adFeatureActive"}},
    {"ad0_only_feature_active", "both", 2, 0, 1, 0, 4, -1, {"geps_ad_code", "adFeatureActive"}},
    {"read_and_write_differ", "it's", 1, 0, 0, 0, 4, 0, {"geps_ad_code", "adFeatureActive"}},
    {"read_and_write_differ_write", "it's", 2, 0, 0, 0, 4, -1, {"geps_ad_code"}},
    {"lookup_error_passed_on", nullptr, 1, 3, 0, 0, 4, -4, {"geps_ad_code"}},
};

class SnmpAdHandlerTest : public SnmpContextTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(SnmpAdHandlerTest, Decides) {
  const AdCase &c = GetParam();
  kestos_sim::update([&](kestos_sim::State &s) {
    s.ad_code = c.ad_code;
    s.ad_feature_active = c.feature_active;
    s.ad_disallowed = c.disallowed;
    s.switch_access = c.switch_access;
    s.my_switch = 1;
  });
  rbac_test::Output printed =
      rbac_test::capture([&] { EXPECT_EQ(rbac_snmp_ad_type_handler(c.family, 1, c.mode), c.want); });
  // Compares the whole sequence, so an extra, dropped or reordered platform call fails a case even
  // when its answer is right.
  EXPECT_EQ(kestos_sim::call_names(), c.calls);
  EXPECT_EQ(printed.out + printed.err, "");
}
INSTANTIATE_TEST_SUITE_P(Cases, SnmpAdHandlerTest, ::testing::ValuesIn(kAdCases), case_name<AdCase>);

TEST_F(SnmpContextTest, Ad255RunsNoQuery) {
  kestos_sim::update([](kestos_sim::State &s) { s.ad_code = 255; });
  ASSERT_NE(rbac_get_db(), nullptr);
  rbac_test::StatementLog log(rbac_get_db()->db);
  // In domain 3 this family is refused, so the 0 comes from the domain alone.
  EXPECT_EQ(rbac_snmp_ad_type_handler("na", 1, 1), 0);
  EXPECT_TRUE(log.texts().empty());
}

}  // namespace

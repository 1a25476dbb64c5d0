// Admin-domain enforcement: tables of (platform state, the command's rule) against the printed
// line, the result and the platform calls in order.
#include <string>

#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::Names;
using context_test::run;

struct AdCase {
  const char *name;
  const char *ad_type;  // AD_Type of the row; null: no row for the command
  int ad, activated, created, feature, disallowed, access, my_switch;
  const char *out;
  int rc;
  Names calls;
};
void PrintTo(const AdCase &c, std::ostream *os) { *os << c.name; }

const Names kAsked{"geps_ad_code", "adIsActivated"};
const Names kMembership{"geps_ad_code", "adIsActivated", "getMySwitch", "fgetNodeName",
                        "ad_get_switch_access_ng"};
const Names kFeature{"geps_ad_code", "adIsActivated", "adFeatureActive"};

const char kDeactivated[] = "Current AD has been deactivated. Please Logout.\n";
const char kDeleted[] = "Current AD has been deleted. Please Logout.\n";
const char kNotMember[] = "Operation allowed only if the local switch is part of the current AD\n";
const char kNotAd0OrAd255[] =
    "Operation allowed only in AD255 context or AD0 context (if no ADs are configured)\n";
const char kNotAd0Only[] = "Operation allowed only in AD0 context and if no ADs are configured\n";
const Names kStateAsked{"geps_ad_code", "adIsActivated", "adIsCreated"};
const Names kOutsideTable{"geps_ad_code", "adIsActivated", "getMySwitch"};
const Names kDisallowedAsked{"geps_ad_code", "adIsActivated", "ad_is_disallowed"};
const Names kAskedTwice{"geps_ad_code", "adIsActivated", "geps_ad_code"};

// clang-format off
const AdCase kAd[] = {
  // name                                   ad_type          ad  act cre fea dis acc  sw
  {"na_is_unknown",                         "N/A",            0,  1,  1,  0,  0,  4,  0, "Unknown AD context\n", -1, kAsked},
  {"no_row_is_unknown",                     nullptr,          3,  1,  1,  0,  0,  4,  0, "Unknown AD context\n", -1, kAsked},
  {"misspelt_is_unknown",                   "allowed",        3,  1,  1,  0,  0,  4,  0, "Unknown AD context\n", -1, kAsked},
  // An inactive domain refuses before the rule is looked at.
  {"deactivated_refuses_port_member",       "PortMember",     5,  0,  1,  0,  0,  4,  0, kDeactivated, -1, kStateAsked},
  {"deleted_refuses_allowed",               "Allowed",        5,  0,  0,  0,  0,  4,  0, kDeleted, -1, kStateAsked},
  {"created_other_than_one_is_deleted",     "Allowed",        5,  0,  2,  0,  0,  4,  0, kDeleted, -1, kStateAsked},
  {"port_member",                           "PortMember",     5,  1,  1,  1,  1,  0,  0, "", 0, kAsked},
  {"allowed",                               "Allowed",      255,  2,  0,  1,  1,  0,  0, "", 0, kAsked},
  // Membership of the local switch, by the node name of this instance.
  {"switch_member_is_member",               "SwitchMember",   5,  1,  1,  0,  0,  4,  2, "", 0, kMembership},
  {"switch_member_not_member",              "SwitchMember",   5,  1,  1,  0,  0,  5,  2, kNotMember, -1, kMembership},
  {"special_is_member",                     "Special",        0,  1,  1,  0,  0,  4,  0, "", 0, kMembership},
  {"special_not_member",                    "Special",        0,  1,  1,  0,  0,  0,  0, kNotMember, -1, kMembership},
  {"switch_member_instance_outside_table",  "SwitchMember",   5,  1,  1,  0,  0,  4, 16, kNotMember, -1, kOutsideTable},
  {"switch_member_negative_instance",       "SwitchMember",   5,  1,  1,  0,  0,  4, -1, kNotMember, -1, kOutsideTable},
  {"disallowed_permitted",                  "Disallowed",     5,  1,  1,  1,  0,  4,  0, "", 0, kDisallowedAsked},
  {"disallowed_refused",                    "Disallowed",     5,  1,  1,  1,  1,  4,  0,
   "Operation not allowed in AD1-AD254 context\n", -1, kDisallowedAsked},
  {"phys_fabric_in_ad255",                  "PhysFabricOnly", 255, 1, 1,  0,  0,  4,  0, "", 0, kAskedTwice},
  {"phys_fabric_in_ad7",                    "PhysFabricOnly", 7,  1,  1,  0,  0,  4,  0,
   "Operation allowed only in AD255 context\n", -1, kAskedTwice},
  {"ad0_disallowed_in_ad255_no_feature_ask", "AD0Disallowed", 255, 1, 1,  1,  0,  4,  0, "", 0, kAsked},
  {"ad0_disallowed_in_ad5_with_domains",    "AD0Disallowed",  5,  1,  1,  1,  0,  4,  0, kNotAd0OrAd255, -1, kFeature},
  {"ad0_disallowed_in_ad0_without_domains", "AD0Disallowed",  0,  1,  1,  0,  0,  4,  0, "", 0, kFeature},
  {"ad0_only_in_ad3_no_feature_ask",        "AD0Only",        3,  1,  1,  0,  0,  4,  0, kNotAd0Only, -1, kAsked},
  {"ad0_only_in_ad0_with_domains",          "AD0Only",        0,  1,  1,  1,  0,  4,  0, kNotAd0Only, -1, kFeature},
  {"ad0_only_in_ad0_without_domains",       "AD0Only",        0,  1,  1,  0,  0,  4,  0, "", 0, kFeature},
  // Above 255, taken as unsigned, counts as AD0.
  {"ad300_counts_as_ad0",                   "AD0Only",      300,  1,  1,  0,  0,  4,  0, "", 0, kFeature},
  {"negative_ad_counts_as_ad0",             "AD0Only",       -1,  1,  1,  0,  0,  4,  0, "", 0, kFeature},
  {"ad261_is_not_ad5",                      "AD0Disallowed", 261, 1,  1,  0,  0,  4,  0, "", 0, kFeature},
};
// clang-format on

class AdHandlerTest : public ContextTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(AdHandlerTest, PrintsAndReturns) {
  const AdCase &c = GetParam();
  if (c.ad_type)
    write_cli({CliRow{"tool", "-x", c.ad_type}});
  else
    write_cli({CliRow{"other", "-x", "Allowed"}});
  kestos_sim::update([&](kestos_sim::State &s) {
    s.ad_code = c.ad;
    s.ad_activated = c.activated;
    s.ad_created = c.created;
    s.ad_feature_active = c.feature;
    s.ad_disallowed = c.disallowed;
    s.switch_access = c.access;
    s.my_switch = c.my_switch;
  });
  auto r = run([] { return rbac_ad_type_handler("tool", "-x"); });
  EXPECT_EQ(r.output.out, c.out);
  EXPECT_EQ(r.output.err, "");
  EXPECT_EQ(r.rc, c.rc);
  EXPECT_EQ(r.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(AdminDomain, AdHandlerTest, ::testing::ValuesIn(kAd), rbac_test::case_name<AdCase>);

// The arguments the platform is given: the domain as used (above 255 as 0) and the constants.
TEST_F(ContextTest, DomainStateIsAskedOfTheDomainInUse) {
  write_cli({CliRow{"tool", "", "Allowed"}});
  struct Case {
    int reported;
    std::string used;
  };
  for (Case c : {Case{300, "0"}, Case{255, "255"}, Case{-7, "0"}, Case{17, "17"}}) {
    kestos_sim::update([&](kestos_sim::State &s) {
      s.ad_code = c.reported;
      s.ad_activated = 0;
    });
    run([] { return rbac_ad_type_handler("tool", nullptr); });
    auto calls = kestos_sim::calls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[1].fn, "adIsActivated");
    EXPECT_EQ(calls[1].args, (std::vector<std::string>{c.used, "3"})) << c.reported;
    EXPECT_EQ(calls[2].fn, "adIsCreated");
    EXPECT_EQ(calls[2].args, (std::vector<std::string>{c.used, "2"})) << c.reported;
  }
}

// The library passes the first field of this instance's record (its node handle) to fgetNodeName.
TEST_F(ContextTest, MembershipAsksByTheNodeNameOfThisInstance) {
  write_cli({CliRow{"tool", "", "SwitchMember"}});
  kestos_sim::update([](kestos_sim::State &s) { s.my_switch = 9; });
  run([] { return rbac_ad_type_handler("tool", nullptr); });
  auto calls = kestos_sim::calls();
  ASSERT_EQ(calls.size(), 5u);
  EXPECT_EQ(calls[3].fn, "fgetNodeName");
  EXPECT_EQ(calls[3].args, std::vector<std::string>{"instance 9"});
  EXPECT_EQ(calls[4].fn, "ad_get_switch_access_ng");
  EXPECT_EQ(calls[4].args, std::vector<std::string>{"10:00:00:05:1e:00:00:09"});
}

TEST_F(ContextTest, AdLookupErrorIsPrintedAndNothingAsked) {
  write_cli({CliRow{"tool", "", "Allowed"}});
  auto r = run([] { return rbac_ad_type_handler(nullptr, nullptr); });
  EXPECT_EQ(r.output.out, "Error finding AD type: -4\n");
  EXPECT_EQ(r.rc, RBAC_EINVAL);
  EXPECT_EQ(r.calls, Names{});
  write_static(schema_without_attributes().sql());
  r = run([] { return rbac_ad_type_handler("tool", nullptr); });
  EXPECT_EQ(r.output.out, "Error finding AD type: -6\n");
  EXPECT_EQ(r.rc, RBAC_EDB);
  EXPECT_EQ(r.calls, Names{});
}

TEST_F(ContextTest, OxliHandlerAlwaysLetsRunAndTouchesNothing) {
  write_cli({CliRow{"tool", "", "Allowed", "N/A", "N/A", "N", "N"}});
  rbac_close();
  for (auto args :
       {std::pair<const char *, const char *>{nullptr, nullptr}, {"tool", nullptr}, {"tool", "-x"}}) {
    auto r = run([&] { return rbac_oxli_type_handler(args.first, args.second); });
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.output.out, "");
    EXPECT_EQ(r.output.err, "");
    EXPECT_EQ(r.calls, Names{});
  }
  EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr) << "no connection was opened";
}

}  // namespace

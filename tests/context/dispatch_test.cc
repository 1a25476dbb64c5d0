// Context-type dispatch: the remote-domain exemption, the choice of rules by the virtual-fabric
// setting, and the audit event of every non-zero result.
#include <string>

#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::Names;
using context_test::run;

class DispatchTest : public ContextTest {
 protected:
  void SetUp() override {
    ContextTest::SetUp();
    // "vfonly" may run only inside a virtual fabric but in every admin domain; "adonly" the
    // other way round.
    write_cli({CliRow{"vfonly", "", "Allowed", "N/A", "VF_CONTEXT"},
               CliRow{"vfonly", "-x", "Allowed", "N/A", "VF_CONTEXT"},
               CliRow{"adonly", "", "N/A", "N/A", "PERMIT_BOTH_CONTEXT"}});
  }
  static void vf_enabled(int on) {
    kestos_sim::update([on](kestos_sim::State &s) { s.vf_enabled = on; });
  }
  // The events raised, as their calls.
  static std::vector<kestos_sim::Call> events() {
    std::vector<kestos_sim::Call> out;
    for (const kestos_sim::Call &c : kestos_sim::calls())
      if (c.fn == "rasevt_log2") out.push_back(c);
    return out;
  }
  rbac_test::ScopedEnv chassis_{"CURRENT_VF", "255"};
  rbac_test::ScopedEnv role_{"ROLE_ID", nullptr};
};

TEST_F(DispatchTest, RemoteDomainCallerIsExemptWithoutAnything) {
  vf_enabled(1);
  for (const char *role : {"remotedomain", "remotedomain_extra"}) {
    rbac_test::ScopedEnv env("ROLE_ID", role);
    rbac_close();
    auto r = run([] { return rbac_context_type_handler("vfonly", nullptr); });
    EXPECT_EQ(r.rc, 0) << role;
    EXPECT_EQ(r.output.out, "");
    EXPECT_EQ(r.output.err, "");
    EXPECT_EQ(r.calls, Names{}) << "no platform call, no event";
    EXPECT_EQ(pthread_getspecific(db::rbac_db_key), nullptr) << "no lookup";
  }
}

TEST_F(DispatchTest, OtherRoleIdsGetTheRules) {
  vf_enabled(1);
  for (const char *role : {"remote", "remotedomai", "REMOTEDOMAIN", ""}) {
    rbac_test::ScopedEnv env("ROLE_ID", role);
    auto r = run([] { return rbac_context_type_handler("vfonly", nullptr); });
    EXPECT_EQ(r.rc, -1) << role;
    EXPECT_EQ(r.output.out, "vfonly should be executed in only VF context\n") << role;
    EXPECT_EQ(events().size(), 1u) << role;
  }
}

TEST_F(DispatchTest, VirtualFabricsEnabledRunOnlyTheFabricRules) {
  vf_enabled(1);
  auto refused = run([] { return rbac_context_type_handler("vfonly", "-x"); });
  EXPECT_EQ(refused.rc, -1);
  EXPECT_EQ(refused.output.out, "vfonly with option -x should be executed in only VF context\n");
  EXPECT_EQ(refused.calls, (Names{"scf_get_vf", "rasevt_gethndl_internal", "rasevt_log2"}));

  auto allowed = run([] { return rbac_context_type_handler("adonly", nullptr); });
  EXPECT_EQ(allowed.rc, 0);
  EXPECT_EQ(allowed.output.out, "");
  EXPECT_EQ(allowed.calls, Names{"scf_get_vf"}) << "admin-domain rules were asked";
}

TEST_F(DispatchTest, VirtualFabricsDisabledRunOnlyTheAdminDomainRules) {
  vf_enabled(0);
  auto refused = run([] { return rbac_context_type_handler("adonly", nullptr); });
  EXPECT_EQ(refused.rc, -1);
  EXPECT_EQ(refused.output.out, "Unknown AD context\n");
  EXPECT_EQ(refused.calls,
            (Names{"scf_get_vf", "geps_ad_code", "adIsActivated", "rasevt_gethndl_internal", "rasevt_log2"}));

  auto allowed = run([] { return rbac_context_type_handler("vfonly", "-x"); });
  EXPECT_EQ(allowed.rc, 0);
  EXPECT_EQ(allowed.output.out, "");
  EXPECT_EQ(allowed.calls, (Names{"scf_get_vf", "geps_ad_code", "adIsActivated"}));
}

// The handlers see the lower-cased path; the event names the command as the tool passed it.
TEST_F(DispatchTest, RefusalShowsLowerCasedPathAndEventTheNameAsPassed) {
  vf_enabled(1);
  auto r = run([] { return rbac_context_type_handler("/usr/Bin/VFONLY", nullptr); });
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.output.out, "/usr/bin/vfonly should be executed in only VF context\n");
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  ASSERT_EQ(ev[0].args.size(), 9u);
  EXPECT_EQ(ev[0].args[0], "rbac_enf");
  EXPECT_EQ(ev[0].args[1], "rbac_context_type_handler");
  EXPECT_GT(std::stoi(ev[0].args[2]), 0) << "source line";
  EXPECT_EQ(std::vector<std::string>(ev[0].args.begin() + 3, ev[0].args.end()),
            (std::vector<std::string>{"KTS", "handle", "0", "1", "0x005600fd", "/usr/Bin/VFONLY"}));
}

TEST_F(DispatchTest, ExactlyOneEventPerRefusalAndNoneWhenItMayRun) {
  vf_enabled(1);
  for (int i = 0; i < 3; ++i) {
    kestos_sim::clear_calls();
    rbac_test::capture([] { rbac_context_type_handler("vfonly", nullptr); });
    EXPECT_EQ(kestos_sim::count("rasevt_log2"), 1u);
    EXPECT_EQ(kestos_sim::count("rasevt_gethndl_internal"), 1u);
  }
  kestos_sim::clear_calls();
  EXPECT_EQ(rbac_context_type_handler("adonly", nullptr), 0);
  EXPECT_EQ(kestos_sim::count("rasevt_log2"), 0u);
}

// A fabric-id refusal inside a virtual fabric is audited as well.
TEST_F(DispatchTest, FabricIdRefusalIsAudited) {
  vf_enabled(1);
  rbac_test::ScopedEnv env("CURRENT_VF", "7");
  kestos_sim::update([](kestos_sim::State &s) { s.fid[0] = 9; });
  auto r = run([] { return rbac_context_type_handler("adonly", nullptr); });
  EXPECT_EQ(r.rc, -1);
  EXPECT_EQ(r.output.out, "VF ID of switch instance is changed, Please logout\n");
  EXPECT_EQ(r.calls,
            (Names{"scf_get_vf", "getMySwitch", "scf_get_fid", "rasevt_gethndl_internal", "rasevt_log2"}));
}

TEST_F(DispatchTest, LookupErrorIsPrintedAuditedAndReturned) {
  vf_enabled(0);
  make_static_unopenable();
  auto r = run([] { return rbac_context_type_handler("adonly", nullptr); });
  EXPECT_EQ(r.rc, RBAC_ENOCONN);
  EXPECT_EQ(r.output.out, "Error finding AD type: -5\n");
  auto ev = events();
  ASSERT_EQ(ev.size(), 1u);
  EXPECT_EQ(ev[0].args.back(), "adonly");
}

TEST_F(DispatchTest, NullCommandFailsTheLookupAndTheEventCarriesTheEmptyText) {
  for (int vf : {0, 1}) {
    vf_enabled(vf);
    auto r = run([] { return rbac_context_type_handler(nullptr, "-x"); });
    EXPECT_EQ(r.rc, RBAC_EINVAL);
    EXPECT_EQ(r.output.out, vf ? "Error finding VF type: -4\n" : "Error finding AD type: -4\n");
    auto ev = events();
    ASSERT_EQ(ev.size(), 1u);
    EXPECT_EQ(ev[0].args.back(), "");
  }
}

}  // namespace

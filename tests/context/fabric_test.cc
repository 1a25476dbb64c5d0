// Virtual-fabric and logical-switch enforcement: tables of (platform state, CURRENT_VF, the
// command's rules) against the printed lines, the result and the platform calls in order.
#include <string>

#include "context_fixture.h"

namespace {

using context_test::CliRow;
using context_test::ContextTest;
using context_test::Names;
using context_test::run;

struct VfCase {
  const char *name;
  const char *context_type;  // CONTEXT_Type of the row
  const char *vf_type;       // VF_Type of the row
  const char *current_vf;    // null: unset
  int my_switch, base_switch, fid;
  const char *opt;  // the row's option and the one passed
  const char *out;
  int rc;
  Names calls;
};
void PrintTo(const VfCase &c, std::ostream *os) { *os << c.name; }

const Names kNoCalls{};
const Names kFidAsked{"getMySwitch", "scf_get_fid"};

const VfCase kVf[] = {
    // Without a usable CURRENT_VF every command is refused, before any platform call.
    {"current_vf_unset", "PERMIT_BOTH_CONTEXT", "N/A", nullptr, 0, 0, 7, nullptr,
     "Context unavailable\nEnvironment information is not available\n", -1, kNoCalls},
    {"current_vf_negative", "CHASSIS_CONTEXT", "N/A", "-1", 0, 0, 7, nullptr,
     "Context unavailable\nEnvironment information is not available\n", -1, kNoCalls},
    {"current_vf_hugely_negative", "CHASSIS_CONTEXT", "N/A", "-99999999999999999999", 0, 0, 7, nullptr,
     "Context unavailable\nEnvironment information is not available\n", -1, kNoCalls},
    // Chassis context: the code alone decides, the platform is not asked.
    {"chassis_vf_context_with_option", "VF_CONTEXT", "N/A", "255", 0, 0, 7, "-x",
     "tool with option -x should be executed in only VF context\n", -1, kNoCalls},
    {"chassis_vf_context_without_option", "VF_CONTEXT", "N/A", "255", 0, 0, 7, nullptr,
     "tool should be executed in only VF context\n", -1, kNoCalls},
    {"chassis_vf_context_empty_option", "VF_CONTEXT", "N/A", "255", 0, 0, 7, "",
     "tool with option  should be executed in only VF context\n", -1, kNoCalls},
    {"chassis_disallowed", "DISALLOWED", "N/A", "255", 0, 0, 7, nullptr,
     "Not allowed to execute in VF environment\n", -1, kNoCalls},
    {"chassis_na", "N/A", "N/A", "255", 0, 0, 7, nullptr, "Context is not known\n", -1, kNoCalls},
    {"chassis_unknown_name", "vf_context", "N/A", "255", 0, 0, 7, nullptr, "Context is not known\n", -1,
     kNoCalls},
    {"chassis_chassis_context", "CHASSIS_CONTEXT", "BASE_SWITCH_ONLY", "255", 3, 1, 7, nullptr, "", 0,
     kNoCalls},
    {"chassis_permit_both", "PERMIT_BOTH_CONTEXT", "N/A", "255", 0, 0, 7, "-x", "", 0, kNoCalls},
    {"chassis_deprecated", "DEPRECATED", "N/A", "255", 0, 0, 7, nullptr, "", 0, kNoCalls},
    {"chassis_with_leading_blank_and_sign", "CHASSIS_CONTEXT", "N/A", "  +255", 0, 0, 7, nullptr, "", 0,
     kNoCalls},
    // Inside a virtual fabric the instance's fabric id must be live and equal CURRENT_VF.
    {"fid_zero_is_deleted", "PERMIT_BOTH_CONTEXT", "N/A", "7", 0, 0, 0, nullptr, "0 VF ID is deleted\n", -1,
     kFidAsked},
    {"fid_negative_is_deleted", "PERMIT_BOTH_CONTEXT", "N/A", "7", 2, 0, -3, nullptr, "-3 VF ID is deleted\n",
     -1, kFidAsked},
    {"fid_129_is_deleted", "VF_CONTEXT", "N/A", "129", 0, 0, 129, nullptr, "129 VF ID is deleted\n", -1,
     kFidAsked},
    {"fid_differs", "PERMIT_BOTH_CONTEXT", "N/A", "7", 0, 0, 9, nullptr,
     "VF ID of switch instance is changed, Please logout\n", -1, kFidAsked},
    {"text_without_digits_reads_zero", "PERMIT_BOTH_CONTEXT", "N/A", "abc", 0, 0, 7, nullptr,
     "VF ID of switch instance is changed, Please logout\n", -1, kFidAsked},
    {"digits_then_text_read_up_to_text", "PERMIT_BOTH_CONTEXT", "N/A", "7xyz", 0, 0, 7, nullptr, "", 0,
     kFidAsked},
    {"overlong_number_is_not_wrapped_to_fid", "PERMIT_BOTH_CONTEXT", "N/A", "4294967303", 0, 0, 7, nullptr,
     "VF ID of switch instance is changed, Please logout\n", -1, kFidAsked},
    {"overlong_number_is_not_wrapped_to_chassis", "CHASSIS_CONTEXT", "N/A", "4294967551", 0, 0, 7, nullptr,
     "VF ID of switch instance is changed, Please logout\n", -1, kFidAsked},
    {"fabric_disallowed", "DISALLOWED", "N/A", "7", 0, 0, 7, nullptr,
     "Not allowed to execute in VF environment\n", -1, kFidAsked},
    {"fabric_na", "N/A", "N/A", "7", 0, 0, 7, nullptr, "Context is not known\n", -1, kFidAsked},
    {"fabric_chassis_context", "CHASSIS_CONTEXT", "N/A", "7", 0, 0, 7, nullptr, "", 0, kFidAsked},
    {"fabric_permit_both", "PERMIT_BOTH_CONTEXT", "N/A", "7", 0, 0, 7, nullptr, "", 0, kFidAsked},
    {"fabric_deprecated", "DEPRECATED", "N/A", "7", 0, 0, 7, nullptr, "", 0, kFidAsked},
    // VF_CONTEXT in its fabric goes on to the logical-switch rule.
    {"fabric_vf_context_any_switch", "VF_CONTEXT", "ALL_SWITCHES", "7", 4, 1, 7, nullptr, "", 0, kFidAsked},
    {"fabric_vf_context_no_switch_rule", "VF_CONTEXT", "N/A", "7", 4, 1, 7, nullptr, "", 0, kFidAsked},
    {"fabric_vf_context_not_default_switch",
     "VF_CONTEXT",
     "DEFAULT_SWITCH_ONLY",
     "7",
     1,
     0,
     7,
     nullptr,
     "tool should be executed only in default switch\n",
     -1,
     {"getMySwitch", "scf_get_fid", "getMySwitch"}},
    {"fabric_vf_context_default_switch",
     "VF_CONTEXT",
     "DEFAULT_SWITCH_ONLY",
     "7",
     0,
     0,
     7,
     nullptr,
     "",
     0,
     {"getMySwitch", "scf_get_fid", "getMySwitch"}},
    {"fabric_vf_context_base_switch",
     "VF_CONTEXT",
     "BASE_SWITCH_ONLY",
     "7",
     2,
     2,
     7,
     "-x",
     "",
     0,
     {"getMySwitch", "scf_get_fid", "ls_mgr_get_bs", "getMySwitch"}},
    {"fabric_vf_context_not_base_switch",
     "VF_CONTEXT",
     "BASE_SWITCH_ONLY",
     "7",
     2,
     1,
     7,
     "-x",
     "tool with option -x should be executed only in base switch\n",
     -1,
     {"getMySwitch", "scf_get_fid", "ls_mgr_get_bs", "getMySwitch"}},
};

class VfHandlerTest : public ContextTest, public ::testing::WithParamInterface<VfCase> {};

TEST_P(VfHandlerTest, PrintsAndReturns) {
  const VfCase &c = GetParam();
  write_cli({CliRow{"tool", c.opt ? c.opt : "", "N/A", c.vf_type, c.context_type}});
  kestos_sim::update([&](kestos_sim::State &s) {
    s.my_switch = c.my_switch;
    s.base_switch = c.base_switch;
    s.fid[c.my_switch] = c.fid;
  });
  rbac_test::ScopedEnv env("CURRENT_VF", c.current_vf);
  auto r = run([&] { return rbac_vf_type_handler("tool", c.opt); });
  EXPECT_EQ(r.output.out, c.out);
  EXPECT_EQ(r.output.err, "");
  EXPECT_EQ(r.rc, c.rc);
  EXPECT_EQ(r.calls, c.calls);
  // The fabric id asked is that of this process's instance.
  for (const kestos_sim::Call &call : kestos_sim::calls())
    if (call.fn == "scf_get_fid") {
      EXPECT_EQ(call.args, std::vector<std::string>{std::to_string(c.my_switch)});
    }
}

INSTANTIATE_TEST_SUITE_P(Fabric, VfHandlerTest, ::testing::ValuesIn(kVf), rbac_test::case_name<VfCase>);

struct SwitchCase {
  const char *name;
  const char *vf_type;
  int my_switch, base_switch;
  const char *opt;
  const char *out;
  int rc;
  Names calls;
};
void PrintTo(const SwitchCase &c, std::ostream *os) { *os << c.name; }

const SwitchCase kSwitch[] = {
    {"na_runs_anywhere", "N/A", 5, 1, nullptr, "", 0, kNoCalls},
    {"unknown_name_is_na", "base_switch_only", 5, 1, nullptr, "", 0, kNoCalls},
    {"all_switches", "ALL_SWITCHES", 5, 1, "-x", "", 0, kNoCalls},
    {"base_switch_on_base", "BASE_SWITCH_ONLY", 3, 3, nullptr, "", 0, {"ls_mgr_get_bs", "getMySwitch"}},
    {"base_switch_elsewhere",
     "BASE_SWITCH_ONLY",
     0,
     3,
     nullptr,
     "tool should be executed only in base switch\n",
     -1,
     {"ls_mgr_get_bs", "getMySwitch"}},
    {"base_switch_elsewhere_with_option",
     "BASE_SWITCH_ONLY",
     0,
     3,
     "-x",
     "tool with option -x should be executed only in base switch\n",
     -1,
     {"ls_mgr_get_bs", "getMySwitch"}},
    {"default_switch_on_default", "DEFAULT_SWITCH_ONLY", 0, 3, nullptr, "", 0, {"getMySwitch"}},
    {"default_switch_elsewhere",
     "DEFAULT_SWITCH_ONLY",
     2,
     2,
     "",
     "tool with option  should be executed only in default switch\n",
     -1,
     {"getMySwitch"}},
};

class SwitchHandlerTest : public ContextTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchHandlerTest, PrintsAndReturns) {
  const SwitchCase &c = GetParam();
  write_cli({CliRow{"tool", c.opt ? c.opt : "", "N/A", c.vf_type, "VF_CONTEXT"}});
  kestos_sim::update([&](kestos_sim::State &s) {
    s.my_switch = c.my_switch;
    s.base_switch = c.base_switch;
  });
  auto r = run([&] { return rbac_switch_type_handler("tool", c.opt); });
  EXPECT_EQ(r.output.out, c.out);
  EXPECT_EQ(r.output.err, "");
  EXPECT_EQ(r.rc, c.rc);
  EXPECT_EQ(r.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Fabric, SwitchHandlerTest, ::testing::ValuesIn(kSwitch),
                         rbac_test::case_name<SwitchCase>);

// A failed lookup is reported first, even when CURRENT_VF is missing, and nothing is asked.
TEST_F(ContextTest, LookupErrorComesFirst) {
  write_cli({CliRow{"tool", ""}});
  rbac_test::ScopedEnv env("CURRENT_VF", nullptr);
  for (auto handler : {rbac_vf_type_handler, rbac_switch_type_handler}) {
    auto r = run([&] { return handler(nullptr, "-x"); });
    EXPECT_EQ(r.output.out, "Error finding VF type: -4\n");
    EXPECT_EQ(r.rc, RBAC_EINVAL);
    EXPECT_EQ(r.calls, kNoCalls);
  }
  write_static(schema_without_attributes().sql());
  for (auto handler : {rbac_vf_type_handler, rbac_switch_type_handler}) {
    auto r = run([&] { return handler("tool", nullptr); });
    EXPECT_EQ(r.output.out, "Error finding VF type: -6\n");
    EXPECT_EQ(r.rc, RBAC_EDB);
  }
  make_static_unopenable();
  for (auto handler : {rbac_vf_type_handler, rbac_switch_type_handler}) {
    auto r = run([&] { return handler("tool", nullptr); });
    EXPECT_EQ(r.output.out, "Error finding VF type: -5\n");
    EXPECT_EQ(r.rc, RBAC_ENOCONN);
  }
}

// Without a row the context rule is N/A and refuses, while the logical-switch rule lets it run.
TEST_F(ContextTest, CommandWithoutRow) {
  write_cli({CliRow{"tool", ""}});
  rbac_test::ScopedEnv env("CURRENT_VF", "7");
  kestos_sim::update([](kestos_sim::State &s) { s.fid[0] = 7; });
  auto vf = run([] { return rbac_vf_type_handler("missing", nullptr); });
  EXPECT_EQ(vf.output.out, "Context is not known\n");
  EXPECT_EQ(vf.rc, -1);
  auto sw = run([] { return rbac_switch_type_handler("missing", nullptr); });
  EXPECT_EQ(sw.output.out, "");
  EXPECT_EQ(sw.rc, 0);
}

// The refusal line names the command exactly as the handler received it, path and case kept.
TEST_F(ContextTest, RefusalLineNamesTheCommandAsReceived) {
  write_cli({CliRow{"tool", "-x", "N/A", "N/A", "VF_CONTEXT"}});
  rbac_test::ScopedEnv env("CURRENT_VF", "255");
  auto r = run([] { return rbac_vf_type_handler("/opt/Bin/TOOL", "-x"); });
  EXPECT_EQ(r.output.out, "/opt/Bin/TOOL with option -x should be executed in only VF context\n");
}

}  // namespace

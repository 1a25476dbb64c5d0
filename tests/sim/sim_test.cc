// The simulator's seeding from the environment and its call log, which every other test relies on.
#include <cstdio>
#include <fstream>

#include "fixture.h"

namespace {

using rbac_test::ScopedEnv;

TEST(SimSeedTest, VariablesSeedTheStateAndBadValuesAreReported) {
  ScopedEnv role("KESTOS_SIM_ROLE", "zoneadmin");
  ScopedEnv board("KESTOS_SIM_BOARD", "157");
  ScopedEnv fid("KESTOS_SIM_FID", "0:128,2:17");
  ScopedEnv roles("KESTOS_SIM_GID_ROLES", "600:fabadmin,701:udr_first");
  // The one value the seeding rejects; the others must still take effect although the call returns
  // false.
  ScopedEnv vf("KESTOS_SIM_VF", "yes");
  kestos_sim::reset();
  std::string error;
  EXPECT_FALSE(kestos_sim::seed_from_env(&error));
  EXPECT_NE(error.find("KESTOS_SIM_VF"), std::string::npos) << error;
  kestos_sim::State s = kestos_sim::state();
  EXPECT_EQ(s.role, "zoneadmin");
  EXPECT_EQ(s.board_model, 157);
  EXPECT_EQ(s.vf_enabled, 0) << "a bad value leaves the default";
  EXPECT_EQ(scf_get_fid(2), 17);
  // Slot 3 is not in the seeded list, which names only 0 and 2, so it reads as 128.
  EXPECT_EQ(scf_get_fid(3), 128);
  char *name = getRoleFromGId(701);
  ASSERT_NE(name, nullptr);
  EXPECT_STREQ(name, "udr_first");
  // The returned name is the caller's to free.
  free(name);
  EXPECT_EQ(getRoleFromGId(5), nullptr);
  kestos_sim::reset();
  // The role variable's guard is still in scope here, so an empty role shows that resetting does
  // not seed again.
  EXPECT_FALSE(kestos_sim::state().role.has_value()) << "reset ignores the environment";
}

TEST(SimLogTest, VariadicCallsAreRecordedInFullAndTraced) {
  kestos_sim::reset();
  std::string trace = std::string(db::paths::kLockFile) + ".trace";
  rbac_test::make_path_dirs();
  // Removes any trace left by an earlier run, since the check below reads the file's first line.
  std::remove(trace.c_str());
  kestos_sim::update([&](kestos_sim::State &s) { s.trace_path = trace; });
  do_assert("x >= 0", "rbac_enf", 0x42000010u, -1, 13);
  rasevt_hndl_t h{};
  rasevt_gethndl_internal(&h);
  rasevt_log2("rbac_enf", "f", 7, "KTS", h, 0, 1, 0x5600FD, "zonecfg");
  auto calls = kestos_sim::calls();
  // Stops the test here on a wrong count, as the lines below index into the log.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0], (kestos_sim::Call{"do_assert", {"x >= 0", "rbac_enf", "0x42000010", "-1", "13"}}));
  // The message number is recorded as hex padded to eight digits, so 0x5600FD becomes 0x005600fd,
  // while plain integers stay decimal.
  EXPECT_EQ(calls[2], (kestos_sim::Call{"rasevt_log2", {"rbac_enf", "f", "7", "KTS", "handle", "0", "1",
                                                        "0x005600fd", "zonecfg"}}));
  std::ifstream in(trace);
  std::string first;
  std::getline(in, first);
  // A trace line is the call's name and its arguments joined by single spaces, unquoted, so the
  // spaces inside the first argument look like separators.
  EXPECT_EQ(first, "do_assert x >= 0 rbac_enf 0x42000010 -1 13");
  std::remove(trace.c_str());
}

}  // namespace

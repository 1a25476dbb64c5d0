// Control interface of the simulated switch platform, for tests and development tools.
//
// The simulator implements every platform call that librbac makes (src/platform/platform.h) from
// one process-wide state guarded by a mutex, and records each call with its arguments in order.
// Tests set the state, run the library, and read the call log back.
#ifndef KESTOS_SIM_H
#define KESTOS_SIM_H

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestos_sim {

struct State {
  std::optional<std::string> role;         // geps_role(); nullopt answers null
  int board_model = 0;                     // sysconHwBoardModel(); 157 is the analytics platform
  int vf_enabled = 0;                      // scf_get_vf()
  int my_switch = 0;                       // getMySwitch()
  int base_switch = 0;                     // ls_mgr_get_bs()
  std::map<int, int> fid;                  // scf_get_fid(instance)
  int fid_default = 128;                   // scf_get_fid() for an instance not in `fid`
  int ad_code = 0;                         // geps_ad_code()
  int ad_activated = 1;                    // adIsActivated()
  int ad_created = 1;                      // adIsCreated()
  int ad_feature_active = 0;               // adFeatureActive()
  int ad_disallowed = 0;                   // ad_is_disallowed()
  int switch_access = 4;                   // ad_get_switch_access_ng(); 4 means member
  std::map<int, std::string> gid_roles;    // getRoleFromGId(); absent answers null
  int sec_lock_result = 0;                 // secAcctDbLock(): the handle, or negative
  int setuid_result = 0;                   // zorv_setuid()
  int assert_result = 0;                   // do_assert(): 0 takes the failure path
  int ipc_exit_result = 0;                 // ipcExit()
  int kestos_exit_result = 0;              // kestos_exit()
  std::string log_path;                    // events and assertions are appended here when set
  std::string trace_path;                  // every call is appended here when set (survives exec)
};

// One platform call: its name and its arguments as texts (numbers in decimal, code words and
// event ids in hex "0x...", null texts as "(null)").
struct Call {
  std::string fn;
  std::vector<std::string> args;
  bool operator==(const Call &) const = default;
};

// Defaults above, empty call log.  The first use of the simulator in a process starts from the
// defaults seeded by the KESTOS_SIM_* variables (sim/README.md); reset() ignores them.
void reset();
// Changes the state under the simulator's lock.
void update(const std::function<void(State &)> &change);
State state();

std::vector<Call> calls();
std::vector<std::string> call_names();
std::size_t count(std::string_view fn);
void clear_calls();

// Applies the KESTOS_SIM_* variables of this process's environment to the state.  Returns false,
// with a message in *error, on a value that does not parse.
bool seed_from_env(std::string *error);

// A text argument as the call log records it.
std::string text(const char *s);

}  // namespace kestos_sim

#endif  // KESTOS_SIM_H

// Every exported call that takes a command name and option: the first byte picks the caller's
// role, the rest is cut at NUL bytes into command, option and column name.  Nothing may crash,
// leak or read outside its texts, whatever they hold.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_db.h"
#include "kestos_sim.h"
#include "rbac.h"

namespace {
const char *const kRoles[] = {"fabadmin", "basicuser", "root", "udr_first", "", "fab admin", "x'--"};
}

extern "C" int LLVMFuzzerInitialize(int *, char ***) {
  rbac_fuzz::write_databases();
  // The analysis prints refusal reasons; keep the fuzzer's output readable.
  rbac_fuzz::silence_stdout();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const char *role = kRoles[data[0] % (sizeof kRoles / sizeof kRoles[0])];
  std::vector<std::string> t = rbac_fuzz::split(data + 1, size - 1, 3);
  const char *cmd = t[0].c_str(), *opt = t[1].c_str(), *column = t[2].c_str();
  kestos_sim::reset();
  kestos_sim::update([&](kestos_sim::State &s) {
    s.role = role;
    s.vf_enabled = data[0] & 0x80 ? 1 : 0;
    s.gid_roles[600] = "fabadmin";
  });

  rbac_cli_opt_check(cmd, opt);
  rbac_cli_cmd_check(cmd);
  rbac_cli_optchar_check(cmd, opt[0]);
  rbac_cli_any_opt_check(cmd);
  rbac_cli_cmd_any_option_check(cmd);
  rbac_udrole_check_permission(701, cmd, opt);
  rbac_vf_type_get(cmd, opt);
  rbac_switch_type_get(cmd, opt);
  rbac_ad_type_get(cmd, opt);
  rbac_ag_get(cmd, opt);
  rbac_oxli_get(cmd, opt, column);
  rbac_context_type_handler(cmd, opt);
  rbac_ag_handler(cmd, opt);

  rbac_opt_ctx_map map;
  std::memset(&map, 0, sizeof map);
  std::strncpy(map.cmd, cmd, sizeof map.cmd - 1);
  rbac_get_option_context_map(&map);
  if (map.entries) {
    for (int i = 0; map.entries[i] != nullptr; ++i) std::free(map.entries[i]);
    std::free(map.entries);
  }
  rbac_close();
  return 0;
}

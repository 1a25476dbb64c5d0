// The platform as the benchmarks see it: the answers of a switch where the caller's role is
// bench::role(), with no virtual fabrics, admin domains off, and every lock granted.  Each call
// costs what a read of a process-wide value costs, as the switch's own services do.
#include <atomic>

#include "platform/platform.h"

namespace bench_platform {
std::atomic<const char *> g_role{"fabadmin"};
}  // namespace bench_platform

extern "C" {

kestos_fcsw_instance_t *kestos_fcsw_instances[KESTOS_MAX_SWITCHES] = {};

int getMySwitch(void) { return 0; }
int ls_mgr_get_bs(void) { return 0; }
int scf_get_vf(void) { return 0; }
int scf_get_fid(int) { return 128; }
int geps_ad_code(void) { return 0; }
int adIsActivated(uint8_t, int) { return 1; }
int adIsCreated(int, int) { return 1; }
int adFeatureActive(void) { return 0; }
int ad_is_disallowed(void) { return 0; }
int fgetNodeName(void *, uint8_t wwn[8]) {
  for (int i = 0; i < 8; ++i) wwn[i] = 0;
  return 0;
}
int ad_get_switch_access_ng(const uint8_t *) { return 4; }
char *getRoleFromGId(int) { return nullptr; }
int ipcExit(void) { return 0; }
int kestos_exit(void) { return 0; }
int sysconHwBoardModel(void) { return 0; }
const char *geps_role(void) { return bench_platform::g_role.load(std::memory_order_relaxed); }
int secAcctDbLock(int) { return 0; }
int secAcctDbUnlock(int) { return 0; }
int zorv_setuid(int) { return 0; }
int do_assert(const char *, const char *, uint32_t, ...) { return 0; }
int rasevt_gethndl_internal(rasevt_hndl_t *) { return 0; }
int rasevt_log2(const char *, const char *, int, const char *, rasevt_hndl_t, int, int, int, ...) {
  return 0;
}

}  // extern "C"

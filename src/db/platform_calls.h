// The traced wrappers of the platform calls: every platform call the library makes goes through
// one of these, which reports it and its answer to the trace.  Part of db/db.h.
#ifndef RBAC_DB_PLATFORM_CALLS_H
#define RBAC_DB_PLATFORM_CALLS_H

#include <cstdint>
#include <cstdio>

#include "platform/platform.h"
#include "trace/trace.h"

// The platform calls whose answers decisions rest on, each reported to the trace with its answer.
// Nothing else calls them.
namespace platform {
using trace::Call;
// An answer, reported to the trace with the call and its integer arguments.
inline int answer(Call call, int v) {
  trace::platform(call, v);
  return v;
}
inline int answer(Call call, int arg, int v) {
  trace::platform(call, arg, v);
  return v;
}
inline int answer(Call call, int arg0, int arg1, int v) {
  trace::platform(call, arg0, arg1, v);
  return v;
}

inline const char *role() {
  const char *r = geps_role();
  trace::platform_text(Call::kGepsRole, r);
  return r;
}
// malloc'd (the caller frees), or null.
inline char *role_of_gid(int gid) {
  char *r = getRoleFromGId(gid);
  trace::platform_text(Call::kGetRoleFromGId, gid, r);
  return r;
}
inline int board_model() { return answer(Call::kSysconHwBoardModel, sysconHwBoardModel()); }
inline int vf_enabled() { return answer(Call::kScfGetVf, scf_get_vf()); }
inline int my_switch() { return answer(Call::kGetMySwitch, getMySwitch()); }
inline int base_switch() { return answer(Call::kLsMgrGetBs, ls_mgr_get_bs()); }
inline int fabric_id(int instance) { return answer(Call::kScfGetFid, instance, scf_get_fid(instance)); }
inline int ad_code() { return answer(Call::kGepsAdCode, geps_ad_code()); }
inline int ad_activated(uint8_t ad, int how) {
  return answer(Call::kAdIsActivated, ad, how, adIsActivated(ad, how));
}
inline int ad_created(int ad, int how) { return answer(Call::kAdIsCreated, ad, how, adIsCreated(ad, how)); }
inline int ad_feature_active() { return answer(Call::kAdFeatureActive, adFeatureActive()); }
inline int ad_disallowed() { return answer(Call::kAdIsDisallowed, ad_is_disallowed()); }
// The node record of switch instance `instance`; null (reported) when the platform has none.
inline kestos_fcsw_instance_t *switch_record(int instance) {
  kestos_fcsw_instance_t *record =
      instance >= 0 && instance < KESTOS_MAX_SWITCHES ? kestos_fcsw_instances[instance] : nullptr;
  if (record == nullptr) trace::platform(Call::kFcswInstances, instance, 0);
  return record;
}
// Fills `wwn` with the node's world wide name; the trace is given it as eight bytes in hex,
// colon-separated.
inline int node_name(void *node, uint8_t wwn[8]) {
  int rc = fgetNodeName(node, wwn);
  if (trace::on()) {
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwn[0], wwn[1], wwn[2], wwn[3],
                  wwn[4], wwn[5], wwn[6], wwn[7]);
    trace::platform_text(Call::kFgetNodeName, text);
  }
  return rc;
}
inline int switch_access(const uint8_t wwn[8]) {
  return answer(Call::kAdGetSwitchAccessNg, ad_get_switch_access_ng(wwn));
}
inline int ipc_exit() { return answer(Call::kIpcExit, ipcExit()); }
inline int exit_instance() { return answer(Call::kKestosExit, kestos_exit()); }
inline int sec_lock(int how) {
  int v = secAcctDbLock(how);
  trace::lock(Call::kSecAcctDbLock, how, v);
  return v;
}
inline int sec_unlock(int handle) {
  int v = secAcctDbUnlock(handle);
  trace::lock(Call::kSecAcctDbUnlock, handle, v);
  return v;
}
// Raises the process to user id 0; the trace is given the change as performed, with the answer
// (0 on success).
inline int set_uid_root() {
  int rc = zorv_setuid(0);
  trace::elevation(trace::Elevation::kPerformed, rc);
  return rc;
}
// Logs event `event_id` of `component` through the platform's event service, naming where it was
// raised and `text`; the caller reports the event to the trace.
inline void log_event(const char *source_file, const char *func, int line, const char *component, int event_id,
                      const char *text) {
  rasevt_hndl_t hndl{};
  rasevt_gethndl_internal(&hndl);
  rasevt_log2(source_file, func, line, component, hndl, 0, 1, event_id, text);
}
}  // namespace platform

#endif  // RBAC_DB_PLATFORM_CALLS_H

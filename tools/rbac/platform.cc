// The platform calls that `explain` makes itself.  They are found by name in the running process:
// the library that this tool is linked to depends on the platform's libraries (or, in development
// builds, on the simulated platform), so their symbols are there whenever the library is; the
// tool itself never links to them, and a switch build of it needs nothing the switch lacks.
#include <dlfcn.h>

#include <cstdio>

#include "tool.h"

namespace rbac_tool::platform {

namespace {

constexpr int kMaxSwitches = 16;  // records of the platform's switch-instance table

// One switch instance as the platform's table holds it; only the first field is read.
struct SwitchInstance {
  void *node;
};

struct Calls {
  const char *(*geps_role)();
  int (*sysconHwBoardModel)();
  int (*scf_get_vf)();
  int (*getMySwitch)();
  int (*ls_mgr_get_bs)();
  int (*scf_get_fid)(int);
  int (*geps_ad_code)();
  int (*adIsActivated)(uint8_t, int);
  int (*adIsCreated)(int, int);
  int (*adFeatureActive)();
  int (*ad_is_disallowed)();
  int (*fgetNodeName)(void *, uint8_t *);
  int (*ad_get_switch_access_ng)(const uint8_t *);
  int (*secAcctDbLock)(int);
  int (*secAcctDbUnlock)(int);
  SwitchInstance **instances;
  const char *missing;  // the first name not found, or null
};

template <class Fn>
void resolve(Fn *slot, const char *name, const char **missing) {
  void *sym = dlsym(RTLD_DEFAULT, name);
  *slot = reinterpret_cast<Fn>(sym);
  if (sym == nullptr && *missing == nullptr) *missing = name;
}

const Calls &calls() {
  static const Calls c = [] {
    Calls r{};
#define RESOLVE(name) resolve(&r.name, #name, &r.missing)
    RESOLVE(geps_role);
    RESOLVE(sysconHwBoardModel);
    RESOLVE(scf_get_vf);
    RESOLVE(getMySwitch);
    RESOLVE(ls_mgr_get_bs);
    RESOLVE(scf_get_fid);
    RESOLVE(geps_ad_code);
    RESOLVE(adIsActivated);
    RESOLVE(adIsCreated);
    RESOLVE(adFeatureActive);
    RESOLVE(ad_is_disallowed);
    RESOLVE(fgetNodeName);
    RESOLVE(ad_get_switch_access_ng);
    RESOLVE(secAcctDbLock);
    RESOLVE(secAcctDbUnlock);
#undef RESOLVE
    void *table = dlsym(RTLD_DEFAULT, "kestos_fcsw_instances");
    r.instances = static_cast<SwitchInstance **>(table);
    if (table == nullptr && r.missing == nullptr) r.missing = "kestos_fcsw_instances";
    return r;
  }();
  return c;
}

}  // namespace

bool available(std::string *missing) {
  if (calls().missing == nullptr) return true;
  *missing = calls().missing;
  return false;
}

// Callers check available() first; these are never reached with a missing call.
const char *geps_role() { return calls().geps_role(); }
int sysconHwBoardModel() { return calls().sysconHwBoardModel(); }
int scf_get_vf() { return calls().scf_get_vf(); }
int getMySwitch() { return calls().getMySwitch(); }
int ls_mgr_get_bs() { return calls().ls_mgr_get_bs(); }
int scf_get_fid(int instance) { return calls().scf_get_fid(instance); }
int geps_ad_code() { return calls().geps_ad_code(); }
int adIsActivated(uint8_t ad, int how) { return calls().adIsActivated(ad, how); }
int adIsCreated(int ad, int how) { return calls().adIsCreated(ad, how); }
int adFeatureActive() { return calls().adFeatureActive(); }
int ad_is_disallowed() { return calls().ad_is_disallowed(); }
int secAcctDbLock(int how) { return calls().secAcctDbLock(how); }
int secAcctDbUnlock(int handle) { return calls().secAcctDbUnlock(handle); }

bool switch_is_member(int *instance, std::string *node_name, int *access) {
  *instance = calls().getMySwitch();
  node_name->clear();
  *access = -1;
  if (*instance < 0 || *instance >= kMaxSwitches || calls().instances[*instance] == nullptr) return false;
  uint8_t wwn[8] = {};
  calls().fgetNodeName(calls().instances[*instance]->node, wwn);
  char text[32];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwn[0], wwn[1], wwn[2], wwn[3],
                wwn[4], wwn[5], wwn[6], wwn[7]);
  *node_name = text;
  *access = calls().ad_get_switch_access_ng(wwn);
  return *access == 4;
}

}  // namespace rbac_tool::platform

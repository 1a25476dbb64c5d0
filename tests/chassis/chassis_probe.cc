// Probe for the secure-execution test of chassis re-execution.  Installed set-user-ID root by the
// test and run by an unprivileged user; the virtual fabrics are on and group 600 names the chassis
// role "fabadmin".  Reports
//   secure <AT_SECURE>
//   result <set_chassis_context result>   (when it returns)
// and on re-execution the new image (/bin/echo) prints "reexecuted ROLE_ID=<value>".
// Usage: chassis_probe <command>
#include <sys/auxv.h>

#include <cstdio>

#include "kestos_sim.h"
#include "rbac.h"

extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  kestos_sim::reset();  // the defaults, never the KESTOS_SIM_* variables of whoever runs this
  kestos_sim::update([](kestos_sim::State &s) {
    s.vf_enabled = 1;
    s.gid_roles[600] = "fabadmin";
  });
  std::printf("secure %lu\n", getauxval(AT_SECURE));
  std::fflush(stdout);
  char echo[] = "/bin/sh", dash_c[] = "-c", script[] = "echo reexecuted ROLE_ID=$ROLE_ID";
  char *new_argv[] = {echo, dash_c, script, nullptr};
  int rc = set_chassis_context(argv[1], nullptr, 0, new_argv);
  std::fflush(stderr);
  std::printf("result %d\n", rc);
  rbac_close();
  return 0;
}

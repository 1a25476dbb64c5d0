// Probe for the secure-execution test.  Installed set-user-ID root by the test and run by an
// unprivileged user; it asks one command check and reports what the library saw:
//   secure <AT_SECURE>
//   ids <real uid> <effective uid>
//   getenv_SVCEXEC_FLAG, getenv_ROLE_ID <the value in the environment, or "(unset)">
//   service_execution <0|1>
//   remote_domain <0|1>
//   result <rbac_cli_cmd_check result>
//   elevations <number of zorv_setuid calls>
// Usage: authz_secure_probe <role> <command>
#include <sys/auxv.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "authz/authz.h"
#include "kestos_sim.h"

// The process is not dumpable while set-user-ID, so the leak checker could not inspect it.
extern "C" const char *__lsan_default_options() { return "detect_leaks=0"; }
extern "C" const char *__asan_default_options() { return "detect_leaks=0"; }

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s <role> <command>\n", argv[0]);
    return 2;
  }
  // The defaults, never the KESTOS_SIM_* variables of whoever runs this.
  kestos_sim::reset();
  const char *role = argv[1];
  kestos_sim::update([role](kestos_sim::State &s) { s.role = role; });

  std::printf("secure %lu\n", getauxval(AT_SECURE));
  std::printf("ids %u %u\n", static_cast<unsigned>(getuid()), static_cast<unsigned>(geteuid()));
  for (const char *name : {"SVCEXEC_FLAG", "ROLE_ID"}) {
    const char *value = std::getenv(name);
    std::printf("getenv_%s %s\n", name, value ? value : "(unset)");
  }
  std::printf("service_execution %d\n", authz::service_execution() ? 1 : 0);
  std::printf("remote_domain %d\n", authz::rbac_is_remote_domain() ? 1 : 0);
  std::fflush(stdout);
  int rc = rbac_cli_cmd_check(argv[2]);
  std::fflush(stdout);
  std::printf("result %d\n", rc);
  std::printf("elevations %zu\n", kestos_sim::count("zorv_setuid"));
  rbac_close();
  return 0;
}

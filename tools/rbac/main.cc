// rbac: asks librbac questions and checks its permission databases.  See rbac(1).
#include <sys/auxv.h>

#include "tool.h"

int main(int argc, char **argv) {
  // The tool takes database files, settings and environment from whoever runs it, and its copy
  // of the library can raise the process to user id 0: it must never run with more privilege
  // than its caller has.
  if (getauxval(AT_SECURE) != 0) {
    std::fprintf(stderr,
                 "rbac: refusing to run set-user-ID, set-group-ID or with raised capabilities "
                 "(secure-execution mode)\n");
    return rbac_tool::kExitError;
  }
  int status = rbac_tool::run_program(argc, argv, {stdout, stderr, {}, false});
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rbac: cannot write the output\n");
    return rbac_tool::kExitError;
  }
  return status;
}

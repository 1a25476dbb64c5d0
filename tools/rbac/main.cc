// rbac: asks librbac questions and checks its permission databases.  See rbac(1).
#include "tool.h"

int main(int argc, char **argv) {
  int status = rbac_tool::run_program(argc, argv, {stdout, stderr, {}, false});
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    std::fprintf(stderr, "rbac: cannot write the output\n");
    return rbac_tool::kExitError;
  }
  return status;
}

/* Probe of the secure-execution test.
 *   vf_probe CMD                  prints "secure=<0|1>", then runs rbac_vf_type_handler(CMD, NULL)
 *                                 and prints "rc=<result>"
 *   vf_probe --as UID PROGRAM CMD becomes user and group UID (real, effective and saved) and
 *                                 executes "PROGRAM CMD" with the same environment
 * Started with an environment without preloaded wrappers, so the ids it sets are the kernel's. */
#define _GNU_SOURCE
#include <grp.h>
#include <rbac.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/auxv.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv) {
  int rc;
  if (argc == 5 && argv[1][0] == '-') {
    uid_t id = (uid_t)strtoul(argv[2], NULL, 10);
    char *args[3];
    if (setgroups(0, NULL) != 0 || setresgid(id, id, id) != 0 || setresuid(id, id, id) != 0) return 3;
    args[0] = argv[3];
    args[1] = argv[4];
    args[2] = NULL;
    execve(argv[3], args, environ);
    return 4;
  }
  if (argc != 2) return 2;
  printf("secure=%lu\n", getauxval(AT_SECURE));
  rc = rbac_vf_type_handler(argv[1], NULL);
  printf("rc=%d\n", rc);
  rbac_close();
  return 0;
}

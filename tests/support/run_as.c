/* Test helper: run_as <uid> <gid> <program> [args...]
 * Drops every real, effective and saved id and the supplementary groups to the given ones, for
 * real (the fake ids of uid_wrapper do not reach this program: it is started without it), then
 * replaces itself with the program, keeping its environment.  Exits 126 when a step fails. */
#define _GNU_SOURCE
#include <grp.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

extern char **environ;

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s <uid> <gid> <program> [args...]\n", argv[0]);
    return 126;
  }
  uid_t uid = (uid_t)strtoul(argv[1], NULL, 10);
  gid_t gid = (gid_t)strtoul(argv[2], NULL, 10);
  if (setgroups(0, NULL) != 0 || setresgid(gid, gid, gid) != 0 || setresuid(uid, uid, uid) != 0) {
    perror("run_as: dropping ids");
    return 126;
  }
  execve(argv[3], argv + 3, environ);
  perror("run_as: execve");
  return 126;
}

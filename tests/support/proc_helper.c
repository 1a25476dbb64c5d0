/* Process helper for tests that replace or fork a process image: prints its argument vector,
 * its environment and its blocked-signal mask, one item a line, then exits 0.
 *   arg <i> <text>
 *   env <NAME=value>
 *   sigmask <comma-separated signal numbers, or "empty">
 */
#define _GNU_SOURCE
#include <signal.h>
#include <stdio.h>

extern char **environ;

int main(int argc, char **argv) {
  for (int i = 0; i < argc; ++i) printf("arg %d %s\n", i, argv[i]);
  for (char **e = environ; *e; ++e) printf("env %s\n", *e);
  sigset_t mask;
  sigprocmask(SIG_BLOCK, NULL, &mask);
  int any = 0;
  printf("sigmask ");
  for (int s = 1; s < NSIG; ++s)
    if (sigismember(&mask, s) == 1) {
      printf(any ? ",%d" : "%d", s);
      any = 1;
    }
  printf(any ? "\n" : "empty\n");
  return 0;
}

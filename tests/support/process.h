// Real processes for lock tests: a child that holds a lock until told to let go, and a child that
// tries to take one and reports when it has it.  Synchronised by pipes, never by sleeping.
#ifndef RBAC_TESTS_SUPPORT_PROCESS_H
#define RBAC_TESTS_SUPPORT_PROCESS_H

#include <sys/types.h>

namespace rbac_test {

enum class LockKind {
  kShared,        // rbac_db_lock(0)
  kExclusive,     // rbac_db_lock(1)
  kClassicRead,   // a peer using classic fcntl record locks (F_SETLKW), read
  kClassicWrite,  // the same, write
};

// Takes `kind` of lock on the lock file in the calling process; returns a descriptor or -1.
int take_lock(LockKind kind);

// A forked child that takes a lock and reports over a pipe.
class LockChild {
 public:
  explicit LockChild(LockKind kind);
  ~LockChild();
  LockChild(const LockChild &) = delete;
  LockChild &operator=(const LockChild &) = delete;
  // True once the child reports that it holds the lock, within `ms` milliseconds.
  bool holds_within(int ms);
  // Tells the child to release its lock and exit; waits for it.  True when it exited cleanly.
  bool release();

 private:
  pid_t pid_ = -1;
  int report_fd_ = -1;  // child -> parent: 'H' when held, 'F' when the attempt failed
  int command_fd_ = -1; // parent -> child: any byte releases
  bool held_ = false;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_PROCESS_H

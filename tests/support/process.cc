/*
 * Takes locks on the lock file, either through the library or as a plain fcntl peer, and runs them
 * in a forked child so that a test faces a real second process. The child sends one byte once its
 * attempt ends, then blocks until the parent writes to the command pipe or closes it.
 */
#include "process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "db/db.h"

namespace rbac_test {

int take_lock(LockKind kind) {
  switch (kind) {
    case LockKind::kShared:
      return rbac_db_lock(0);
    case LockKind::kExclusive:
      return rbac_db_lock(1);
    case LockKind::kClassicRead:
    case LockKind::kClassicWrite: {
      int fd = open(db::paths::kLockFile, O_RDWR | O_CREAT | O_CLOEXEC, 0666);
      if (fd < 0) return -1;
      struct flock fl;
      std::memset(&fl, 0, sizeof fl);
      fl.l_type = kind == LockKind::kClassicRead ? F_RDLCK : F_WRLCK;
      fl.l_whence = SEEK_SET;
      // Waits until the lock is free. The zeroed start and length cover the whole file.
      if (fcntl(fd, F_SETLKW, &fl) != 0) {
        close(fd);
        return -1;
      }
      return fd;
    }
  }
  return -1;
}

LockChild::LockChild(LockKind kind) {
  int report[2], command[2];
  if (pipe2(report, O_CLOEXEC) != 0) return;
  if (pipe2(command, O_CLOEXEC) != 0) {
    close(report[0]);
    close(report[1]);
    return;
  }
  pid_ = fork();
  if (pid_ == 0) {
    close(report[0]);
    // With its copy of the write end closed, the child sees end of file and lets go if the parent
    // dies.
    close(command[1]);
    int fd = take_lock(kind);
    char c = fd >= 0 ? 'H' : 'F';
    if (write(report[1], &c, 1) != 1) _exit(3);
    if (read(command[0], &c, 1) < 0) _exit(4);
    if (kind == LockKind::kShared || kind == LockKind::kExclusive)
      rbac_db_unlock(fd);
    else if (fd >= 0)
      close(fd);
    // _exit() skips the exit handlers and stdio buffers copied from the test process.
    _exit(fd >= 0 ? 0 : 2);
  }
  close(report[1]);
  close(command[0]);
  report_fd_ = report[0];
  command_fd_ = command[1];
}

LockChild::~LockChild() { release(); }

bool LockChild::holds_within(int ms) {
  // The report byte can be read only once, so a success is remembered for later calls, release()
  // among them.
  if (held_) return true;
  if (report_fd_ < 0) return false;
  struct pollfd p = {report_fd_, POLLIN, 0};
  if (poll(&p, 1, ms) != 1) return false;
  char c = 0;
  if (read(report_fd_, &c, 1) != 1) return false;
  held_ = c == 'H';
  return held_;
}

bool LockChild::release() {
  if (pid_ <= 0) return false;
  // A child still waiting for its lock is never told to release it: it is killed.
  bool was_held = holds_within(0);
  if (!was_held) kill(pid_, SIGKILL);
  char c = 'R';
  if (write(command_fd_, &c, 1) != 1) {
    // The child is gone already; reap it below.
  }
  close(command_fd_);
  close(report_fd_);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  command_fd_ = report_fd_ = -1;
  return was_held && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace rbac_test

// The cross-process lock that brackets reads of the dynamic database, and the lock order.
//
// The lock file sits in a world-writable directory and is opened by processes that may run as
// root, so it is never opened through a symbolic link and must be a regular file.  It must also
// be readable and writable by every user (other programs take the same lock), without touching
// the process-wide file-creation mask: it is created under a unique temporary name, given mode
// 0666, and linked into place, so it never exists at the lock path with a narrower mode.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "db/db.h"

namespace {

constexpr mode_t kLockMode = 0666;
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;

// Opens the existing lock file; -1 with errno set otherwise (ELOOP for a symbolic link,
// EINVAL for anything but a regular file).
int open_existing(const char *path) {
  int fd = open(path, kOpenFlags);
  if (fd < 0) return -1;
  struct stat st;
  int err = 0;
  if (fstat(fd, &st) != 0)
    err = errno;
  else if (!S_ISREG(st.st_mode))
    err = EINVAL;
  if (err == 0) return fd;
  close(fd);
  errno = err;
  return -1;
}

// Creates the lock file with mode 0666 under a temporary name and links it into place; an
// existing file at the lock path wins.  Returns 0, or -1 with errno set.
int create_lock_file(const char *path) {
  std::string tmp = std::string(path) + ".XXXXXX";
  int fd = mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = fchmod(fd, kLockMode);
  if (rc == 0 && link(tmp.c_str(), path) != 0 && errno != EEXIST) rc = -1;
  int err = errno;
  unlink(tmp.c_str());
  close(fd);
  errno = err;
  return rc;
}

int open_lock_file(const char *path) {
  int fd = open_existing(path);
  if (fd >= 0 || errno != ENOENT) return fd;
  if (create_lock_file(path) != 0) return -1;
  return open_existing(path);
}

struct flock whole_file(short type) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = 0;
  fl.l_len = 0;  // to the end of the file, however long
  fl.l_pid = 0;  // required for open-file-description locks
  return fl;
}

}  // namespace

namespace db {

int lock_file(int exclusive) {
  int lockfd = open_lock_file(db::paths::kLockFile);
  if (lockfd < 0) {
    report::assertion("lockfd >= 0", __LINE__, errno);
    return RBAC_EDENIED;
  }
  // Open-file-description locks: each descriptor holds its own lock, so threads of one process
  // exclude each other, and one thread's release never drops another's.
  struct flock fl = whole_file(exclusive == 0 ? F_RDLCK : F_WRLCK);
  int status;
  do {
    status = fcntl(lockfd, F_OFD_SETLKW, &fl);
  } while (status < 0 && errno == EINTR);
  if (status >= 0) return lockfd;
  int err = errno;
  if (report::assertion("status >= 0", __LINE__, status, err) != 0) return lockfd;
  report::print("Getting lock failed ");
  close(lockfd);
  return RBAC_EDENIED;
}

void unlock_file(int fd) {
  if (fd < 0) return;
  struct flock fl = whole_file(F_UNLCK);
  int status = fcntl(fd, F_OFD_SETLK, &fl);
  if (status < 0) {
    int err = errno;
    report::assertion("status >= 0", __LINE__, status, err);
  }
  close(fd);
}

DynamicReadLock::DynamicReadLock() {
  sec_handle_ = platform::sec_lock(0);
  if (sec_handle_ < 0) return;
  fd_ = lock_file(0);
  trace::lock("rbac_db_lock", 0, fd_);
  if (fd_ < 0) {
    platform::sec_unlock(sec_handle_);
    return;
  }
  held_ = true;
}

void DynamicReadLock::release() {
  if (!held_) return;
  held_ = false;
  unlock_file(fd_);
  trace::lock("rbac_db_unlock", fd_, 0);
  platform::sec_unlock(sec_handle_);
}

}  // namespace db

extern "C" {

RBAC_EXPORT int rbac_db_lock(int exclusive) noexcept { return db::lock_file(exclusive); }

RBAC_EXPORT void rbac_db_unlock(int fd) noexcept { db::unlock_file(fd); }

}  // extern "C"

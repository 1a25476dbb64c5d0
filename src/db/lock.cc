// The cross-process lock that brackets reads of the dynamic database, and the lock order.
//
// The lock file sits in a world-writable directory and is opened by processes that may run as
// root, so it is never opened through a symbolic link and must be a regular file.  It must also
// be readable and writable by every user (other programs take the same lock), without touching
// the process-wide file-creation mask: it is created under a unique temporary name, given mode
// 0666, and linked into place, so it never exists at the lock path with a narrower mode.
//
// Writer preference.  Record locks are granted in no order: a shared request is granted whenever
// no exclusive lock is held, so readers that keep overlapping would keep a waiting writer out for
// as long as the load lasts.  Byte 0 of the file is therefore a turnstile.  A writer locks the
// turnstile exclusively before it waits for the rest of the file.  A reader never locks the
// turnstile: it looks whether a writer holds it, and only when none does asks for bytes 1 to the
// end shared.  So a waiting writer waits only for the readers already inside or already past the
// look (at most one lock each), and ends up holding the whole file, as before.  Were readers to
// hold the turnstile even for a moment, a writer's attempts could keep meeting one of them under
// load, and the readers would overtake it at the turnstile itself.  A peer that locks the whole
// file with classic or open-file-description locks still conflicts exactly as it did: its range
// covers both.
//
// Kept descriptors.  The locked reads of the dynamic database (DynamicReadLock, shared only) keep
// one descriptor of the lock file per thread between reads, instead of opening and closing the
// file each time, which costs most of a read whose answer is already known.  Before each use one
// fstat of the descriptor confirms that it still refers to the file it was opened on and that the
// file still has a name; when not (the file removed, or replaced by a rename; the host closed the
// descriptor; another lock path set), the path is opened again, as a fresh open would.  A lock
// file given a second name and then removed from the lock path is not noticed: that takes the
// file's owner (or root), who can break the lock in other ways anyway.  Each thread's descriptor
// is its own open file description, so threads still exclude each other; it is closed by
// rbac_close and when the thread ends.  The exported rbac_db_lock always opens its own
// descriptor, which rbac_db_unlock closes.
//
// Fork.  An open-file-description lock is shared by every descriptor that refers to the open
// file, and fork copies descriptors: a child's unlock would release its parent's lock, and a
// child that merely keeps its copy keeps the lock alive after the parent is gone.  Every
// descriptor this library hands out is therefore noted in a table, and a fork child handler puts a
// harmless descriptor in place of each one it inherited.
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iterator>

#include "db/db.h"

namespace {

constexpr mode_t kLockMode = 0666;
constexpr int kOpenFlags = O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
constexpr char kTempSuffix[] = ".XXXXXX";

// The turnstile is byte 0; readers hold from byte 1 to the end of the file, however long.
constexpr off_t kTurnstile = 0;
constexpr off_t kReadersFrom = 1;

// ---- Descriptors handed out, for the fork child handler ----
//
// One bit per descriptor number below kTrackedFds (numbers at or above it are not followed: a
// child could then still release its parent's lock through them).  `g_held`: handed out by
// rbac_db_lock and not yet given back.  `g_inherited`: placeholders put in a child in place of
// inherited ones, which rbac_db_unlock closes without any record-lock call.
constexpr int kTrackedFds = 1 << 16;
constexpr int kWordBits = 64;
std::atomic<uint64_t> g_held[kTrackedFds / kWordBits];
std::atomic<uint64_t> g_inherited[kTrackedFds / kWordBits];

bool tracked(int fd) { return fd >= 0 && fd < kTrackedFds; }
uint64_t bit_of(int fd) { return uint64_t{1} << (fd % kWordBits); }

void mark(std::atomic<uint64_t> *set, int fd) {
  if (tracked(fd)) set[fd / kWordBits].fetch_or(bit_of(fd));
}
// Clears the descriptor's bit; true when it was set.
bool unmark(std::atomic<uint64_t> *set, int fd) {
  return tracked(fd) && (set[fd / kWordBits].fetch_and(~bit_of(fd)) & bit_of(fd)) != 0;
}

// No child may inherit a lock descriptor that is not yet in the table: a thread counts itself in
// `g_opening` from before it opens a lock descriptor until the descriptor is noted, and the fork
// prepare handler, having raised `g_forking`, waits until no thread is counted.  Each side raises
// its own counter before it reads the other's, so at least one of them sees the other.  Atomics
// only: the child handler must be async-signal-safe, and a lock taken in the parent could not be
// released in the child under the child's new thread id.
std::atomic<int> g_opening{0};
std::atomic<int> g_forking{0};  // forks in progress (several threads may fork at once)
pthread_once_t g_atfork_once = PTHREAD_ONCE_INIT;
// Counts the forks this process came out of as a child: a kept descriptor noted under another
// count is the placeholder the child handler put in place of the parent's.
std::atomic<unsigned> g_fork_generation{0};

void enter_opening() {
  for (;;) {
    while (g_forking.load() != 0) sched_yield();
    g_opening.fetch_add(1);
    if (g_forking.load() == 0) return;
    g_opening.fetch_sub(1);
  }
}
void leave_opening() { g_opening.fetch_sub(1); }

extern "C" void fork_prepare() {
  g_forking.fetch_add(1);
  while (g_opening.load() != 0) sched_yield();
}
extern "C" void fork_parent() { g_forking.fetch_sub(1); }
extern "C" void fork_child() {
  db::lock_forget_after_fork();
  g_fork_generation.fetch_add(1);
  g_opening.store(0);
  g_forking.store(0);  // the child's one thread is the only one left
}
extern "C" void register_fork_handlers() { pthread_atfork(fork_prepare, fork_parent, fork_child); }

// ---- The lock file ----

// Opens the existing lock file, leaving what it is in *st; -1 with errno set otherwise (ELOOP
// for a symbolic link, EINVAL for anything but a regular file).
int open_existing(const char *path, struct stat *st) {
  int fd = open(path, kOpenFlags);
  if (fd < 0) return -1;
  int err = 0;
  if (fstat(fd, st) != 0)
    err = errno;
  else if (!S_ISREG(st->st_mode))
    err = EINVAL;
  if (err == 0) return fd;
  close(fd);
  errno = err;
  return -1;
}

// Creates the lock file with mode 0666 under a temporary name and links it into place; an
// existing file at the lock path wins.  Returns 0, or -1 with errno set.  Allocates nothing, so
// that no allocation failure can turn into anything but this result.
int create_lock_file(const char *path) {
  char tmp[PATH_MAX];
  std::size_t len = std::strlen(path);
  if (len + sizeof kTempSuffix > sizeof tmp) {
    errno = ENAMETOOLONG;
    return -1;
  }
  std::memcpy(tmp, path, len);
  std::memcpy(tmp + len, kTempSuffix, sizeof kTempSuffix);
  int fd = mkostemp(tmp, O_CLOEXEC);
  if (fd < 0) return -1;
  int rc = fchmod(fd, kLockMode);
  if (rc == 0 && link(tmp, path) != 0 && errno != EEXIST) rc = -1;
  int err = errno;
  unlink(tmp);
  close(fd);
  errno = err;
  return rc;
}

// The file each noted descriptor below kIdentifiedFds was opened on (device and inode), for the
// fork child handler: it replaces an inherited descriptor only while the descriptor still refers to
// that file, because a host may have closed a descriptor the library keeps and got the number back
// for a file of its own.  A descriptor at or above the bound is replaced whatever it refers to.
// Written before the descriptor is noted, inside enter_opening/leave_opening, so a fork never sees
// one half made.
// Each entry also names the thread's kept lock the descriptor was opened for (null: a descriptor of
// rbac_db_lock), so that a kept lock whose number the host closed and the library then opened again
// for another thread never takes that thread's descriptor for its own.
constexpr int kIdentifiedFds = 4096;
struct FdFile {
  std::atomic<unsigned long long> dev{0}, ino{0};
  std::atomic<const void *> owner{nullptr};
};
FdFile g_fd_file[kIdentifiedFds];

void note_file_of(int fd, const struct stat &st, const void *owner) {
  if (fd < 0 || fd >= kIdentifiedFds) return;
  g_fd_file[fd].dev.store(st.st_dev);
  g_fd_file[fd].ino.store(st.st_ino);
  g_fd_file[fd].owner.store(owner);
}

// Whether descriptor `fd` was last opened by the library for `owner`; true above the table's bound.
bool opened_for(int fd, const void *owner) {
  return fd < 0 || fd >= kIdentifiedFds || g_fd_file[fd].owner.load() == owner;
}

// Whether noted descriptor `fd` still refers to the file it was opened on (async-signal-safe).
bool still_the_noted_file(int fd) {
  if (fd >= kIdentifiedFds) return true;
  struct stat st;
  if (fstat(fd, &st) != 0) return false;
  return g_fd_file[fd].ino.load() == st.st_ino && g_fd_file[fd].dev.load() == st.st_dev;
}

// Opens (creating if need be) the lock file for `owner` (a thread's kept lock, or null) and notes
// the descriptor, leaving what the file is in *st; -1 with errno set.
int open_lock_file(const char *path, struct stat *st, const void *owner) {
  enter_opening();
  int fd = open_existing(path, st);
  if (fd < 0 && errno == ENOENT && create_lock_file(path) == 0) fd = open_existing(path, st);
  int err = errno;
  if (fd >= 0) note_file_of(fd, *st, owner);
  mark(g_held, fd);
  leave_opening();
  errno = err;
  return fd;
}

// Forgets and closes a descriptor from open_lock_file; the note goes first, so that the number,
// once free, is never mistaken for a lock descriptor.
void close_lock_file(int fd) {
  unmark(g_held, fd);
  close(fd);
}

struct flock byte_range(short type, off_t start, off_t len) {
  struct flock fl;
  std::memset(&fl, 0, sizeof fl);
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = start;
  fl.l_len = len;  // 0: to the end of the file, however long
  fl.l_pid = 0;    // required for open-file-description locks
  return fl;
}

// ---- The bounded wait ----
//
// A lock file every user may open is a lock any local user may hold for ever, so the wait is
// bounded: kBusyTimeoutMs after the first attempt, however many signals arrive meanwhile, the
// attempt fails as a lock not obtained.  Record locks have no timed wait, and interrupting a
// blocking one would need a signal handler the host never agreed to, so a request that conflicts
// is tried again after a short pause, the pauses growing as the holder stays.

// Pauses between attempts, in milliseconds; the last one repeats.  Most holders let go at once.
constexpr long kPauseMs[] = {1, 2, 5, 10, 15, 20, 25};

struct timespec monotonic_now() {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now;
}

// Nanoseconds from now until `deadline` (zero or negative once it has come).
long long ns_until(const struct timespec &deadline) {
  struct timespec now = monotonic_now();
  return (static_cast<long long>(deadline.tv_sec) - now.tv_sec) * 1000000000LL + (deadline.tv_nsec - now.tv_nsec);
}

struct timespec deadline_after(long ms) {
  struct timespec at = monotonic_now();
  at.tv_sec += ms / 1000;
  at.tv_nsec += (ms % 1000) * 1000000;
  if (at.tv_nsec >= 1000000000) {
    at.tv_sec += 1;
    at.tv_nsec -= 1000000000;
  }
  return at;
}

// One attempt at a step of the protocol: 0, or -1 with errno set (EAGAIN or EACCES while another
// holder's lock conflicts).
using Attempt = int (*)(int fd);

int take_turnstile(int fd) {
  struct flock fl = byte_range(F_WRLCK, kTurnstile, 1);
  return fcntl(fd, F_OFD_SETLK, &fl);
}

int take_whole_file(int fd) {
  struct flock fl = byte_range(F_WRLCK, 0, 0);
  return fcntl(fd, F_OFD_SETLK, &fl);
}

// A reader's attempt: bytes 1 to the end shared, unless a writer holds the turnstile (or a peer
// holds the whole file exclusively, which the lock itself would refuse as well).
int enter_as_reader(int fd) {
  struct flock look = byte_range(F_RDLCK, kTurnstile, 1);
  if (fcntl(fd, F_OFD_GETLK, &look) != 0) return -1;
  if (look.l_type != F_UNLCK) {
    errno = EAGAIN;
    return -1;
  }
  struct flock fl = byte_range(F_RDLCK, kReadersFrom, 0);
  return fcntl(fd, F_OFD_SETLK, &fl);
}

// Makes `attempt` on `fd`, trying again while another holder's lock conflicts (or a signal cut
// the attempt short) until `deadline`.  0, or -1 with errno set: ETIMEDOUT once the deadline
// passed.
int wait_for(int fd, Attempt attempt, const struct timespec &deadline) {
  for (unsigned tries = 0;; ++tries) {
    if (attempt(fd) == 0) return 0;
    if (errno != EAGAIN && errno != EACCES && errno != EINTR) return -1;
    long long left = ns_until(deadline);
    if (left <= 0) {
      errno = ETIMEDOUT;
      return -1;
    }
    long long pause = kPauseMs[tries < std::size(kPauseMs) ? tries : std::size(kPauseMs) - 1] * 1000000LL;
    if (pause > left) pause = left;
    struct timespec ts = {0, static_cast<long>(pause)};
    nanosleep(&ts, nullptr);  // a signal only ends the pause early; the deadline stands
  }
}

// Takes the lock on `fd` by the turnstile protocol above, within one deadline for both of a
// writer's steps; 0, or -1 with errno set.  A writer that times out waiting for the readers inside
// gives the turnstile up with the descriptor (closing it drops every lock it holds).
int acquire(int fd, bool exclusive) {
  const struct timespec deadline = deadline_after(db::kBusyTimeoutMs);
  if (!exclusive) return wait_for(fd, enter_as_reader, deadline);
  int status = wait_for(fd, take_turnstile, deadline);
  if (status < 0) return status;
  return wait_for(fd, take_whole_file, deadline);
}

// ---- A thread's kept descriptor ----

// The descriptor a thread keeps between its locked reads, the path it was opened from and the
// file it held then.
struct KeptLock {
  int fd;
  dev_t dev;
  ino_t ino;
  unsigned generation;  // g_fork_generation when it was opened
  char *path;           // malloc'd
};

pthread_key_t g_kept_key;
std::atomic<bool> g_kept_key_made{false};  // set once, inside g_kept_once
pthread_once_t g_kept_once = PTHREAD_ONCE_INIT;

// Whether the kept descriptor still refers to the file it was opened on (the host may have closed
// it, and got the number back for a file of its own).
bool still_kept_file(const KeptLock &kept) {
  struct stat now;
  return opened_for(kept.fd, &kept) && fstat(kept.fd, &now) == 0 && now.st_dev == kept.dev &&
         now.st_ino == kept.ino;
}

// Forgets a kept descriptor, closing it only when `close_it` and it is still ours.  In a child, the
// placeholder put in place of the parent's is closed without any record-lock call.
void drop_kept(KeptLock *kept, bool close_it) {
  if (kept->fd >= 0) {
    if (kept->generation != g_fork_generation.load()) {
      if (unmark(g_inherited, kept->fd)) close(kept->fd);
    } else if (close_it && still_kept_file(*kept)) {
      close_lock_file(kept->fd);
    } else if (opened_for(kept->fd, kept)) {
      unmark(g_held, kept->fd);  // not when the library has since opened the number for another
    }
  }
  kept->fd = -1;
  std::free(kept->path);
  kept->path = nullptr;
}

extern "C" void kept_destructor(void *p) {
  auto *kept = static_cast<KeptLock *>(p);
  drop_kept(kept, true);
  std::free(kept);
}
extern "C" void make_kept_key() { g_kept_key_made = pthread_key_create(&g_kept_key, kept_destructor) == 0; }

// The calling thread's kept lock, made on first use; null when it cannot be (no key, no memory).
KeptLock *thread_kept() {
  pthread_once(&g_kept_once, make_kept_key);
  if (!g_kept_key_made) return nullptr;
  auto *kept = static_cast<KeptLock *>(pthread_getspecific(g_kept_key));
  if (kept != nullptr) return kept;
  kept = static_cast<KeptLock *>(std::calloc(1, sizeof *kept));
  if (kept == nullptr) return nullptr;
  kept->fd = -1;
  if (pthread_setspecific(g_kept_key, kept) != 0) {
    std::free(kept);
    return nullptr;
  }
  return kept;
}

// The kept descriptor when it still holds the lock file a fresh open would give, else a new one
// in its place; -1 with errno set when the lock file cannot be opened.  One fstat confirms it: the
// descriptor is still the file it was (a caller that closed it, and perhaps got the number back
// for another file, is not used, nor closed again), that file still has a name (one removed, or
// replaced by a rename, has none left), the lock path is the one it was opened from.
int kept_descriptor(KeptLock *kept) {
  const char *path = db::paths::lock_file();
  if (kept->fd >= 0) {
    struct stat now;
    bool same_fd = kept->generation == g_fork_generation.load() && opened_for(kept->fd, kept) &&
                   fstat(kept->fd, &now) == 0 && now.st_dev == kept->dev && now.st_ino == kept->ino;
    if (same_fd && now.st_nlink > 0 && std::strcmp(kept->path, path) == 0) return kept->fd;
    drop_kept(kept, same_fd);
  }
  char *copy = strdup(path);
  if (copy == nullptr) {
    errno = ENOMEM;
    return -1;
  }
  struct stat st;
  int fd = open_lock_file(path, &st, kept);
  if (fd < 0) {
    int err = errno;
    std::free(copy);
    errno = err;
    return -1;
  }
  *kept = KeptLock{fd, st.st_dev, st.st_ino, g_fork_generation.load(), copy};
  return fd;
}

}  // namespace

namespace db {

void lock_forget_after_fork() noexcept {
  int placeholder = -1;
  for (int w = 0; w < kTrackedFds / kWordBits; ++w) {
    uint64_t bits = g_held[w].exchange(0);
    while (bits != 0) {
      int fd = w * kWordBits + __builtin_ctzll(bits);
      bits &= bits - 1;
      if (!still_the_noted_file(fd)) continue;  // closed by the host, the number perhaps reused
      if (placeholder < 0) placeholder = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
      // dup3 drops this process's reference to the open file without unlocking it and keeps the
      // number taken.  Without a placeholder the copy stays, but is still never unlocked here.
      if (placeholder >= 0) dup3(placeholder, fd, O_CLOEXEC);
      mark(g_inherited, fd);
    }
  }
  if (placeholder >= 0) close(placeholder);
}

}  // namespace db

namespace db {

int lock_file(int exclusive) {
  pthread_once(&g_atfork_once, register_fork_handlers);
  struct stat st;
  int lockfd = open_lock_file(paths::lock_file(), &st, nullptr);
  if (lockfd < 0) {
    report::assertion("lockfd >= 0", __LINE__, errno);
    return RBAC_EDENIED;
  }
  // Open-file-description locks: each descriptor holds its own lock, so threads of one process
  // exclude each other, and one thread's release never drops another's.
  int status = acquire(lockfd, exclusive != 0);
  if (status >= 0) return lockfd;
  int err = errno;
  if (report::assertion("status >= 0", __LINE__, status, err) != 0) return lockfd;
  report::print("Getting lock failed ");
  close_lock_file(lockfd);
  return RBAC_EDENIED;
}

void unlock_file(int fd) {
  if (fd < 0) return;
  // In a child, the placeholder of a lock its parent holds: the parent's lock is not ours to drop.
  if (unmark(g_inherited, fd)) {
    close(fd);
    return;
  }
  struct flock fl = byte_range(F_UNLCK, 0, 0);
  int status = fcntl(fd, F_OFD_SETLK, &fl);
  if (status < 0) {
    int err = errno;
    report::assertion("status >= 0", __LINE__, status, err);
  }
  close_lock_file(fd);
}

namespace {

// The shared lock of a locked read, on the calling thread's kept descriptor (on a descriptor of
// its own when none can be kept), with the exported lock's answers: the descriptor, or
// RBAC_EDENIED after the same reports.
int read_lock() {
  pthread_once(&g_atfork_once, register_fork_handlers);
  KeptLock *kept = thread_kept();
  if (kept == nullptr) return lock_file(0);
  int lockfd = kept_descriptor(kept);
  if (lockfd < 0) {
    report::assertion("lockfd >= 0", __LINE__, errno);
    return RBAC_EDENIED;
  }
  int status = acquire(lockfd, false);
  if (status >= 0) return lockfd;
  int err = errno;
  if (report::assertion("status >= 0", __LINE__, status, err) != 0) return lockfd;
  report::print("Getting lock failed ");
  drop_kept(kept, true);
  return RBAC_EDENIED;
}

// Releases what read_lock took; the kept descriptor stays open for the thread's next read.
void read_unlock(int fd) {
  KeptLock *kept = g_kept_key_made ? static_cast<KeptLock *>(pthread_getspecific(g_kept_key)) : nullptr;
  if (kept == nullptr || kept->fd != fd || fd < 0) {
    unlock_file(fd);
    return;
  }
  if (kept->generation != g_fork_generation.load()) {
    drop_kept(kept, false);  // the parent's, in a child: not ours to release
    return;
  }
  struct flock fl = byte_range(F_UNLCK, 0, 0);
  if (fcntl(fd, F_OFD_SETLK, &fl) < 0) {
    int err = errno;
    report::assertion("status >= 0", __LINE__, -1, err);
    drop_kept(kept, true);  // closing the descriptor drops the lock
  }
}

}  // namespace

void close_kept_lock() noexcept {
  if (!g_kept_key_made) return;
  auto *kept = static_cast<KeptLock *>(pthread_getspecific(g_kept_key));
  if (kept == nullptr) return;
  drop_kept(kept, true);
}

DynamicReadLock::DynamicReadLock() {
  sec_handle_ = platform::sec_lock(0);
  if (sec_handle_ < 0) return;
  fd_ = read_lock();
  trace::lock(trace::Call::kRbacDbLock, 0, fd_);
  if (fd_ < 0) {
    platform::sec_unlock(sec_handle_);
    return;
  }
  held_ = true;
}

void DynamicReadLock::release() {
  if (!held_) return;
  held_ = false;
  read_unlock(fd_);
  trace::lock(trace::Call::kRbacDbUnlock, fd_, 0);
  platform::sec_unlock(sec_handle_);
}

}  // namespace db

extern "C" {

RBAC_EXPORT int rbac_db_lock(int exclusive) noexcept { return db::lock_file(exclusive); }

RBAC_EXPORT void rbac_db_unlock(int fd) noexcept { db::unlock_file(fd); }

}  // extern "C"

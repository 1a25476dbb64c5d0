// The file lock of rbac_db_lock / rbac_db_unlock and the lock order around every locked read of
// the dynamic database.  Part of db/db.h.
#ifndef RBAC_DB_LOCK_H
#define RBAC_DB_LOCK_H

namespace db {

// The file lock of the exported rbac_db_lock / rbac_db_unlock.
int lock_file(int exclusive);
void unlock_file(int fd);

// The lock order around every locked read of the dynamic database: the security-account lock,
// then the file lock (shared); released in reverse by release() or the destructor.  The file lock
// is taken on a descriptor the thread keeps open for its next read (closed when the thread ends or
// calls rbac_close), so a repeated read does not open and close the lock file.
class DynamicReadLock {
 public:
  DynamicReadLock();
  DynamicReadLock(const DynamicReadLock &) = delete;
  DynamicReadLock &operator=(const DynamicReadLock &) = delete;
  ~DynamicReadLock() { release(); }
  // Both locks are held; when false, nothing is held and the operation ends with RBAC_ELOCK.
  bool held() const { return held_; }
  void release();

 private:
  bool held_ = false;
  int sec_handle_ = -1;
  int fd_ = -1;
};

// Closes the lock descriptor the calling thread keeps between its locked reads (see DynamicReadLock),
// for rbac_close; the thread's next locked read opens the lock file again.
void close_kept_lock() noexcept;

// For a child's fork handler only (the lock registers its own on first use; calling it again is
// harmless): every lock descriptor inherited from the parent is replaced by a placeholder that
// rbac_db_unlock only closes, so the child neither releases nor keeps alive its parent's lock.
// Async-signal-safe.  Called anywhere else it would drop this process's own locks.
void lock_forget_after_fork() noexcept;

}  // namespace db

#endif  // RBAC_DB_LOCK_H

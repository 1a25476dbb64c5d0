// The per-thread connections: the record under one process-wide key, the two databases opened on
// first use, and the check that a connection still reads the file its path names.  Part of
// db/db.h.
#ifndef RBAC_DB_CONNECTION_H
#define RBAC_DB_CONNECTION_H

#include <pthread.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <ctime>

#include "db/database.h"
#include "rbac.h"

namespace db {

// The longest a call waits for another process: a statement for a writer's transaction on either
// database (SQLite's busy timeout; it then fails with SQLITE_BUSY), and the file lock for its
// holders (lock_file; it then fails as a lock not obtained).  The role-management service's writes
// take far less.
inline constexpr int kBusyTimeoutMs = 3000;

// What a path named when it was looked at: the file (device and inode) and its state (size,
// modification and change times to the nanosecond).  `known` is false when there was no file.
struct FileIdentity {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};
  bool known = false;
};
// What `path` names now (one stat); unknown when it names nothing.
FileIdentity identity_of(const char *path);
// True when both are known and equal in file and state.
bool same_identity(const FileIdentity &a, const FileIdentity &b);
// The one check of whether what was read from `path` may still be trusted: true only when `path`
// names, unchanged, the file `known` describes (one stat).  False when the path is gone, names
// another file (replaced by rename, deleted and created again), or the file's size or times
// changed (written in place, also by copying bytes over it), or when `known` is unknown.  A
// rewrite in place that keeps the size within one tick of the file system's clock is not seen.
bool same_file(const FileIdentity &known, const char *path);
// What the main database of `conn`, just opened, is: `after` (identity_of of its path, taken
// just after the open) when SQLite then confirms that the file it opened is the one the path
// names; otherwise unknown, so that same_file() fails and the next use opens again.
FileIdentity opened_identity(sqlite3 *conn, const FileIdentity &after);

// How a database file's header says it is written: bytes 18 and 19 are 1 for a rollback journal,
// 2 for WAL.  Unknown when the header could not be read (an empty file) or names neither.
enum class Journal : unsigned char { kUnknown, kRollback, kWal };
// The journal mode of the main database file `conn` holds open, read through SQLite's own
// descriptor of it (so it is that file's header, whatever the path names meanwhile).
Journal journal_of(sqlite3 *conn);

// ---- The connection layer ----
// Each thread has one record (rbac_db_t) under one process-wide key, created on the thread's first
// request.  A record belongs to its thread: nothing here may be called with another thread's
// record.  The key's destructor releases a thread's record when the thread ends.

// Creates the key; run once per process through rbac_key_ensure.  A failure is reported to the
// assertion service and leaves the key unset (every later lookup then finds no record).
void rbac_key_create();
// Makes sure the key exists; safe from any thread, any number of times.  The one-time control is
// a function-local static, which (unlike pthread_once) makes no system call when no other thread
// waits for it: a fresh process's first check pays for none.
void rbac_key_ensure();
// Closes the record's static then dynamic connection, frees the record, and clears this thread's
// slot whatever `pdb` was (null included).  Returns pthread_setspecific's result.
int rbac_db_release(rbac_db_t *pdb);
// Opens `path` into *slot unless it already holds a connection, with empty-result callbacks on.
// 0 on success (or an open slot); -1 for a null argument; otherwise SQLite's code, with *slot
// left for the caller's release to close unless the assertion service let it go on.
int rbac_db_open(const char *path, sqlite3 **slot);
// This thread's record with connection to database `which` open, the
// record created on first use.  A connection whose path no longer names, unchanged, the file it
// opened (replaced, deleted, rewritten) is closed and opened again first (same_file).  Null when
// the record cannot be made or the database cannot be opened; the thread's record is then
// released entirely, never handed out half open.
rbac_db_t *rbac_db_get(Database which);
extern pthread_key_t rbac_db_key;

}  // namespace db

#endif  // RBAC_DB_CONNECTION_H

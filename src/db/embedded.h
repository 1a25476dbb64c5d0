// What only the copy of the library embedded in the rbac tool has (src/db/paths.cc compiled with
// RBAC_EMBEDDED_COPY): a setter for its databases, and the one way the tool opens a database file.
// librbac has none of it: nothing at run time may move its databases, and it opens them as the
// switch's own writers expect.
#ifndef RBAC_DB_EMBEDDED_H
#define RBAC_DB_EMBEDDED_H

#include <sqlite3.h>
#include <sys/types.h>

namespace db::embedded {

// Points this copy at other database files (a null path keeps that database where it is), and
// closes the calling thread's connections so that its next question opens the new files: one
// thread may ask of one pair of databases, then of another.  Not for use while other threads ask
// (their open connections keep their files; the paths are not guarded).  From then on
// db::paths::redirected() is true unless both are the fixed paths, and a grant reports its
// elevation to the trace instead of performing it.
void set_databases(const char *static_path, const char *dynamic_path);

// Makes this copy lock the file `path` instead of the switch's fixed lock file (null: the fixed
// one again).  For a tool that reads other databases than the switch's: it has no business with
// the switch's lock, which a build host may lack or not let it create.  The caller makes the
// file's directory (private to it) and removes it; the lock file is created there on first use.
// Set before any thread asks; not guarded.
void set_lock_file(const char *path);

// 0 when `path` names a regular file (a symbolic link to one is followed), found by opening it
// with O_RDONLY|O_NONBLOCK and asking the open file, so that neither a FIFO nor a device can
// block the check.  Otherwise errno of the failed open (ENOENT, EACCES, ...), or -1 with *type
// set to the file's S_IFMT bits when it is something other than a regular file.
int regular_file(const char *path, mode_t *type);
// "a FIFO", "a directory", "a character device", ... for S_IFMT bits.
const char *file_type_name(mode_t type);

// How many virtual-machine steps one statement may take, with every statement it runs nested
// inside it (on any connection this copy opened), before it is interrupted (SQLITE_INTERRUPT).
// The most any statement of the tool takes on a static database of 100,000 cli rows is about
// 4,100,000 steps (the integrity check of `commands`; `matrix --options` on 5,410 rows takes
// under 30,000 per statement): the limit leaves more than twenty times that, and an endless view
// reaches it in a few seconds.  Once it has stopped one statement, every later statement that
// runs past 1,000 steps is stopped at once: the answer is already lost.
inline constexpr unsigned long long kStatementStepLimit = 100'000'000;
// True once any statement of this process was interrupted by the limit.
bool statement_limit_reached();

// Opens `path` as the tool reads every database: a regular file only, read-only, never created,
// as immutable (the URI "file:PATH?immutable=1", the path percent-encoded so that '?', '#' and '%'
// stay part of the name: SQLite then takes no lock, never looks at a journal beside the file, so a
// hot journal is not rolled back, and never makes a -wal or -shm file), under the step limit.  SQLite's results; SQLITE_CANTOPEN, with no
// connection, for a file that is not regular.  The caller closes *conn (which may be set on
// failure, as with sqlite3_open_v2).
int open_read_only(const char *path, sqlite3 **conn);

}  // namespace db::embedded

#endif  // RBAC_DB_EMBEDDED_H

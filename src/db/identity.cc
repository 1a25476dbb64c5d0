// Which file a path names, and whether a connection still reads it.
//
// A connection keeps reading the file it opened: a database replaced by rename(2), or deleted,
// goes on answering through it, and a file whose bytes were copied over in place may keep
// answering from SQLite's page cache (SQLite notices a change only through the counters in the
// file's header, which a copy can leave equal).  Before a call uses a connection, one stat of the
// path is compared with what was recorded when the connection opened.
#include <sys/stat.h>

#include "db/connection.h"

namespace db {

namespace {

bool same_time(const struct timespec &a, const struct timespec &b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

FileIdentity identity_of(const char *path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0) return FileIdentity{};
  return FileIdentity{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim, true};
}

bool same_identity(const FileIdentity &a, const FileIdentity &b) {
  return a.known && b.known && a.dev == b.dev && a.ino == b.ino && a.size == b.size &&
         same_time(a.modified, b.modified) && same_time(a.changed, b.changed);
}

bool same_file(const FileIdentity &known, const char *path) {
  return known.known && same_identity(known, identity_of(path));
}

FileIdentity opened_identity(sqlite3 *conn, const FileIdentity &after) {
  // SQLite's unix file layer compares the inode its descriptor had when it opened (fstat) with the
  // one the path names now, after `after` was taken.  If they agree, `after` is the connection's
  // file: had the path named another file when `after` was taken, the connection's file came
  // back to the path since, and a file put at a path (rename, link) gets a new change time, so no
  // later look at the path matches `after` and the next call opens again.  Anything else (the
  // path names another file now, or the check is not available) is recorded as unknown, so that
  // the next call opens again.
  int moved = 1;
  if (!after.known || conn == nullptr ||
      sqlite3_file_control(conn, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || moved != 0)
    return FileIdentity{};
  return after;
}

Journal journal_of(sqlite3 *conn) {
  sqlite3_file *file = nullptr;
  if (conn == nullptr || sqlite3_file_control(conn, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK ||
      file == nullptr || file->pMethods == nullptr)
    return Journal::kUnknown;
  // The file format's read and write version bytes: both 1 (legacy) or both 2 (WAL).
  unsigned char versions[2] = {0, 0};
  if (file->pMethods->xRead(file, versions, sizeof versions, 18) != SQLITE_OK) return Journal::kUnknown;
  if (versions[0] == 1 && versions[1] == 1) return Journal::kRollback;
  if (versions[0] == 2 || versions[1] == 2) return Journal::kWal;
  return Journal::kUnknown;
}

}  // namespace db

// The thread's connection record as the database-access subsystem keeps it: the exported record
// first, then the prepared statements of each connection.  Private to src/db.
#ifndef RBAC_DB_RECORD_H
#define RBAC_DB_RECORD_H

#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "db/db.h"

namespace db {

inline constexpr int kCachedStatements = 64;
// Longer names (role columns) are prepared for each use instead.
inline constexpr std::size_t kCachedNameMax = 63;

// One prepared statement of a connection, known by its text's address and its name.
struct CachedStatement {
  const char *text;  // null: a free slot
  char name[kCachedNameMax + 1];
  sqlite3_stmt *stmt;
  unsigned long long last_use;  // the cache's clock at the last use; the least is replaced first
  bool in_use;                  // a Statement holds it; a second use meanwhile gets its own copy
};

// Slots are taken in order and freed all at once: the first `used` hold statements, the others
// are memory not yet written (a fresh process touches, and faults in, only what it uses).
struct StatementCache {
  unsigned long long clock;
  int used;
  CachedStatement slots[kCachedStatements];
};

// A pointer to it is a pointer to `pub`, the part callers see.  Made by new_record: every field
// zero but the caches' slots, which are left unwritten (see StatementCache).
struct Record {
  rbac_db_t pub;
  // What each connection's path named when the connection opened (unknown while it is closed).
  FileIdentity static_file;
  FileIdentity dynamic_file;
  // What the path named at this thread's latest rbac_db_get of that database, when it was the
  // connection's file unchanged (unknown otherwise): the memo's look at the file for the call
  // that made it, so that one stat per database and call serves both.
  FileIdentity static_checked;
  FileIdentity dynamic_checked;
  // The journal mode each connection's file header named when it opened.
  Journal static_journal;
  Journal dynamic_journal;
  Record *inherited_next;  // in a forked child: the record inherited before this one
  StatementCache static_statements;
  StatementCache dynamic_statements;
};

// A new record (malloc), or null.
inline Record *new_record() {
  auto *rec = static_cast<Record *>(std::malloc(sizeof(Record)));
  if (rec == nullptr) return nullptr;
  // All zero bytes, as calloc made it before: what every field but the slots starts as.
  std::memset(static_cast<void *>(rec), 0,
              offsetof(Record, static_statements) + offsetof(StatementCache, slots));
  rec->dynamic_statements.clock = 0;
  rec->dynamic_statements.used = 0;
  return rec;
}

// The statements of `conn` when it is one of the calling thread's connections, else null.
StatementCache *statement_cache(sqlite3 *conn);
// What the calling thread's record knows of one of its connections' files.
struct OpenedFile {
  Database which;
  const FileIdentity *opened;   // what its path named when it opened (unknown: not confirmed)
  const FileIdentity *checked;  // what rbac_db_get last saw at the path (unknown: not the same)
  Journal journal;
};
// For one of the calling thread's connections, what its record knows of the connection's file;
// false for any other connection.
bool opened_state(sqlite3 *conn, OpenedFile *out);
// Finalizes every statement of the cache and empties it; done before its connection closes.
void finalize_statements(StatementCache &cache);

}  // namespace db

#endif  // RBAC_DB_RECORD_H

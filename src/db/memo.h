// The per-process memo of what the databases answered: the complete result of a statement, kept
// under the statement, its values and the state of the database file it read, so that the same
// question asked again of the same file is answered from memory instead of by SQLite.  Private to
// src/db: the statement helper (sql.cc) is its one user.
//
// Exactness.  An entry is used only when, at the moment of the question, the path of the
// connection's database names the file the entry was computed from, unchanged (db::same_identity:
// device, inode, size, nanosecond modification and change times), that file is the one the
// connection itself has open, and the file is not written through a "-wal" file.  The look at the
// path is the one rbac_db_get took in this call before handing the connection out (every call
// gets its connections from rbac_db_get before its first statement), so a call stats each
// database once.  Whether a file is written through a -wal file is what its header said when the
// connection opened: a file in WAL mode changes in its -wal file without touching the main file,
// so it is never memoized; turning a file to WAL (or back) rewrites its header, which changes its
// identity, so the connection opens again and reads the header anew.  When the header could not
// be read, the -wal name is looked at instead and the memo answers only while nothing has it.
// An entry is stored only when a look of its own at the path after the statement finished agrees
// with the one before, and when the file was last changed at least two seconds earlier (two
// writes within one tick of the file system's clock can leave size and times alike).  A
// statement's result depends only on its text, its values and its database's content, so these
// are all it is validated by; the group file is read by the group lookups on every call (their own
// cache is validated by the group file's identity).
//
// What it holds: only statement results (texts, sizes and kinds of the cells, and the column
// names).  Every platform call, printed line, audit event and elevation is made by the code around
// the statement on every call, as without the memo.  Failures (a missing column, a busy database)
// and results that a callback cut short are never stored.
//
// Memory: at most kBudgetBytes for the entries of the whole process, counted as the bytes each
// entry's one allocation asks for plus a per-allocation overhead, in kShards shards of an equal
// share; a shard that would go over its share drops its oldest entries first (first in, first
// out), and an entry larger than a quarter of a share is not kept.  The shards' bucket arrays are
// fixed (kShards * kBuckets pointers) besides.
//
// Threads: entries are shared by every thread; each shard has its own read-write lock, taken for
// reading by lookups (which only take a reference to the entry, then replay it outside the lock)
// and for writing by stores and evictions.  Fork: the child starts with an empty memo.
#ifndef RBAC_DB_MEMO_H
#define RBAC_DB_MEMO_H

#include <sqlite3.h>

#include <cstddef>

#include "db/connection.h"
#include "db/statement.h"

namespace db::memo {

// The memo and the help walk's listings (introspect/help_listing.h) share 2 MiB per process: the
// memo's entries are small (a check's rows), the listings of a large `cli` are not.
inline constexpr std::size_t kProcessBudgetBytes = 2u << 20;
inline constexpr std::size_t kBudgetBytes = 256u << 10;
inline constexpr int kShards = 16;
inline constexpr int kBuckets = 256;

// On unless switched off (tests and benchmarks compare both).  Process-wide.
void set_enabled(bool on);
bool enabled();
// How long after its last change a file may be memoized; two seconds unless a test shortens it
// to see entries stored and used within one run.  Process-wide.
void set_settle_ns(long long ns);

// The same rules for other results kept from one of the calling thread's connections (the help
// walk's listings): true when results read from its file may be used from memory now (the file
// it opened, unchanged, not written through a -wal file), with the database in *which and the
// file's state in *now.  `fresh` takes a look of its own, for the look after a result was
// computed; otherwise this call's look by rbac_db_get serves when it saw that file.
bool usable_file(sqlite3 *conn, bool fresh, Database *which, FileIdentity *now);
// Whether a file in that state changed long enough ago to be kept from (the settle setting).
bool settled_file(const FileIdentity &file);
// The bytes the entries hold now, counted as the bound counts them; the entries kept; the
// answers given from the memo since the process started.
std::size_t bytes();
std::size_t entries();
unsigned long long hits();
// Drops every entry (tests; also what a fork child starts with).
void clear();
// The fork child handler: the child starts with fresh locks and no entries (the entries it
// inherited stay allocated and unused).  Registered with the connections' key (db/connection.cc),
// which every use of the memo comes after.
void forget_in_fork_child();

struct Entry;

// One statement's use of the memo.  Constructed before the statement runs: validates the
// connection's file and looks the question up.  found() is an entry to replay; else, when
// recording(), the caller passes the statement's names and rows to names()/row() as it reads
// them and calls store() once the statement has finished without failure.
class Use {
 public:
  Use(sqlite3 *conn, const Query &query, Values values);
  ~Use();
  Use(const Use &) = delete;
  Use &operator=(const Use &) = delete;

  const Entry *found() const { return found_; }
  bool recording() const { return recording_; }
  // The statement's column names (called once, after its first step) and each row as stepped.
  void names(const Statement &stmt);
  void row(const Statement &stmt);
  // The last row of a result table being filled (its cells as they were read, kinds included).
  void row(const Table &table);
  // Keeps the recorded result when the file is as it was before the statement ran.
  void store();

  // Replays the entry as sqlite3_exec delivers rows on the library's connections: `cb` once per
  // row, or once with null values when there is none; a non-zero return ends it with SQLITE_ABORT.
  int replay(RowCallback cb, void *ctx) const;
  // Builds a fresh result table from the entry (owned by `out` as get_table's are).
  int replay(Table &out) const;

 private:
  bool grow(std::size_t more);
  void put(const void *data, std::size_t len);

  const Entry *found_ = nullptr;
  bool recording_ = false;
  bool failed_ = false;  // the recording ran out of memory: nothing is stored
  Database which_ = Database::kStatic;
  sqlite3 *conn_ = nullptr;
  FileIdentity file_{};
  unsigned long long hash_ = 0;
  // The key, then (while recording) the result in its flat form.
  char *buf_ = nullptr;
  std::size_t key_len_ = 0, len_ = 0, cap_ = 0;
  int ncol_ = 0, nrow_ = 0;
  char stack_[256];
};

}  // namespace db::memo

#endif  // RBAC_DB_MEMO_H

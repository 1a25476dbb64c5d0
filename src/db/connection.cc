// Per-thread connections: one record per thread under one process-wide key, each database opened
// on the thread's first request with empty-result callbacks on, closed at rbac_close or thread exit.
// The record also keeps the statements prepared on each connection; they are finalized before
// their connection closes.  Before a connection is handed out, its path is checked to name still
// the file it opened, unchanged; when not, it is closed and opened again.  The record is plain
// memory released by the key's destructor, never a C++ thread_local: those are destroyed before
// the key's destructor runs.
//
// A forked child inherits the forking thread's record.  Its connections, statements and the
// transactions and file locks behind them are the parent's: the child forgets the record at
// once (a fork handler) without closing anything, and its first call opens connections of its
// own.
#include <atomic>
#include <cerrno>
#include <cstdlib>

#include "db/memo.h"
#include "db/record.h"

namespace db {
// All bits set until the key exists, so a slot lookup before creation finds nothing.
pthread_key_t rbac_db_key = static_cast<pthread_key_t>(-1);
}  // namespace db

namespace {

using db::rbac_db_key;
constexpr unsigned kMaxInitArg = 4;

extern "C" void release_destructor(void *pdb) { db::rbac_db_release(static_cast<rbac_db_t *>(pdb)); }

db::Record *record_of(rbac_db_t *pdb) { return reinterpret_cast<db::Record *>(pdb); }

db::Record *thread_record() { return static_cast<db::Record *>(pthread_getspecific(rbac_db_key)); }

// True when no statement of `conn` is in use: every one it has is a kept statement at rest.
bool idle(sqlite3 *conn, const db::StatementCache &statements) {
  for (sqlite3_stmt *stmt = sqlite3_next_stmt(conn, nullptr); stmt != nullptr; stmt = sqlite3_next_stmt(conn, stmt)) {
    bool at_rest = false;
    for (int i = 0; i < statements.used; ++i)
      if (statements.slots[i].stmt == stmt) at_rest = !statements.slots[i].in_use;
    if (!at_rest) return false;
  }
  return true;
}

// Opens `path` into *slot as rbac_db_open does, first closing the connection there when the path
// no longer names, unchanged, the file it opened (db::same_identity): its statements are finalized
// and it is closed, so that the open that follows reads what the path names now, or fails as the
// open of a missing database does.  A connection one of whose statements is still in use (a call
// further up this thread's stack) is left to that call.  `checked` is left holding what the path
// names now when that is the open connection's file unchanged, else unknown; `journal` holds what
// the opened file's header says.
int open_current(const char *path, sqlite3 **slot, db::StatementCache &statements, db::FileIdentity &file,
                 db::FileIdentity &checked, db::Journal &journal) {
  if (*slot != nullptr) {
    db::FileIdentity now = db::identity_of(path);
    if (db::same_identity(file, now)) {
      checked = now;
      return 0;
    }
    checked = db::FileIdentity{};
    if (!idle(*slot, statements)) return 0;
    db::finalize_statements(statements);
    sqlite3_close(*slot);
    *slot = nullptr;
  }
  checked = db::FileIdentity{};
  int ret = db::rbac_db_open(path, slot);
  // What the path names once the file is open, then the header, then the confirmation that the
  // connection holds that file (see db::opened_identity): a change to the header after the look
  // changes the file's identity, and the next use opens again.
  db::FileIdentity after = ret == 0 ? db::identity_of(path) : db::FileIdentity{};
  journal = ret == 0 ? db::journal_of(*slot) : db::Journal::kUnknown;
  file = db::opened_identity(*slot, after);
  checked = file;
  return ret;
}

// Records inherited across fork, chained so that they stay reachable: never used, never closed
// (closing would finalize and close what the parent still uses).
db::Record *g_inherited = nullptr;

extern "C" void forget_inherited_record() {
  db::Record *rec = thread_record();
  if (rec == nullptr) return;
  rec->inherited_next = g_inherited;
  g_inherited = rec;
  pthread_setspecific(rbac_db_key, nullptr);
}
}  // namespace

namespace db {

StatementCache *statement_cache(sqlite3 *conn) {
  Record *rec = thread_record();
  if (rec == nullptr || conn == nullptr) return nullptr;
  if (conn == rec->pub.db) return &rec->static_statements;
  if (conn == rec->pub.dyn_db) return &rec->dynamic_statements;
  return nullptr;
}

bool opened_state(sqlite3 *conn, OpenedFile *out) {
  Record *rec = thread_record();
  if (rec == nullptr || conn == nullptr) return false;
  if (conn == rec->pub.db)
    *out = OpenedFile{Database::kStatic, &rec->static_file, &rec->static_checked, rec->static_journal};
  else if (conn == rec->pub.dyn_db)
    *out = OpenedFile{Database::kDynamic, &rec->dynamic_file, &rec->dynamic_checked, rec->dynamic_journal};
  else
    return false;
  return true;
}

void rbac_key_create() {
  int ret = pthread_key_create(&rbac_db_key, release_destructor);
  if (ret != 0) {
    int err = errno;
    report::assertion("ret == 0", __LINE__, ret, err);
    return;
  }
  ret = pthread_atfork(nullptr, nullptr, forget_inherited_record);
  if (ret != 0) report::assertion("ret == 0", __LINE__, ret);
  // The memo is used only through a thread's connections, so after this set-up.
  ret = pthread_atfork(nullptr, nullptr, db::memo::forget_in_fork_child);
  if (ret != 0) report::assertion("ret == 0", __LINE__, ret);
}

// Closes static then dynamic, each after its statements are finalized, frees the record, and
// clears the slot whatever the record was.
int rbac_db_release(rbac_db_t *pdb) {
  if (pdb != nullptr) {
    db::Record *rec = record_of(pdb);
    db::finalize_statements(rec->static_statements);
    if (pdb->db != nullptr) sqlite3_close(pdb->db);
    db::finalize_statements(rec->dynamic_statements);
    if (pdb->dyn_db != nullptr) sqlite3_close(pdb->dyn_db);
    std::free(rec);
  }
  return pthread_setspecific(rbac_db_key, nullptr);
}

int rbac_db_open(const char *path, sqlite3 **slot) {
  if (path == nullptr || slot == nullptr) return -1;
  if (*slot != nullptr) return 0;
  // librbac: read-write, so that SQLite can roll back a crashed writer's journal, but never
  // created: a missing database is SQLite's "cannot open" (14), not an empty file at the fixed path.
  int ret = db::paths::open_database(path, slot);
  if (ret != SQLITE_OK) {
    // The handle SQLite may have left in the slot is closed by the caller's release.
    if (report::assertion("ret == SQLITE_OK", __LINE__, ret) == 0) return ret;
  }
  // A check waits for a writer's transaction instead of refusing at once.
  sqlite3_busy_timeout(*slot, db::kBusyTimeoutMs);
  char *msg = nullptr;
  ret = sqlite3_exec(*slot, "PRAGMA empty_result_callbacks=1;", nullptr, nullptr, &msg);
  if (ret == SQLITE_OK) return 0;
  if (report::assertion("ret == SQLITE_OK", __LINE__, ret) == 0) {
    sqlite3_free(msg);
    sqlite3_close(*slot);
    *slot = nullptr;
    return ret;
  }
  sqlite3_free(msg);  // the connection stays in the slot; the caller's release closes it
  return ret;
}

// Once per process.  A flag and a mutex rather than pthread_once (a system call every time) or a
// function-local static (two more functions for a fresh process to look up): the flag is set
// only after the key exists, and a thread that sees it clear waits on the mutex for the creator.
void rbac_key_ensure() {
  static std::atomic<bool> created{false};
  static pthread_mutex_t creating = PTHREAD_MUTEX_INITIALIZER;
  if (created.load(std::memory_order_acquire)) return;
  pthread_mutex_lock(&creating);
  if (!created.load(std::memory_order_relaxed)) {
    rbac_key_create();
    created.store(true, std::memory_order_release);
  }
  pthread_mutex_unlock(&creating);
}

rbac_db_t *rbac_db_get(Database which) {
  rbac_key_ensure();
  db::Record *rec = thread_record();
  if (rec == nullptr) {
    rec = db::new_record();
    if (rec == nullptr) {
      report::assertion("pdb != NULL", __LINE__);
      return nullptr;
    }
    rec->pub.owner = pthread_self();
    if (pthread_setspecific(rbac_db_key, rec) != 0) {
      // Without a slot the record could never be released: do not hand it out.
      std::free(rec);
      return nullptr;
    }
  }
  rbac_db_t *pdb = &rec->pub;
  int ret = which == db::Database::kStatic
                ? open_current(db::paths::static_db(), &pdb->db, rec->static_statements, rec->static_file,
                               rec->static_checked, rec->static_journal)
                : open_current(db::paths::dynamic_db(), &pdb->dyn_db, rec->dynamic_statements,
                               rec->dynamic_file, rec->dynamic_checked, rec->dynamic_journal);
  if (ret == 0) return pdb;
  // Code 14 (cannot open) and every other failure alike: the record is gone, never hand it out.
  rbac_db_release(pdb);
  return nullptr;
}

}  // namespace db

extern "C" {

RBAC_EXPORT int rbac_init(unsigned int n) noexcept {
  db::rbac_key_ensure();
  return n <= kMaxInitArg ? 0 : RBAC_EINVAL;
}

RBAC_EXPORT int rbac_check_init(unsigned int n) noexcept { return n <= kMaxInitArg ? 0 : RBAC_EINVAL; }

RBAC_EXPORT rbac_db_t *rbac_get_db(void) noexcept { return db::rbac_db_get(db::Database::kStatic); }

RBAC_EXPORT rbac_db_t *rbac_get_dyn_db(void) noexcept { return db::rbac_db_get(db::Database::kDynamic); }

RBAC_EXPORT int rbac_close(void) noexcept {
  db::close_kept_lock();
  return db::rbac_db_release(static_cast<rbac_db_t *>(pthread_getspecific(db::rbac_db_key)));
}

}  // extern "C"

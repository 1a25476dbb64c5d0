// What the database-access subsystem offers the rest of the library: the fixed paths, the schema's
// names and encodings, the per-thread connections, the file lock and its lock order, the one
// statement helper, and the assertion report.
#ifndef RBAC_DB_DB_H
#define RBAC_DB_DB_H

#include <sqlite3.h>
#include <sys/types.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <initializer_list>
#include <memory>
#include <optional>

#include "platform/platform.h"
#include "rbac.h"
#include "trace/trace.h"

// ---- Fixed paths ---------------------------------------------------------------------------
// Development and test builds relocate all of them under RBAC_PATH_PREFIX (set at build time
// only; nothing at run time can change them).
#ifndef RBAC_PATH_PREFIX
#define RBAC_PATH_PREFIX ""
#endif

namespace db::paths {
inline constexpr const char *kStaticDb = RBAC_PATH_PREFIX "/etc/kestos/rbac/db";
inline constexpr const char *kDynamicDb = RBAC_PATH_PREFIX "/etc/kestos/rbac/dynamic";
inline constexpr const char *kLockFile = RBAC_PATH_PREFIX "/tmp/.__rbacdblock";
// Followed by "." and the switch instance number.
inline constexpr const char *kAgMarker = RBAC_PATH_PREFIX "/etc/kestos/ag_platform";
// The system's files that say where groups come from and hold them: the group cache trusts its
// entries only while these are unchanged (tests relocate them with the rest).
inline constexpr const char *kNsswitch = RBAC_PATH_PREFIX "/etc/nsswitch.conf";
inline constexpr const char *kGroupFile = RBAC_PATH_PREFIX "/etc/group";

// The databases this copy of the library opens.  In librbac they are always kStaticDb and
// kDynamicDb (src/db/paths.cc is compiled without a setter).  Only the copy embedded in the rbac
// tool may be pointed at other files (src/db/embedded.h), so that an admin can ask questions of
// a database before it ships.
const char *static_db();
const char *dynamic_db();
// True when this copy reads other databases than the fixed ones: a grant then reports its
// elevation to the trace instead of performing it.  Always false in librbac.
bool redirected();
// The fixed paths as this copy was built with them, for code compiled apart from the library
// (the rbac tool) that must not bake a prefix of its own into itself.
const char *fixed_static_db();
const char *fixed_dynamic_db();
const char *ag_marker();
// Opens one of this copy's databases into *conn, with sqlite3_open_v2's results.  librbac opens
// read-write, never creating; the copy embedded in the rbac tool opens read-only as immutable
// under a step limit (db/embedded.h).
int open_database(const char *path, sqlite3 **conn);
}  // namespace db::paths

// ---- Assertion reports -----------------------------------------------------------------------
namespace report {
inline constexpr const char *kSourceFile = "rbac_enf";

// The code word: 0x40 plus the number of extra integers in the top byte, the line in the low 24 bits.
constexpr uint32_t code_word(int line, unsigned extras) {
  return ((0x40u + extras) << 24) | (static_cast<uint32_t>(line) & 0xFFFFFFu);
}

// Reports a failed condition to the platform's assertion service.  Returns the service's answer:
// 0 means take the failure path, non-zero means go on as though the condition held.
template <class... Extra>
int assertion(const char *cond, int line, Extra... extra) {
  static_assert(sizeof...(Extra) <= 2, "the service takes at most two extra integers");
  int answer = do_assert(cond, kSourceFile, code_word(line, sizeof...(Extra)), static_cast<int>(extra)...);
  trace::assertion(cond, answer);
  return answer;
}

// The one way the library prints: `line` and a newline on standard output (print) or standard
// error (print_error), as one write of the stream.  Every line the library's contract names goes
// through here, after the decision it reports has been made.
void print(const char *line);
void print_error(const char *line);
// printf-style, for the lines that carry a number or a name.
void printf_line(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void printf_error(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
}  // namespace report

// ---- Platform answers --------------------------------------------------------------------------
// The platform calls whose answers decisions rest on, each reported to the trace with its answer.
// Nothing else calls them.
namespace platform {
using trace::Call;
// An answer, reported to the trace with the call and its integer arguments.
inline int answer(Call call, int v) {
  trace::platform(call, v);
  return v;
}
inline int answer(Call call, int arg, int v) {
  trace::platform(call, arg, v);
  return v;
}
inline int answer(Call call, int arg0, int arg1, int v) {
  trace::platform(call, arg0, arg1, v);
  return v;
}

inline const char *role() {
  const char *r = geps_role();
  trace::platform_text(Call::kGepsRole, r);
  return r;
}
// malloc'd (the caller frees), or null.
inline char *role_of_gid(int gid) {
  char *r = getRoleFromGId(gid);
  trace::platform_text(Call::kGetRoleFromGId, gid, r);
  return r;
}
inline int board_model() { return answer(Call::kSysconHwBoardModel, sysconHwBoardModel()); }
inline int vf_enabled() { return answer(Call::kScfGetVf, scf_get_vf()); }
inline int my_switch() { return answer(Call::kGetMySwitch, getMySwitch()); }
inline int base_switch() { return answer(Call::kLsMgrGetBs, ls_mgr_get_bs()); }
inline int fabric_id(int instance) { return answer(Call::kScfGetFid, instance, scf_get_fid(instance)); }
inline int ad_code() { return answer(Call::kGepsAdCode, geps_ad_code()); }
inline int ad_activated(uint8_t ad, int how) {
  return answer(Call::kAdIsActivated, ad, how, adIsActivated(ad, how));
}
inline int ad_created(int ad, int how) { return answer(Call::kAdIsCreated, ad, how, adIsCreated(ad, how)); }
inline int ad_feature_active() { return answer(Call::kAdFeatureActive, adFeatureActive()); }
inline int ad_disallowed() { return answer(Call::kAdIsDisallowed, ad_is_disallowed()); }
// The node record of switch instance `instance`; null (reported) when the platform has none.
inline kestos_fcsw_instance_t *switch_record(int instance) {
  kestos_fcsw_instance_t *record =
      instance >= 0 && instance < KESTOS_MAX_SWITCHES ? kestos_fcsw_instances[instance] : nullptr;
  if (record == nullptr) trace::platform(Call::kFcswInstances, instance, 0);
  return record;
}
// Fills `wwn` with the node's world wide name; the trace is given it as eight bytes in hex,
// colon-separated.
inline int node_name(void *node, uint8_t wwn[8]) {
  int rc = fgetNodeName(node, wwn);
  if (trace::on()) {
    char text[24];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", wwn[0], wwn[1], wwn[2], wwn[3],
                  wwn[4], wwn[5], wwn[6], wwn[7]);
    trace::platform_text(Call::kFgetNodeName, text);
  }
  return rc;
}
inline int switch_access(const uint8_t wwn[8]) {
  return answer(Call::kAdGetSwitchAccessNg, ad_get_switch_access_ng(wwn));
}
inline int ipc_exit() { return answer(Call::kIpcExit, ipcExit()); }
inline int exit_instance() { return answer(Call::kKestosExit, kestos_exit()); }
inline int sec_lock(int how) {
  int v = secAcctDbLock(how);
  trace::lock(Call::kSecAcctDbLock, how, v);
  return v;
}
inline int sec_unlock(int handle) {
  int v = secAcctDbUnlock(handle);
  trace::lock(Call::kSecAcctDbUnlock, handle, v);
  return v;
}
}  // namespace platform

// ---- Schema ----------------------------------------------------------------------------------
namespace schema {
inline constexpr const char *kCli = trace::table_name(trace::Table::kCli);
inline constexpr const char *kMof = trace::table_name(trace::Table::kMof);
inline constexpr const char *kSnmp = trace::table_name(trace::Table::kSnmp);
inline constexpr const char *kUdrole = trace::table_name(trace::Table::kUdrole);

// The 32-entry name table: consecutive slices, each opening with its own "N/A" so that the
// position within the slice is the code.
//   0..8   admin-domain rules (AD_Type, ADWrite_Type)
//   9..12  logical-switch rules (VF_Type)
//   13..18 execution-context rules (CONTEXT_Type)
//   19..30 functional areas (Functional_Area); area n (1..11) is entry 19 + n
//   31     "N/A"
extern const char *const kNames[32];
inline constexpr int kAdBase = 0, kAdCount = 9;
inline constexpr int kVfBase = 9, kVfCount = 4;
inline constexpr int kContextBase = 13, kContextCount = 6;
inline constexpr int kAreaBase = 19, kAreaCount = 12;

// Admin-domain rule codes.
enum AdRule {
  kAdNA,
  kSwitchMember,
  kPortMember,
  kAdAllowed,
  kAdDisallowed,
  kPhysFabricOnly,
  kSpecial,
  kAd0Disallowed,
  kAd0Only
};
// Logical-switch rule codes.
enum VfRule { kVfNA, kBaseSwitchOnly, kDefaultSwitchOnly, kAllSwitches };
// Execution-context rule codes.
enum ContextRule { kCtxNA, kCtxDisallowed, kVfContext, kChassisContext, kPermitBothContext, kDeprecated };

// Exact, case-sensitive decoding; null, empty and unknown texts give 0 ("N/A").
int ad_code(const char *name);
int vf_code(const char *name);
int context_code(const char *name);
// Functional area n (1..11) or null outside that range.
const char *area_name(int n);

// The access modes, by number: 0 "N", 1 "O", 2 "M", 3 "OM".
inline constexpr const char *kCellModes[] = {"N", "O", "M", "OM"};
// A udrole cell that gives the role no entry of its own.
inline constexpr const char *kNoEntry = "I";

// Access cells.  A cell grants every requested text that it contains (substring test).
bool cell_grants(const char *cell, const char *requested);
// Exact decoding for listings: "N" 0, "O" 1, "M" 2, "OM" 3, anything else 0.
int cell_mode(const char *cell);

// First-character flags; a null text counts as empty.
inline bool starts_with(const char *text, char c) { return text != nullptr && text[0] == c; }
inline bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

// ASCII letters, digits and underscores, at least one character: safe to place as an identifier.
bool is_plain_identifier(const char *name);

// The udrole column of role id `role_id`: "Role<n>" with n = role_id - RBAC_UDROLE_BASE, computed
// wide so that no role id overflows.  Always a plain identifier or "Role-<n>".
class RoleColumn {
 public:
  explicit RoleColumn(long long role_id);
  const char *name() const { return text_; }

 private:
  char text_[32];
};
// The role id a udrole column stands for: RBAC_UDROLE_BASE + n, n read from the fifth character
// on as strtol reads it (no digits: 0; a name shorter than "Role" reads as no digits).  False
// when the sum is no role id (negative, beyond int, or n out of range).
bool role_column_id(const char *column, long long *role_id);

// ---- Context values ------------------------------------------------------------------------------
// CURRENT_VF of a caller working in chassis context.
inline constexpr int kChassisVf = 255;
// AD255, the admin domain of the physical fabric and the last one: geps_ad_code above it
// (compared as unsigned) counts as AD0.
inline constexpr unsigned kPhysicalFabricAd = 255;
inline constexpr unsigned kAd0 = 0;
// Fabric ids of live virtual fabrics.
inline constexpr int kFirstLiveFid = 1, kLastLiveFid = 128;
inline constexpr bool live_fabric(int fid) { return fid >= kFirstLiveFid && fid <= kLastLiveFid; }
// The default logical switch's instance.
inline constexpr int kDefaultSwitch = 0;
}  // namespace schema

// ---- SQL -----------------------------------------------------------------------------------
namespace db {

struct MallocFree {
  void operator()(void *p) const { std::free(p); }
};
// A text from malloc/strdup (rbac_str_tolower, getRoleFromGId).
using CString = std::unique_ptr<char, MallocFree>;

struct SqliteFree {
  void operator()(void *p) const { sqlite3_free(p); }
};
// A text SQLite allocated (sqlite3_mprintf result, error message).
using SqlText = std::unique_ptr<char, SqliteFree>;

// A value bound to one "?" of a statement: a text or a number.  A null text (a NULL read back
// from a database) is bound as the empty text, in every statement alike.
// A caller's text is bound up to its first NUL.  A value read back from a statement
// (Statement::value, Table::value) is bound whole, `size` bytes, as a blob when it was stored as
// one and as text otherwise, so that a later statement compares it exactly as a join over the two
// tables would: a NUL inside it neither cuts it nor makes it equal to a shorter value.
class Value {
 public:
  Value(const char *text) : text_(text) {}  // NOLINT: texts and numbers convert implicitly
  Value(long long number) : number_(number), is_number_(true) {}
  Value(int number) : Value(static_cast<long long>(number)) {}
  // A value read back: `size` bytes at `data` (null data: a NULL, bound as the empty text).
  static Value read_back(const char *data, int size, bool blob) {
    Value v(data);
    v.size_ = data != nullptr ? size : -1;
    v.blob_ = blob;
    return v;
  }
  int bind(sqlite3_stmt *stmt, int index) const;

 private:
  const char *text_ = nullptr;
  long long number_ = 0;
  int size_ = -1;  // -1: up to the first NUL
  bool is_number_ = false;
  bool blob_ = false;
};
using Values = std::initializer_list<Value>;

// One of the library's statements.  `text` is complete SQL with "?" for every value and, when the
// statement reads a column that varies (a role's column, a caller-named column), one "%s" where
// `name` goes as it is: the caller has checked it (a plain identifier) or made it ("Role<n>").  A statement
// is known by the address of its text and by its name: each connection of a thread prepares it once.
struct Query {
  const char *text;
  const char *name = nullptr;
  // False for a text made for one use (the trace's form of a statement): prepared for that use
  // and finalized after it, never kept, since its address names nothing lasting.
  bool keep = true;
};

// One use of a statement on a connection: the thread's prepared copy when `conn` is one of the
// calling thread's connections (prepared on first use, kept until the connection closes), else a
// copy of its own, finalized at the end.  Values are bound at construction.  The statement is
// reset when the use ends, so no read transaction outlives it.
class Statement {
 public:
  Statement(sqlite3 *conn, const Query &query, Values values = {});
  ~Statement();
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;

  // SQLITE_OK once prepared and bound, else the failure's code.
  int status() const { return rc_; }
  // SQLITE_ROW, SQLITE_DONE, or the failure's code (also when not prepared).
  int step();
  int columns() const;
  // The current row's value as text (null for NULL); SQLITE_NOMEM in *rc when it cannot be made.
  const char *text(int col, int *rc) const;
  // The current row's value whole, for binding into a later statement while this row is current
  // (a NULL stays a NULL); SQLITE_NOMEM in *rc when it cannot be read.
  Value value(int col, int *rc) const;
  // The size in bytes of the form text() or value() last made of the value, and whether it is
  // stored as a blob (ask before text(): a conversion leaves the type undefined).
  int bytes(int col) const { return sqlite3_column_bytes(stmt_, col); }
  bool is_blob(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_BLOB; }
  const char *name(int col) const;
  long long number(int col) const;
  // Ends the statement's read (also done when the use ends).
  void reset();
  // SQLite's message for the failure that status() or step() reported, as sqlite3_exec gives it.
  SqlText error() const;

 private:
  sqlite3 *conn_;
  sqlite3_stmt *stmt_ = nullptr;
  struct CachedStatement *slot_ = nullptr;  // null: the statement is this use's own
  int rc_ = SQLITE_OK;
  SqlText message_;  // the failure's message, kept when it happened
};

// A result table in sqlite3_get_table's layout (texts and array from sqlite3_malloc, the entry
// count before the first entry), freed with sqlite3_free_table unless released to a caller.
class Table {
 public:
  Table() = default;
  Table(const Table &) = delete;
  Table &operator=(const Table &) = delete;
  ~Table() { reset(); }
  void reset();
  char **release();
  char **data() const { return rows_; }
  int rows() const { return nrow_; }
  int cols() const { return ncol_; }
  // Cell of result row r (0-based, header excluded) and column c.
  const char *at(int r, int c) const { return rows_[(r + 1) * ncol_ + c]; }
  const char *header(int c) const { return rows_[c]; }
  // Cell (r, c) whole, for binding into a later statement (see Value): its stored size and kind.
  Value value(int r, int c) const;
  // Replaces the table with the header (the statement's first `ncols` column names) and nothing
  // else; add_row() then appends the statement's current row.  SQLITE_OK or SQLITE_NOMEM (the
  // table is then empty).
  int start(const Statement &stmt, int ncols);
  int add_row(const Statement &stmt);
  // Replaces the table with the header and the statement's current row, in one allocation that
  // sqlite3_free_table releases whole (its entry count counts only itself, so no entry is freed
  // on its own).  For tables handed to callers a row at a time.  SQLITE_OK or SQLITE_NOMEM.
  int single_row(const Statement &stmt, int ncols);

 private:
  // Appends a copy of `size` bytes and a NUL (null stays null, size -1: up to the first NUL).
  bool append(const char *text, int size = -1, bool blob = false);
  char **rows_ = nullptr;  // past the count entry
  // Per entry: its size in bytes and whether it was a blob.  Null for a single_row table, whose
  // cells are read as texts up to their first NUL.
  struct Extent {
    int size;
    bool blob;
  };
  Extent *extents_ = nullptr;
  int nrow_ = 0, ncol_ = 0;
  int entries_ = 0, capacity_ = 0;  // entries in use past the count entry, and room for them
};

using RowCallback = int (*)(void *, int, char **, char **);

// Runs the statement as sqlite3_exec would on the library's connections: `cb` once per row, or
// once with null values when there is none (the connections' empty-result callbacks); a non-zero
// return of `cb` ends it with SQLITE_ABORT.  Returns SQLite's code.  The error message goes to
// *err when given.
int exec(sqlite3 *conn, RowCallback cb, void *ctx, SqlText *err, const Query &query, Values values = {});
// Steps a statement that has delivered its first row on to its end: SQLITE_OK, or the failure
// that a statement reading every row would have met.
int finish(Statement &stmt);
// As exec, into a result table as sqlite3_get_table makes it on the library's connections: the
// header row is there even when no row is.  On failure the table is empty.
int get_table(sqlite3 *conn, Table &out, SqlText *err, const Query &query, Values values = {});
// As exec and get_table; under the trace the statement also reads `rows` (for example
// "ROWID,Option"), columns placed after its own that tell the trace which rows it read.  Without
// the trace, or where those columns cannot be read, the statement runs as it is.
int exec_rows(sqlite3 *conn, const char *rows, RowCallback cb, void *ctx, SqlText *err, const Query &query,
              Values values = {});
int get_table_rows(sqlite3 *conn, const char *rows, Table &out, SqlText *err, const Query &query,
                   Values values = {});
// One use of `query` in `stmt`: under the trace, of its form that also reads `rows` when that
// form prepares (`text` then holds it), else of the statement itself.
void open_rows(std::optional<Statement> &stmt, SqlText &text, sqlite3 *conn, const Query &query,
               const char *rows, Values values = {});
// The message of a statement that named a column its table lacks.
bool missing_column(const SqlText &err);

// ---- Connections ----------------------------------------------------------------------------
inline constexpr int RBAC_DB_STATIC = 0;
inline constexpr int RBAC_DB_DYNAMIC = 1;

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
// What the main database of `conn`, just opened from `path`, is: `before` (identity_of(path)
// taken just before the open) when SQLite confirms that the file it opened is the one the path
// names and the path still names `before`; otherwise unknown, so that same_file() fails and the
// next use opens again.
FileIdentity opened_identity(sqlite3 *conn, const char *path, const FileIdentity &before);

}  // namespace db

// ---- The connection layer ------------------------------------------------------------------------
// Each thread has one record (rbac_db_t) under one process-wide key, created on the thread's first
// request.  A record belongs to its thread: nothing here may be called with another thread's
// record.  The key's destructor releases a thread's record when the thread ends.

// Creates the key; run once per process through rbac_db_once.  A failure is reported to the
// assertion service and leaves the key unset (every later lookup then finds no record).
void rbac_key_create();
// Makes sure the key exists (rbac_db_once); safe from any thread, any number of times.
void rbac_key_ensure();
// Closes the record's static then dynamic connection, frees the record, and clears this thread's
// slot whatever `pdb` was (null included).  Returns pthread_setspecific's result.
int rbac_db_release(rbac_db_t *pdb);
// Opens `path` into *slot unless it already holds a connection, with empty-result callbacks on.
// 0 on success (or an open slot); -1 for a null argument; otherwise SQLite's code, with *slot
// left for the caller's release to close unless the assertion service let it go on.
int rbac_db_open(const char *path, sqlite3 **slot);
// This thread's record with connection `which` (RBAC_DB_STATIC or RBAC_DB_DYNAMIC) open, the
// record created on first use.  A connection whose path no longer names, unchanged, the file it
// opened (replaced, deleted, rewritten) is closed and opened again first (db::same_file).  Null when the record cannot be made or the database cannot be
// opened; the thread's record is then released entirely, never handed out half open.
rbac_db_t *rbac_db_get(int which);
extern pthread_key_t rbac_db_key;
extern pthread_once_t rbac_db_once;

namespace db {
// The file lock of the exported rbac_db_lock / rbac_db_unlock.
int lock_file(int exclusive);
void unlock_file(int fd);
}  // namespace db

namespace db {

// The lock order around every locked read of the dynamic database: the security-account lock,
// then the file lock (shared); released in reverse by release() or the destructor.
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

// For a child's fork handler only (the lock registers its own on first use; calling it again is
// harmless): every lock descriptor inherited from the parent is replaced by a placeholder that
// rbac_db_unlock only closes, so the child neither releases nor keeps alive its parent's lock.
// Async-signal-safe.  Called anywhere else it would drop this process's own locks.
void lock_forget_after_fork() noexcept;

}  // namespace db

#endif  // RBAC_DB_DB_H

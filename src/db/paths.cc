// Where this copy of the library finds its databases.
//
// librbac is built from this file as it stands: the fixed paths, with no way to change them at
// run time, so that a process that can raise itself to user id 0 can never be pointed at someone
// else's permission database.  The rbac tool compiles it a second time, with RBAC_EMBEDDED_COPY,
// into the copy of the library it embeds, which alone gets a setter (db/embedded.h).
#include "db/db.h"

namespace db::paths {
const char *fixed_static_db() { return kStaticDb; }
const char *fixed_dynamic_db() { return kDynamicDb; }
const char *ag_marker() { return kAgMarker; }
}  // namespace db::paths

#ifndef RBAC_EMBEDDED_COPY

namespace db::paths {
const char *static_db() { return kStaticDb; }
const char *dynamic_db() { return kDynamicDb; }
const char *lock_file() { return kLockFile; }
bool redirected() { return false; }
bool group_file_read_directly() { return true; }
int open_database(const char *path, sqlite3 **conn) {
  return sqlite3_open_v2(path, conn, SQLITE_OPEN_READWRITE, nullptr);
}
}  // namespace db::paths

#else

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>
#include <string>

#include "db/embedded.h"

namespace db {
namespace {
// Set before the first connection is opened; read-only afterwards.
std::string g_static = paths::kStaticDb;
std::string g_dynamic = paths::kDynamicDb;
std::string g_lock = paths::kLockFile;

// ---- The statement step limit ----------------------------------------------------------------
// SQLite calls the progress handler every kTickSteps steps of a running statement.  The ticks are
// counted from the start of a statement that runs while no other statement of the guarded
// connections is busy, so a statement and every statement run from its row callbacks (on either
// database) share one budget.  The tool is one thread (diff's sides are processes of their own).
constexpr int kTickSteps = 1000;
constexpr unsigned long long kLimitTicks = embedded::kStatementStepLimit / kTickSteps;
unsigned long long g_ticks = 0;
bool g_limit_reached = false;

// The connections opened under the limit, each unlinked when SQLite closes its connection.
struct Guarded {
  sqlite3 *conn;
  Guarded *next;
};
Guarded *g_guarded = nullptr;

extern "C" int on_progress(void * /*ctx*/) {
  // Once one statement was stopped the answer is lost: any later long statement stops at once.
  if (!g_limit_reached && ++g_ticks <= kLimitTicks) return 0;
  g_limit_reached = true;
  return 1;  // SQLite ends the statement with SQLITE_INTERRUPT
}

bool other_statement_busy(sqlite3_stmt *self) {
  for (Guarded *g = g_guarded; g != nullptr; g = g->next)
    for (sqlite3_stmt *s = sqlite3_next_stmt(g->conn, nullptr); s != nullptr; s = sqlite3_next_stmt(g->conn, s))
      if (s != self && sqlite3_stmt_busy(s)) return true;
  return false;
}

extern "C" int on_statement_start(unsigned type, void * /*ctx*/, void *stmt, void * /*sql*/) {
  if (type == SQLITE_TRACE_STMT && !other_statement_busy(static_cast<sqlite3_stmt *>(stmt))) g_ticks = 0;
  return 0;
}

extern "C" void unguard(void *data) {
  auto *gone = static_cast<Guarded *>(data);
  for (Guarded **at = &g_guarded; *at != nullptr; at = &(*at)->next)
    if (*at == gone) {
      *at = gone->next;
      break;
    }
  delete gone;
}

extern "C" void guard_function(sqlite3_context *ctx, int /*argc*/, sqlite3_value ** /*argv*/) {
  sqlite3_result_null(ctx);
}

// Puts `conn` under the limit.  The registration rides on a function whose destructor SQLite
// calls when the connection closes (or at once, should the registration fail).
int guard(sqlite3 *conn) {
  auto *g = new (std::nothrow) Guarded{conn, g_guarded};
  if (g == nullptr) return SQLITE_NOMEM;
  g_guarded = g;
  int rc = sqlite3_create_function_v2(conn, "rbac_tool_guard", 0, SQLITE_UTF8 | SQLITE_DIRECTONLY, g,
                                      guard_function, nullptr, nullptr, unguard);
  if (rc != SQLITE_OK) return rc;
  sqlite3_progress_handler(conn, kTickSteps, on_progress, nullptr);
  return sqlite3_trace_v2(conn, SQLITE_TRACE_STMT, on_statement_start, nullptr);
}

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '/' || c == '.' ||
         c == '_' || c == '~' || c == '-';
}

// The SQLite URI that opens `path` as immutable: "file:" and the path with every byte outside
// [A-Za-z0-9/._~-] percent-encoded (so '?', '#' and '%' stay part of the name), then
// "?immutable=1".  An absolute path gets the empty authority ("file:///..."), so that a name
// beginning with "//" is never read as a host.  Null without memory; allocated through SQLite, so
// that nothing here can throw.
SqlText immutable_uri(const char *path) {
  static const char kHex[] = "0123456789ABCDEF";
  sqlite3_str *uri = sqlite3_str_new(nullptr);
  sqlite3_str_appendall(uri, path[0] == '/' ? "file://" : "file:");
  for (const char *p = path; *p != '\0'; ++p) {
    auto c = static_cast<unsigned char>(*p);
    if (unreserved(c)) {
      sqlite3_str_appendchar(uri, 1, static_cast<char>(c));
    } else {
      char escaped[3] = {'%', kHex[c >> 4], kHex[c & 0xF]};
      sqlite3_str_append(uri, escaped, 3);
    }
  }
  sqlite3_str_appendall(uri, "?immutable=1");
  return SqlText(sqlite3_str_finish(uri));
}
}  // namespace

namespace paths {
const char *static_db() { return g_static.c_str(); }
const char *dynamic_db() { return g_dynamic.c_str(); }
const char *lock_file() { return g_lock.c_str(); }
bool redirected() { return g_static != kStaticDb || g_dynamic != kDynamicDb; }
bool group_file_read_directly() { return false; }
int open_database(const char *path, sqlite3 **conn) { return embedded::open_read_only(path, conn); }
}  // namespace paths

namespace embedded {
void set_databases(const char *static_path, const char *dynamic_path) {
  rbac_key_ensure();
  rbac_db_release(static_cast<rbac_db_t *>(pthread_getspecific(rbac_db_key)));
  if (static_path != nullptr) g_static = static_path;
  if (dynamic_path != nullptr) g_dynamic = dynamic_path;
}

void set_lock_file(const char *path) { g_lock = path != nullptr ? path : paths::kLockFile; }

int regular_file(const char *path, mode_t *type) {
  struct stat st;
  // Looked at first without opening, so that a device is never opened at all...
  if (stat(path, &st) != 0) return errno;
  if (!S_ISREG(st.st_mode)) {
    *type = st.st_mode & S_IFMT;
    return -1;
  }
  // ...then asked of the open file, should the name have been replaced since: opening without
  // blocking, a FIFO cannot hold the check up.
  int fd = open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno;
  int rc = fstat(fd, &st) == 0 ? 0 : errno;
  close(fd);
  if (rc != 0) return rc;
  if (!S_ISREG(st.st_mode)) {
    *type = st.st_mode & S_IFMT;
    return -1;
  }
  return 0;
}

const char *file_type_name(mode_t type) {
  switch (type) {
    case S_IFIFO:
      return "a FIFO";
    case S_IFDIR:
      return "a directory";
    case S_IFCHR:
      return "a character device";
    case S_IFBLK:
      return "a block device";
    case S_IFSOCK:
      return "a socket";
    case S_IFLNK:
      return "a symbolic link";
    case S_IFREG:
      return "a regular file";
    default:
      return "not a regular file";
  }
}

bool statement_limit_reached() { return g_limit_reached; }

int open_read_only(const char *path, sqlite3 **conn) {
  mode_t type = 0;
  if (path == nullptr || regular_file(path, &type) != 0) return SQLITE_CANTOPEN;
  SqlText uri = immutable_uri(path);
  if (!uri) return SQLITE_NOMEM;
  int rc = sqlite3_open_v2(uri.get(), conn, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc != SQLITE_OK) return rc;
  return guard(*conn);
}
}  // namespace embedded
}  // namespace db

#endif

// Read-only access to the permission databases, for the subcommands that show or check the data
// itself.  Values are read as the library's row callbacks receive them: as texts, or null.
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "db/embedded.h"
#include "tool.h"

namespace rbac_tool {

namespace {

// A prepared statement, finalised on every path.
class Statement {
 public:
  Statement(sqlite3 *conn, const std::string &sql) {
    if (sqlite3_prepare_v2(conn, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement &) = delete;
  Statement &operator=(const Statement &) = delete;
  sqlite3_stmt *get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt *stmt_ = nullptr;
};

Cell cell_of(sqlite3_stmt *stmt, int col) {
  if (sqlite3_column_type(stmt, col) == SQLITE_NULL) return std::nullopt;
  const unsigned char *text = sqlite3_column_text(stmt, col);
  if (text == nullptr) return std::string();
  return std::string(reinterpret_cast<const char *>(text));  // ends at a zero byte, as a C string does
}

std::string quoted_identifier(std::string_view name) {
  std::string out = "\"";
  for (char c : name) out += (c == '"') ? std::string("\"\"") : std::string(1, c);
  return out + "\"";
}

}  // namespace

std::optional<std::string> not_a_regular_file(const std::string &path) {
  mode_t type = 0;
  int rc = db::embedded::regular_file(path.c_str(), &type);
  if (rc == 0 || rc == ENOENT) return std::nullopt;
  if (rc > 0) return "cannot read " + quote(path) + ": " + std::strerror(rc);
  return quote(path) + " is " + db::embedded::file_type_name(type) + ", not a regular file";
}

std::optional<std::string> database_file_problem(const std::string &path) {
  mode_t type = 0;
  if (db::embedded::regular_file(path.c_str(), &type) == ENOENT) return "no database file " + quote(path);
  return not_a_regular_file(path);
}

namespace {
bool g_limit_noted = false;
}  // namespace

bool statement_limit_reached() { return g_limit_noted || db::embedded::statement_limit_reached(); }
void note_statement_limit() { g_limit_noted = true; }

std::string statement_limit_message() {
  return "a statement was stopped after " + std::to_string(db::embedded::kStatementStepLimit) +
         " steps (an endless view?): the answer is not complete";
}

bool write_file_atomically(const std::string &path, const std::string &text, std::string *error) {
  std::size_t slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty() || base == "." || base == "..") {
    *error = "cannot write " + quote(path) + ": not a file name";
    return false;
  }
  // A name of its own in the same directory (so the rename stays on one file system), never an
  // existing file or link: O_EXCL|O_NOFOLLOW refuse both, and another name is tried.
  std::string temp;
  int fd = -1;
  for (unsigned attempt = 0; fd < 0 && attempt < 100; ++attempt) {
    temp = (dir == "/" ? "" : dir) + "/." + base + "." + std::to_string(getpid()) + "." +
           std::to_string(attempt) + ".tmp";
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    *error = "cannot write " + quote(path) + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  int err = 0;
  while (done < text.size() && err == 0) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (n < 0 && errno != EINTR)
      err = errno;
  }
  if (err == 0 && fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0) err = errno;
  // rename replaces a symbolic link at `path` itself, never what it points to.
  if (err == 0 && std::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err != 0) {
    unlink(temp.c_str());
    *error = "cannot write " + quote(path) + ": " + std::strerror(err);
    return false;
  }
  // The rename is made durable with the directory; a failure here leaves the file complete.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    fsync(dfd);
    ::close(dfd);
  }
  return true;
}

int TableData::column(std::string_view wanted) const {
  for (std::size_t i = 0; i < columns.size(); ++i)
    if (columns[i].size() == wanted.size() &&
        strncasecmp(columns[i].data(), wanted.data(), wanted.size()) == 0)
      return static_cast<int>(i);
  return -1;
}

std::unique_ptr<DatabaseFile> DatabaseFile::open(const std::string &path, std::string *error) {
  if (std::optional<std::string> problem = not_a_regular_file(path)) {
    *error = *problem;
    return nullptr;
  }
  sqlite3 *conn = nullptr;
  int rc = db::embedded::open_read_only(path.c_str(), &conn);
  if (rc != SQLITE_OK) {
    *error = "cannot open " + path + ": " + (conn ? sqlite3_errmsg(conn) : sqlite3_errstr(rc));
    sqlite3_close(conn);
    return nullptr;
  }
  // Opening does not read the file; the first statement tells whether it is a database at all.
  char *msg = nullptr;
  rc = sqlite3_exec(conn, "SELECT count(*) FROM sqlite_master;", nullptr, nullptr, &msg);
  if (rc != SQLITE_OK) {
    *error = path + ": " + (msg ? msg : sqlite3_errstr(rc));
    sqlite3_free(msg);
    sqlite3_close(conn);
    return nullptr;
  }
  return std::unique_ptr<DatabaseFile>(new DatabaseFile(conn, path));
}

DatabaseFile::~DatabaseFile() { sqlite3_close(conn_); }

bool DatabaseFile::has_table(std::string_view name) const {
  Statement stmt(conn_,
                 "SELECT 1 FROM sqlite_master WHERE type IN ('table', 'view') AND name = ?1 COLLATE NOCASE;");
  if (!stmt) return false;
  sqlite3_bind_text(stmt.get(), 1, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
  return sqlite3_step(stmt.get()) == SQLITE_ROW;
}

bool DatabaseFile::load(std::string_view table, TableData *out, std::string *error) const {
  *out = TableData();
  out->name = std::string(table);
  {
    Statement info(conn_, "PRAGMA table_info(" + quoted_identifier(table) + ");");
    if (!info) {
      *error = sqlite3_errmsg(conn_);
      return false;
    }
    while (sqlite3_step(info.get()) == SQLITE_ROW) {
      out->columns.push_back(cell_of(info.get(), 1).value_or(""));
      out->types.push_back(cell_of(info.get(), 2).value_or(""));
    }
  }
  std::string name = quoted_identifier(table);
  Statement with_rowid(conn_, "SELECT ROWID, * FROM " + name + " ORDER BY ROWID;");
  Statement plain(conn_, with_rowid ? std::string() : "SELECT * FROM " + name + ";");
  sqlite3_stmt *stmt = with_rowid ? with_rowid.get() : plain.get();
  if (stmt == nullptr) {
    *error = sqlite3_errmsg(conn_);
    return false;
  }
  out->has_rowid = static_cast<bool>(with_rowid);
  int skip = out->has_rowid ? 1 : 0;
  int rc;
  int64_t position = 0;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    Row row;
    row.rowid = out->has_rowid ? sqlite3_column_int64(stmt, 0) : ++position;
    int n = sqlite3_column_count(stmt);
    for (int c = skip; c < n; ++c) row.cells.push_back(cell_of(stmt, c));
    row.cells.resize(out->columns.size());
    out->rows.push_back(std::move(row));
  }
  if (rc != SQLITE_DONE) {
    *error = rc == SQLITE_INTERRUPT && statement_limit_reached() ? statement_limit_message() : sqlite3_errmsg(conn_);
    return false;
  }
  return true;
}

bool DatabaseFile::plan(const std::string &sql, std::vector<std::string> *details) const {
  details->clear();
  Statement stmt(conn_, "EXPLAIN QUERY PLAN " + sql);
  if (!stmt) return false;
  int rc;
  while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW)
    details->push_back(cell_of(stmt.get(), sqlite3_column_count(stmt.get()) - 1).value_or(""));
  return rc == SQLITE_DONE;
}

int DatabaseFile::query(const std::string &sql, std::vector<std::vector<Cell>> *rows,
                        std::string *error) const {
  rows->clear();
  sqlite3_stmt *raw = nullptr;
  int rc = sqlite3_prepare_v2(conn_, sql.c_str(), -1, &raw, nullptr);
  std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt *)> stmt(raw, sqlite3_finalize);
  if (rc == SQLITE_OK) {
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
      std::vector<Cell> row;
      int n = sqlite3_column_count(raw);
      for (int c = 0; c < n; ++c) row.push_back(cell_of(raw, c));
      rows->push_back(std::move(row));
    }
    if (rc == SQLITE_DONE) return SQLITE_OK;
  }
  *error = rc == SQLITE_INTERRUPT && statement_limit_reached() ? statement_limit_message() : sqlite3_errmsg(conn_);
  return rc;
}

}  // namespace rbac_tool

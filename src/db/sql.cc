// The one place that builds and runs statements: every text, error message and result table is
// owned from the moment SQLite hands it over.
#include <cstring>

#include "db/db.h"

namespace db {

void Table::reset() {
  if (rows_ != nullptr) sqlite3_free_table(rows_);
  rows_ = nullptr;
  nrow_ = ncol_ = 0;
}

char **Table::release() {
  char **r = rows_;
  rows_ = nullptr;
  nrow_ = ncol_ = 0;
  return r;
}

namespace {

// Under the trace a statement may also read `rows`, columns that name the rows it reads (their
// ROWIDs), placed after its own columns.  The text with them is used only when it prepares: a
// table without ROWIDs keeps the statement as it is, so the trace never changes an answer.
SqlText with_rows(sqlite3 *conn, const char *sql, const char *rows) {
  if (rows == nullptr || !trace::on()) return nullptr;
  const char *from = std::strstr(sql, " FROM ");
  const char *lower = std::strstr(sql, " from ");
  if (from == nullptr || (lower != nullptr && lower < from)) from = lower;
  if (from == nullptr) return nullptr;
  SqlText traced(sqlite3_mprintf("%.*s,%s%s", static_cast<int>(from - sql), sql, rows, from));
  if (!traced) return nullptr;
  sqlite3_stmt *probe = nullptr;
  int rc = sqlite3_prepare_v2(conn, traced.get(), -1, &probe, nullptr);
  sqlite3_finalize(probe);
  return rc == SQLITE_OK ? std::move(traced) : nullptr;
}

void trace_failure(sqlite3 *conn, int rc, const char *msg) {
  if (rc != SQLITE_OK) trace::statement_failed(rc, msg != nullptr ? msg : sqlite3_errmsg(conn));
}

int vexec(sqlite3 *conn, const char *rows, RowCallback cb, void *ctx, SqlText *err, const char *fmt,
          va_list ap) {
  SqlText sql(sqlite3_vmprintf(fmt, ap));
  if (!sql) return SQLITE_NOMEM;
  SqlText traced = with_rows(conn, sql.get(), rows);
  char *msg = nullptr;
  int rc = sqlite3_exec(conn, traced ? traced.get() : sql.get(), cb, ctx, &msg);
  SqlText owned(msg);
  trace_failure(conn, rc, msg);
  if (err != nullptr) *err = std::move(owned);
  return rc;
}

int vget_table(sqlite3 *conn, const char *rows, Table &out, SqlText *err, const char *fmt, va_list ap) {
  out.reset();
  SqlText sql(sqlite3_vmprintf(fmt, ap));
  if (!sql) return SQLITE_NOMEM;
  SqlText traced = with_rows(conn, sql.get(), rows);
  char *msg = nullptr;
  int rc = Table::fill(conn, traced ? traced.get() : sql.get(), out, &msg);
  SqlText owned(msg);
  trace_failure(conn, rc, msg);
  if (err != nullptr) *err = std::move(owned);
  if (rc != SQLITE_OK) out.reset();
  return rc;
}

}  // namespace

int Table::fill(sqlite3 *conn, const char *sql, Table &out, char **msg) {
  return sqlite3_get_table(conn, sql, &out.rows_, &out.nrow_, &out.ncol_, msg);
}

int exec(sqlite3 *conn, RowCallback cb, void *ctx, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vexec(conn, nullptr, cb, ctx, nullptr, fmt, ap);
  va_end(ap);
  return rc;
}

int exec_err(sqlite3 *conn, RowCallback cb, void *ctx, SqlText *err, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vexec(conn, nullptr, cb, ctx, err, fmt, ap);
  va_end(ap);
  return rc;
}

int exec_rows(sqlite3 *conn, const char *rows, RowCallback cb, void *ctx, SqlText *err, const char *fmt,
              ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vexec(conn, rows, cb, ctx, err, fmt, ap);
  va_end(ap);
  return rc;
}

int get_table(sqlite3 *conn, Table &out, SqlText *err, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vget_table(conn, nullptr, out, err, fmt, ap);
  va_end(ap);
  return rc;
}

int get_table_rows(sqlite3 *conn, const char *rows, Table &out, SqlText *err, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vget_table(conn, rows, out, err, fmt, ap);
  va_end(ap);
  return rc;
}

SqlText format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  SqlText text(sqlite3_vmprintf(fmt, ap));
  va_end(ap);
  return text;
}

bool missing_column(const SqlText &err) { return err && std::strncmp(err.get(), "no such column", 14) == 0; }

}  // namespace db

// The one place that builds and runs statements: every text, error message and result table is
// owned from the moment SQLite hands it over.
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
int vexec(sqlite3 *conn, RowCallback cb, void *ctx, SqlText *err, const char *fmt, va_list ap) {
  SqlText sql(sqlite3_vmprintf(fmt, ap));
  if (!sql) return SQLITE_NOMEM;
  char *msg = nullptr;
  int rc = sqlite3_exec(conn, sql.get(), cb, ctx, &msg);
  SqlText owned(msg);
  if (err != nullptr) *err = std::move(owned);
  return rc;
}
}  // namespace

int exec(sqlite3 *conn, RowCallback cb, void *ctx, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vexec(conn, cb, ctx, nullptr, fmt, ap);
  va_end(ap);
  return rc;
}

int exec_err(sqlite3 *conn, RowCallback cb, void *ctx, SqlText *err, const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  int rc = vexec(conn, cb, ctx, err, fmt, ap);
  va_end(ap);
  return rc;
}

int get_table(sqlite3 *conn, Table &out, SqlText *err, const char *fmt, ...) {
  out.reset();
  va_list ap;
  va_start(ap, fmt);
  SqlText sql(sqlite3_vmprintf(fmt, ap));
  va_end(ap);
  if (!sql) return SQLITE_NOMEM;
  char *msg = nullptr;
  int rc = sqlite3_get_table(conn, sql.get(), &out.rows_, &out.nrow_, &out.ncol_, &msg);
  SqlText owned(msg);
  if (err != nullptr) *err = std::move(owned);
  if (rc != SQLITE_OK) out.reset();
  return rc;
}

SqlText format(const char *fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  SqlText text(sqlite3_vmprintf(fmt, ap));
  va_end(ap);
  return text;
}

}  // namespace db

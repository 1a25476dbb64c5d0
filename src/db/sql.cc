// The one place that prepares and runs statements.  Each statement of the library is prepared
// once per connection of a thread and kept in the thread's record; every use binds its values,
// steps, and resets it.  Every text, error message and result table is owned from the moment it
// exists.
#include <cstdint>
#include <cstring>
#include <optional>

#include "db/memo.h"
#include "db/record.h"

namespace db {

namespace {

// A NULL read back from a database and placed into a later statement reads as the empty text.
constexpr const char *kNullText = "";
// Up to this many columns, exec's value and name arrays live on the stack.
constexpr int kStackColumns = 32;

SqlText copy_message(const char *message) {
  return SqlText(message != nullptr ? sqlite3_mprintf("%s", message) : nullptr);
}

bool same_name(const char *slot_name, const char *name) {
  return name == nullptr ? slot_name[0] == '\0' : std::strcmp(slot_name, name) == 0;
}

// Up to this many bytes, a statement's text with its name in place is made on the stack.
constexpr std::size_t kStackStatement = 1024;

// Prepares the text with its name in place.  `persistent` tells SQLite the statement is kept.
// A text whose one '%' is its "%s" gets the name put in by hand (what sqlite3_mprintf would
// make of it, without two more functions for a fresh process to look up); any other text goes
// through sqlite3_mprintf.
int prepare(sqlite3 *conn, const Query &query, bool persistent, sqlite3_stmt **stmt) {
  unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
  if (query.name == nullptr) return sqlite3_prepare_v3(conn, query.text, -1, flags, stmt, nullptr);
  const char *text = query.text;
  const char *mark = nullptr;
  bool plain = true;
  for (const char *p = text; *p != '\0' && plain; ++p) {
    if (*p != '%') continue;
    plain = mark == nullptr && p[1] == 's';
    mark = p;
  }
  if (plain && mark != nullptr) {
    std::size_t head = static_cast<std::size_t>(mark - text);
    std::size_t name_len = std::strlen(query.name);
    std::size_t tail = std::strlen(mark + 2);  // after "%s"
    if (head + name_len + tail < kStackStatement) {
      char sql[kStackStatement];
      std::memcpy(sql, text, head);
      std::memcpy(sql + head, query.name, name_len);
      std::memcpy(sql + head + name_len, mark + 2, tail + 1);
      return sqlite3_prepare_v3(conn, sql, -1, flags, stmt, nullptr);
    }
  }
  SqlText sql(sqlite3_mprintf(text, query.name));
  if (!sql) return SQLITE_NOMEM;
  return sqlite3_prepare_v3(conn, sql.get(), -1, flags, stmt, nullptr);
}

// Among the slots in use, the one used least recently.
bool replaces_better(const CachedStatement &slot, const CachedStatement *victim) {
  return victim == nullptr || slot.last_use < victim->last_use;
}

// The cached copy of the statement, prepared into a slot on first use.  Null with *rc SQLITE_OK
// when it cannot be cached (a long name, or every copy in use): the caller prepares its own.
CachedStatement *acquire(sqlite3 *conn, StatementCache &cache, const Query &query, int *rc) {
  *rc = SQLITE_OK;
  CachedStatement *victim = nullptr;
  for (int i = 0; i < cache.used; ++i) {
    CachedStatement &slot = cache.slots[i];
    if (slot.text == query.text && same_name(slot.name, query.name)) {
      if (slot.in_use) return nullptr;
      slot.last_use = ++cache.clock;
      return &slot;
    }
    if (!slot.in_use && replaces_better(slot, victim)) victim = &slot;
  }
  // A free slot first, then the one used least recently.
  bool fresh = cache.used < kCachedStatements;
  if (fresh) victim = &cache.slots[cache.used];
  if (victim == nullptr) return nullptr;
  if (query.name != nullptr && std::strlen(query.name) > kCachedNameMax) return nullptr;
  sqlite3_stmt *stmt = nullptr;
  *rc = prepare(conn, query, true, &stmt);
  if (*rc != SQLITE_OK) {
    sqlite3_finalize(stmt);
    return nullptr;
  }
  if (fresh)
    ++cache.used;
  else
    sqlite3_finalize(victim->stmt);
  victim->in_use = false;
  victim->text = query.text;
  const char *name = query.name != nullptr ? query.name : "";
  std::memcpy(victim->name, name, std::strlen(name) + 1);  // fits: checked above
  victim->stmt = stmt;
  victim->last_use = ++cache.clock;
  return victim;
}

}  // namespace

int Value::bind(sqlite3_stmt *stmt, int index) const {
  if (is_number_) return sqlite3_bind_int64(stmt, index, number_);
  if (text_ == nullptr) return sqlite3_bind_text(stmt, index, kNullText, -1, SQLITE_STATIC);
  if (blob_) return sqlite3_bind_blob(stmt, index, text_, size_ < 0 ? 0 : size_, SQLITE_STATIC);
  return sqlite3_bind_text(stmt, index, text_, size_, SQLITE_STATIC);
}

void finalize_statements(StatementCache &cache) {
  for (int i = 0; i < cache.used; ++i) sqlite3_finalize(cache.slots[i].stmt);
  cache.used = 0;
}

Statement::Statement(sqlite3 *conn, const Query &query, Values values) : conn_(conn) {
  if (conn == nullptr) {
    rc_ = SQLITE_MISUSE;
    return;
  }
  if (StatementCache *cache = query.keep ? statement_cache(conn) : nullptr; cache != nullptr) {
    slot_ = acquire(conn, *cache, query, &rc_);
    if (slot_ != nullptr) {
      slot_->in_use = true;
      stmt_ = slot_->stmt;
    }
  }
  if (slot_ == nullptr && rc_ == SQLITE_OK) rc_ = prepare(conn, query, false, &stmt_);
  if (rc_ != SQLITE_OK) {
    message_ = copy_message(sqlite3_errmsg(conn));
    return;
  }
  int index = 1;
  for (const Value &v : values) {
    rc_ = v.bind(stmt_, index++);
    if (rc_ != SQLITE_OK) {
      message_ = copy_message(sqlite3_errmsg(conn));
      return;
    }
  }
}

Statement::~Statement() {
  if (stmt_ == nullptr) return;
  if (slot_ == nullptr) {
    sqlite3_finalize(stmt_);
    return;
  }
  reset();
  sqlite3_clear_bindings(stmt_);  // the bound texts are the caller's and end with this use
  slot_->in_use = false;
}

int Statement::step() {
  if (rc_ != SQLITE_OK) return rc_;
  int rc = sqlite3_step(stmt_);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) message_ = copy_message(sqlite3_errmsg(conn_));
  return rc;
}

int Statement::columns() const { return stmt_ != nullptr ? sqlite3_column_count(stmt_) : 0; }

const char *Statement::text(int col, int *rc) const {
  auto *value = reinterpret_cast<const char *>(sqlite3_column_text(stmt_, col));
  if (value == nullptr && sqlite3_column_type(stmt_, col) != SQLITE_NULL) *rc = SQLITE_NOMEM;
  return value;
}

Value Statement::value(int col, int *rc) const {
  bool blob = sqlite3_column_type(stmt_, col) == SQLITE_BLOB;
  // The bytes first, then their count, as SQLite asks: the count is of the form just made.
  const char *data = blob ? static_cast<const char *>(sqlite3_column_blob(stmt_, col)) : text(col, rc);
  int size = sqlite3_column_bytes(stmt_, col);
  if (blob && data == nullptr) {
    if (size > 0) *rc = SQLITE_NOMEM;
    data = kNullText;  // an empty blob is still a blob, not a NULL
  }
  return Value::read_back(data, size, blob);
}

const char *Statement::name(int col) const { return sqlite3_column_name(stmt_, col); }

long long Statement::number(int col) const { return sqlite3_column_int64(stmt_, col); }

void Statement::reset() {
  if (stmt_ != nullptr) sqlite3_reset(stmt_);
}

SqlText Statement::error() const { return copy_message(message_.get()); }

// ---- Result tables ----------------------------------------------------------------------------

void Table::reset() {
  if (rows_ != nullptr) sqlite3_free_table(rows_);
  sqlite3_free(extents_);
  rows_ = nullptr;
  extents_ = nullptr;
  nrow_ = ncol_ = entries_ = capacity_ = 0;
}

char **Table::release() {
  char **r = rows_;
  sqlite3_free(extents_);
  rows_ = nullptr;
  extents_ = nullptr;
  nrow_ = ncol_ = entries_ = capacity_ = 0;
  return r;
}

Value Table::value(int r, int c) const {
  const char *cell = at(r, c);
  if (cell == nullptr || extents_ == nullptr) return Value(cell);
  const Extent &e = extents_[(r + 1) * ncol_ + c];
  return Value::read_back(cell, e.size, e.blob);
}

// Appends a copy of `text` (null stays null), growing the array as sqlite3_get_table does.
bool Table::append(const char *text, int size, bool blob) {
  if (entries_ == capacity_) {
    int want = capacity_ < 16 ? 16 : capacity_ * 2;
    auto *extents =
        static_cast<Extent *>(sqlite3_realloc64(extents_, sizeof(Extent) * static_cast<uint64_t>(want)));
    if (extents == nullptr) return false;
    extents_ = extents;
    char **raw = rows_ != nullptr ? rows_ - 1 : nullptr;
    auto *grown =
        static_cast<char **>(sqlite3_realloc64(raw, sizeof(char *) * (static_cast<uint64_t>(want) + 1)));
    if (grown == nullptr) return false;
    grown[0] = reinterpret_cast<char *>(static_cast<intptr_t>(entries_ + 1));
    rows_ = grown + 1;
    capacity_ = want;
  }
  char *copy = nullptr;
  if (text != nullptr) {
    std::size_t bytes = size >= 0 ? static_cast<std::size_t>(size) : std::strlen(text);
    copy = static_cast<char *>(sqlite3_malloc64(bytes + 1));
    if (copy == nullptr) return false;
    std::memcpy(copy, text, bytes);
    copy[bytes] = '\0';
    size = static_cast<int>(bytes);
  }
  extents_[entries_] = Extent{size, blob};
  rows_[entries_++] = copy;
  rows_[-1] = reinterpret_cast<char *>(static_cast<intptr_t>(entries_ + 1));  // what sqlite3_free_table reads
  return true;
}

// An array with no entry yet, so that a table without columns is still a table.
int Table::begin() {
  reset();
  auto *raw = static_cast<char **>(sqlite3_malloc64(sizeof(char *) * 17));
  if (raw == nullptr) return SQLITE_NOMEM;
  raw[0] = reinterpret_cast<char *>(static_cast<intptr_t>(1));
  rows_ = raw + 1;
  extents_ = static_cast<Extent *>(sqlite3_malloc64(sizeof(Extent) * 16));
  if (extents_ == nullptr) {
    reset();
    return SQLITE_NOMEM;
  }
  capacity_ = 16;
  return SQLITE_OK;
}

int Table::start(const Statement &stmt, int ncols) {
  if (begin() != SQLITE_OK) return SQLITE_NOMEM;
  for (int c = 0; c < ncols; ++c) {
    if (!append(stmt.name(c))) {
      reset();
      return SQLITE_NOMEM;
    }
  }
  ncol_ = ncols;
  return SQLITE_OK;
}

int Table::start_names(const char *const *names, int ncols) {
  if (begin() != SQLITE_OK) return SQLITE_NOMEM;
  for (int c = 0; c < ncols; ++c) {
    if (!append(names[c])) {
      reset();
      return SQLITE_NOMEM;
    }
  }
  ncol_ = ncols;
  return SQLITE_OK;
}

int Table::add_cells(const char *const *cells, const int *sizes, const unsigned char *blobs) {
  for (int c = 0; c < ncol_; ++c) {
    if (!append(cells[c], sizes[c], blobs[c] != 0)) {
      reset();
      return SQLITE_NOMEM;
    }
  }
  ++nrow_;
  return SQLITE_OK;
}

int Table::single_row(const Statement &stmt, int ncols) {
  reset();
  int rc = SQLITE_OK;
  std::size_t bytes = 0;
  for (int c = 0; c < ncols; ++c) {
    const char *value = stmt.text(c, &rc);
    bytes += std::strlen(stmt.name(c)) + 1 + (value != nullptr ? std::strlen(value) + 1 : 0);
  }
  if (rc != SQLITE_OK) return rc;
  std::size_t slots = 1 + 2 * static_cast<std::size_t>(ncols);
  auto *raw = static_cast<char **>(sqlite3_malloc64(slots * sizeof(char *) + bytes));
  if (raw == nullptr) return SQLITE_NOMEM;
  raw[0] = reinterpret_cast<char *>(static_cast<intptr_t>(1));
  char *text = reinterpret_cast<char *>(raw + slots);
  auto place = [&text](const char *from) -> char * {
    if (from == nullptr) return nullptr;
    std::size_t n = std::strlen(from) + 1;
    char *to = static_cast<char *>(std::memcpy(text, from, n));
    text += n;
    return to;
  };
  for (int c = 0; c < ncols; ++c) raw[1 + c] = place(stmt.name(c));
  for (int c = 0; c < ncols; ++c) raw[1 + ncols + c] = place(stmt.text(c, &rc));
  rows_ = raw + 1;
  nrow_ = 1;
  ncol_ = ncols;
  entries_ = capacity_ = 2 * ncols;  // full: nothing is appended to it
  return SQLITE_OK;
}

int Table::add_row(const Statement &stmt) {
  int rc = SQLITE_OK;
  for (int c = 0; c < ncol_; ++c) {
    // Each cell whole, with its size and kind, so that Table::value binds what was stored.
    // The kind is read before the text is made: a conversion leaves the type undefined.
    bool blob = stmt.is_blob(c);
    const char *value = stmt.text(c, &rc);
    int size = stmt.bytes(c);
    if (rc != SQLITE_OK || !append(value, value != nullptr ? size : -1, blob)) {
      reset();
      return SQLITE_NOMEM;
    }
  }
  ++nrow_;
  return SQLITE_OK;
}

// ---- The two forms --------------------------------------------------------------------------

namespace {

// The rows of a prepared statement through `cb`, as sqlite3_exec delivers them.  The columns
// are read after the first step, which prepares the statement again after a schema change.
// A use of the memo that is recording sees the names and every row as they are read.
int run(Statement &stmt, RowCallback cb, void *ctx, memo::Use &memo) {
  int rc = stmt.step();
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) return rc;
  int ncol = stmt.columns();
  memo.names(stmt);
  char *stack[2 * kStackColumns + 1];
  char **names = stack;
  SqlText heap;
  if (ncol > kStackColumns) {
    heap.reset(static_cast<char *>(sqlite3_malloc64(sizeof(char *) * (2 * static_cast<uint64_t>(ncol) + 1))));
    if (!heap) return SQLITE_NOMEM;
    names = reinterpret_cast<char **>(heap.get());
  }
  char **values = names + ncol;
  for (int c = 0; c < ncol; ++c) names[c] = const_cast<char *>(stmt.name(c));
  if (rc == SQLITE_DONE)
    return cb != nullptr && cb(ctx, ncol, nullptr, names) != 0 ? SQLITE_ABORT : SQLITE_OK;
  for (; rc == SQLITE_ROW; rc = stmt.step()) {
    memo.row(stmt);
    if (cb == nullptr) continue;
    int text_rc = SQLITE_OK;
    for (int c = 0; c < ncol; ++c) values[c] = const_cast<char *>(stmt.text(c, &text_rc));
    values[ncol] = nullptr;
    if (text_rc != SQLITE_OK) return text_rc;
    if (cb(ctx, ncol, values, names) != 0) return SQLITE_ABORT;
  }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Reports a failed statement to the trace, with the message the caller gets.
void trace_failure(int rc, const Statement &stmt) {
  if (rc == SQLITE_OK || !trace::on()) return;
  SqlText message =
      rc == SQLITE_ABORT || rc == SQLITE_NOMEM ? copy_message(sqlite3_errstr(rc)) : stmt.error();
  trace::statement_failed(rc, message ? message.get() : sqlite3_errstr(rc));
}

// Under the trace a statement may also read `rows`, columns that name the rows it reads (their
// ROWIDs), placed after its own columns: its text with them, or null when it has no FROM (or no
// memory).  The text is used only when it prepares, so a table without ROWIDs keeps the statement
// as it is and the trace never changes an answer.  Allocates through SQLite only: nothing here may
// throw.
SqlText with_rows(const char *text, const char *rows) {
  const char *from = std::strstr(text, " FROM ");
  const char *lower = std::strstr(text, " from ");
  if (from == nullptr || (lower != nullptr && lower < from)) from = lower;
  if (from == nullptr) return nullptr;
  return SqlText(sqlite3_mprintf("%.*s,%s%s", static_cast<int>(from - text), text, rows, from));
}

void set_error(SqlText *err, int rc, const Statement &stmt) {
  if (err == nullptr) return;
  if (rc == SQLITE_OK)
    err->reset();
  else if (rc == SQLITE_ABORT || rc == SQLITE_NOMEM)
    *err = copy_message(sqlite3_errstr(rc));
  else
    *err = stmt.error();
}

// The error message of a result given from the memo: none, or the one of a callback's abort.
void set_memo_error(SqlText *err, int rc) {
  if (err == nullptr) return;
  if (rc == SQLITE_OK)
    err->reset();
  else
    *err = copy_message(sqlite3_errstr(rc));
}

// Runs the statement through `cb`, or replays its result from the memo.
int exec_memo(memo::Use &memo, Statement &stmt, RowCallback cb, void *ctx, SqlText *err) {
  int rc = run(stmt, cb, ctx, memo);
  set_error(err, rc, stmt);
  trace_failure(rc, stmt);
  if (rc == SQLITE_OK) memo.store();
  return rc;
}

}  // namespace

int exec(sqlite3 *conn, RowCallback cb, void *ctx, SqlText *err, const Query &query, Values values) {
  memo::Use memo(conn, query, values);
  if (memo.found() != nullptr) {
    int rc = memo.replay(cb, ctx);
    set_memo_error(err, rc);
    return rc;
  }
  Statement stmt(conn, query, values);
  return exec_memo(memo, stmt, cb, ctx, err);
}

int finish(Statement &stmt) {
  for (;;) {
    int rc = stmt.step();
    if (rc == SQLITE_DONE) return SQLITE_OK;
    if (rc != SQLITE_ROW) return rc;
  }
}

namespace {

int fill(Table &out, SqlText *err, Statement &stmt, memo::Use &memo) {
  out.reset();
  int step = stmt.step();
  int rc = step == SQLITE_ROW || step == SQLITE_DONE ? out.start(stmt, stmt.columns()) : step;
  if (rc == SQLITE_OK) memo.names(stmt);
  for (; rc == SQLITE_OK && step == SQLITE_ROW; step = stmt.step()) {
    rc = out.add_row(stmt);
    // From the table: reading the row again could change the kind its cells report.
    if (rc == SQLITE_OK) memo.row(out);
  }
  if (rc == SQLITE_OK && step != SQLITE_DONE) rc = step;
  if (rc != SQLITE_OK) out.reset();
  set_error(err, rc, stmt);
  trace_failure(rc, stmt);
  if (rc == SQLITE_OK) memo.store();
  return rc;
}

// A result table from the memo.
int fill_memo(Table &out, SqlText *err, const memo::Use &memo) {
  int rc = memo.replay(out);
  if (rc != SQLITE_OK) out.reset();
  set_memo_error(err, rc);
  return rc;
}

}  // namespace

int get_table(sqlite3 *conn, Table &out, SqlText *err, const Query &query, Values values) {
  memo::Use memo(conn, query, values);
  if (memo.found() != nullptr) return fill_memo(out, err, memo);
  Statement stmt(conn, query, values);
  return fill(out, err, stmt, memo);
}

void open_rows(std::optional<Statement> &stmt, SqlText &text, sqlite3 *conn, const Query &query,
               const char *rows, Values values) {
  if (rows != nullptr && trace::on()) {
    text = with_rows(query.text, rows);
    if (text) {
      stmt.emplace(conn, Query{text.get(), query.name, false}, values);
      if (stmt->status() == SQLITE_OK) return;
    }
  }
  stmt.emplace(conn, query, values);
}

int exec_rows(sqlite3 *conn, const char *rows, RowCallback cb, void *ctx, SqlText *err, const Query &query,
              Values values) {
  // The memo is off under the trace, where the statement reads `rows` too.
  memo::Use memo(conn, query, values);
  if (memo.found() != nullptr) {
    int rc = memo.replay(cb, ctx);
    set_memo_error(err, rc);
    return rc;
  }
  std::optional<Statement> stmt;
  SqlText text;
  open_rows(stmt, text, conn, query, rows, values);
  return exec_memo(memo, *stmt, cb, ctx, err);
}

int get_table_rows(sqlite3 *conn, const char *rows, Table &out, SqlText *err, const Query &query,
                   Values values) {
  memo::Use memo(conn, query, values);
  if (memo.found() != nullptr) return fill_memo(out, err, memo);
  std::optional<Statement> stmt;
  SqlText text;
  open_rows(stmt, text, conn, query, rows, values);
  return fill(out, err, *stmt, memo);
}

bool missing_column(const SqlText &err) { return err && std::strncmp(err.get(), "no such column", 14) == 0; }

}  // namespace db

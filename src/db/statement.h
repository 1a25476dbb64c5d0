// The one statement helper: owners of SQLite's texts, bound values, statements kept on the
// thread's connections, result tables, and the exec / get_table forms every statement runs
// through.  Part of db/db.h.
#ifndef RBAC_DB_STATEMENT_H
#define RBAC_DB_STATEMENT_H

#include <sqlite3.h>

#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <optional>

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
  // The value as the memo keys it, through put(data, len): its kind, then its size and bytes, so
  // that two values make the same key exactly when they bind alike.
  template <class Put>
  void key(Put put) const {
    if (is_number_) {
      put("n", 1);
      put(&number_, sizeof number_);
      return;
    }
    if (text_ == nullptr) {  // bound as the empty text
      put("t\0\0\0\0", 1 + sizeof(int));
      return;
    }
    int size = size_ >= 0 ? size_ : static_cast<int>(__builtin_strlen(text_));
    put(blob_ ? "b" : "t", 1);
    put(&size, sizeof size);
    put(text_, static_cast<unsigned>(size));
  }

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
  // The size in bytes of cell (r, c) (-1 for NULL) and whether it was a blob, for a table made
  // by start() and add_row().
  int size(int r, int c) const { return extents_[(r + 1) * ncol_ + c].size; }
  bool blob(int r, int c) const { return extents_[(r + 1) * ncol_ + c].blob; }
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
  // As start() and add_row(), from copies kept elsewhere (the memo): `names` are the header's
  // texts; a row's cells with their sizes (-1 for NULL) and kinds.  SQLITE_OK or SQLITE_NOMEM
  // (the table is then empty).
  int start_names(const char *const *names, int ncols);
  int add_cells(const char *const *cells, const int *sizes, const unsigned char *blobs);

 private:
  int begin();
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


}  // namespace db

#endif  // RBAC_DB_STATEMENT_H

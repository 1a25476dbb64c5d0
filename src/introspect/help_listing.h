// The help walk's listings: for one walk (a built-in role's column, the remote-domain walk, or a
// user-defined role's `udrole` column) and one functional area, every answer the walk can give,
// gathered in one pass of the walk's own row statement, so that a call is a lookup.  Private to
// src/introspect: help.cc is its one user, and it keeps the walk's rules (help.cc judges each row
// and hands the builder the rows it accepts).
//
// Exactness.  A listing is used only when, at the moment of the call, the static database's path
// names, unchanged, the file the listing was built from and the file the calling thread's static
// connection opened, by the statement memo's rules (db::memo::usable_file: device, inode, size,
// nanosecond times, one look per database and call, never a file in WAL mode); for a user-defined
// walk the same holds for the dynamic database.  A listing is built only from files last changed
// at least the memo's settle time before (db::memo::set_settle_ns), and kept only when the files are, after the pass, as they were
// before it.  Otherwise the call runs the walk against the databases, as without listings.
//
// What it holds: the texts of every row the walk would accept, the position a call that hands it
// back leaves, and the runs of ROWIDs the walk can pass through (a gap, or a built-in row without a
// `mof` row, ends a run).  Never a platform answer: the role lookup, the locks, the trace and the
// elevation happen around the lookup on every call, as around the walk.
//
// Memory: the listings of the whole process hold at most kBudgetBytes, what the statement memo
// leaves of the 2 MiB the two share (1.75 MiB; counted as the bytes their blocks ask for plus a per-allocation overhead), in
// at most kSlots listings; storing one drops the oldest first.  A listing costs 16 bytes per row
// the walk can hand back, plus each distinct text once (a 100,000-row `cli` of the benchmarks'
// kind: about 1.75 MB).  A pass stops as soon as its listing would not fit, and only a small
// marker of its walk and files is kept, so that the calls run the walk as without listings rather
// than building again.  While a pass runs, its growing blocks and lookup tables may take about
// twice what the listing keeps.
//
// Threads: one read-write lock, taken for reading by lookups (readers never wait on each other;
// each takes a reference to the listing and answers outside the lock) and for writing by stores.
// Fork: the child starts with no listings.
#ifndef RBAC_INTROSPECT_HELP_LISTING_H
#define RBAC_INTROSPECT_HELP_LISTING_H

#include <cstddef>
#include <cstdint>

#include "db/db.h"
#include "db/memo.h"

namespace introspect::listing {

inline constexpr std::size_t kBudgetBytes = db::memo::kProcessBudgetBytes - db::memo::kBudgetBytes;
inline constexpr int kSlots = 32;

enum class Walk : std::uint8_t { kBuiltin, kRemote, kUdrole };

// One walk: its kind, the column it reads (the role's `mof` column, the `udrole` column; ignored
// for the remote-domain walk) and the area index.
struct Question {
  Walk walk;
  const char *column;
  unsigned area;
  int columns;  // the cursor table's columns: the first ones of the row statement
};

// What the call does.  kWalk: no listing answers it (run the walk).  kEnd: the walk is over, *pos
// becomes `pos`, the cursor stays.  kCommand: the cursor takes `table` (one single-row result table
// in sqlite3_get_table's layout, released with sqlite3_free_table) and *pos becomes `pos`.
struct Answer {
  enum Kind { kWalk, kEnd, kCommand } kind = kWalk;
  int pos = 0;
  char **table = nullptr;
};

// Gathers one listing while help.cc runs the walk's row statement once from the lowest position.
// Every method reports no memory through failed(); a failed builder keeps nothing.
class Builder {
 public:
  explicit Builder(int ncols);
  ~Builder();
  Builder(const Builder &) = delete;
  Builder &operator=(const Builder &) = delete;

  // The statement's first ncols column names (after its first step).
  void names(const db::Statement &stmt);
  // A row the walk can read at `rowid`: it continues the current run when it follows the last row,
  // else starts a new one.  Rows past INT_MAX are never read by a walk and must not be passed.
  void row(long long rowid);
  // A row at which the walk stops (a built-in row without a `mof` row): it ends the current run.
  void stop();
  // The row just passed to row() is one the walk hands back: its first ncols texts as the cursor
  // receives them.  SQLITE_OK or the texts' SQLITE_NOMEM.  leaves() then gives the position the
  // call that hands it back leaves.
  int accept(const db::Statement &stmt);
  void leaves(int next_pos);
  // Too large to keep: the walk runs instead.
  bool too_large() const;
  bool failed() const { return failed_; }

  // A user-defined walk's `udrole` cell for one class and property, kept for the pass: under the
  // walk's locks, and with the file validated after the pass, the cell statement gives the same
  // result for the same values (compared whole, kind and bytes, as they bind).  lookup() is false
  // when not kept yet; keep() records one.
  struct Cell {
    bool row;           // udrole has a row for the class and property
    bool column;        // the statement had a column
    const char *value;  // the first row's cell (null for NULL); valid until the next keep()
  };
  bool lookup(const db::Value &cls, const db::Value &prop, Cell *out);
  void keep(const db::Value &cls, const db::Value &prop, const Cell &cell);

  // What has been gathered (help_listing.cc's own).
  struct Parts;
  Parts *parts() const { return parts_; }

 private:
  Parts *parts_ = nullptr;
  bool failed_ = false;
};

// Builds one listing: runs the walk's row statement once, passing each row to the builder.
// SQLITE_OK, or a failure (the builder is then dropped).
using BuildFn = int (*)(const Question &q, sqlite3 *static_conn, sqlite3 *dynamic_conn, Builder &b);

// The answer for a call at position `pos` (never INT_MAX) on the calling thread's connections
// (dynamic_conn only for a user-defined walk), from a listing validated now; builds one with
// `build` when none is kept and the files have settled.  kWalk when listings are off (the statement
// memo is off, or this thread is traced), when the files cannot be validated, when a listing cannot
// be made or kept, and when the cursor's table cannot be allocated.
Answer answer_from(const Question &q, sqlite3 *static_conn, sqlite3 *dynamic_conn, int pos, BuildFn build);

// Drops every listing (tests, benchmarks).
void clear();
// The bytes the listings hold now, counted as the bound counts them; the listings kept; the calls
// answered from a kept listing; the listings built since the process started.
std::size_t bytes();
std::size_t listings();
unsigned long long hits();
unsigned long long builds();

}  // namespace introspect::listing

#endif  // RBAC_INTROSPECT_HELP_LISTING_H

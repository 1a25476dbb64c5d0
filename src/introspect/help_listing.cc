// The help walk's listings (see introspect/help_listing.h for what they promise).  Allocates with
// malloc only and never throws: it runs inside the walk's entry points.
#include "introspect/help_listing.h"

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>
#include <utility>

#include "db/memo.h"

namespace introspect::listing {

namespace {

constexpr std::uint32_t kNull = UINT32_MAX;  // a text offset standing for NULL
constexpr int kMaxColumns = 16;
constexpr std::size_t kAllocOverhead = 16;

// A growable block of bytes; a failed growth leaves it as it was and says so.
struct Buf {
  char *data = nullptr;
  std::size_t len = 0, cap = 0;

  bool reserve(std::size_t more) {
    if (len + more <= cap) return true;
    std::size_t want = cap < 256 ? 256 : cap * 2;
    while (want < len + more) want *= 2;
    auto *grown = static_cast<char *>(std::realloc(data, want));
    if (grown == nullptr) return false;
    data = grown;
    cap = want;
    return true;
  }
  bool put(const void *from, std::size_t n) {
    if (!reserve(n)) return false;
    if (n > 0) std::memcpy(data + len, from, n);
    len += n;
    return true;
  }
  // Gives back the room past len.
  void trim() {
    if (len == cap || len == 0) return;
    auto *shrunk = static_cast<char *>(std::realloc(data, len));
    if (shrunk == nullptr) return;
    data = shrunk;
    cap = len;
  }
  void release() {
    std::free(data);
    *this = Buf{};
  }
  std::size_t counted() const { return cap > 0 ? cap + kAllocOverhead : 0; }
};

unsigned long long fnv1a(const void *from, std::size_t len, unsigned long long h = 1469598103934665603ull) {
  const auto *p = static_cast<const unsigned char *>(from);
  for (std::size_t i = 0; i < len; ++i) {
    h ^= p[i];
    h *= 1099511628211ull;
  }
  return h;
}

// Gives each distinct key one id, keeping each key once in a pool of the caller's (its bytes and,
// when asked, a NUL after them).  Open addressing; ids are dense from 0.
struct Interner {
  std::uint32_t *slots = nullptr;  // id + 1; 0 is free
  std::size_t nslots = 0, count = 0;
  Buf offsets;  // per id: where its key begins in the pool (uint32)
  Buf lengths;  // per id: its key's length (uint32)

  std::uint32_t offset(std::uint32_t id) const {
    std::uint32_t o;
    std::memcpy(&o, offsets.data + id * sizeof o, sizeof o);
    return o;
  }
  std::uint32_t length(std::uint32_t id) const {
    std::uint32_t n;
    std::memcpy(&n, lengths.data + id * sizeof n, sizeof n);
    return n;
  }
  bool grow() {
    std::size_t want = nslots == 0 ? 1024 : nslots * 2;
    auto *fresh = static_cast<std::uint32_t *>(std::calloc(want, sizeof(std::uint32_t)));
    if (fresh == nullptr) return false;
    std::free(slots);
    slots = fresh;
    nslots = want;
    return true;
  }
  // Rehashes every id into the slots (after grow()).
  void place_all(const Buf &pool) {
    for (std::uint32_t id = 0; id < count; ++id) {
      std::size_t i = fnv1a(pool.data + offset(id), length(id)) & (nslots - 1);
      while (slots[i] != 0) i = (i + 1) & (nslots - 1);
      slots[i] = id + 1;
    }
  }
  // The id of `key` (len bytes), added to `pool` when new.  False when out of memory (or when the
  // pool outgrows 32-bit offsets).
  bool intern(Buf &pool, const void *key, std::size_t len, bool nul, std::uint32_t *id) {
    if ((count + 1) * 2 > nslots) {
      if (!grow()) return false;
      place_all(pool);
    }
    std::size_t i = fnv1a(key, len) & (nslots - 1);
    for (; slots[i] != 0; i = (i + 1) & (nslots - 1)) {
      std::uint32_t known = slots[i] - 1;
      if (length(known) == len && std::memcmp(pool.data + offset(known), key, len) == 0) {
        *id = known;
        return true;
      }
    }
    if (pool.len + len + 1 >= kNull) return false;
    auto at = static_cast<std::uint32_t>(pool.len);
    auto n = static_cast<std::uint32_t>(len);
    if (!pool.put(key, len) || (nul && !pool.put("", 1)) || !offsets.put(&at, sizeof at) ||
        !lengths.put(&n, sizeof n))
      return false;
    *id = static_cast<std::uint32_t>(count++);
    slots[i] = *id + 1;
    return true;
  }
  void release() {
    std::free(slots);
    slots = nullptr;
    nslots = count = 0;
    offsets.release();
    lengths.release();
  }
};

// One row the walk hands back: where it stands, the position the call leaves, its command's text
// and the rest of its texts (a tuple of column offsets, shared by rows alike).
struct Entry {
  std::int32_t rowid;
  std::int32_t next_pos;
  std::uint32_t command;
  std::uint32_t tuple;
};
// ROWIDs lo..hi are all there (and, for a built-in walk, joined with a `mof` row).
struct Run {
  std::int32_t lo, hi;
};

// The states of the files a listing was built from.
struct State {
  db::FileIdentity static_file, dynamic_file;
};

}  // namespace

struct Builder::Parts {
  int ncols = 0;
  Buf texts;  // NUL-ended texts
  Interner text_ids;
  Buf tuples;  // ncols - 1 offsets per tuple
  Interner tuple_ids;
  Buf entries;
  Buf runs;
  std::uint32_t names[kMaxColumns] = {};
  bool in_run = false;
  long long last = 0;
  // The udrole cells of the pass.
  Buf cell_keys;
  Interner cell_ids;
  Buf cells;  // per cell id: CellRecord
};

namespace {

struct CellRecord {
  bool row, column;
  std::uint32_t value;
};

struct Listing {
  std::atomic<int> refs;
  Listing *inherited_next;
  Walk walk;
  unsigned area;
  char *column;
  State state;
  bool too_large;
  int ncols;
  std::uint32_t names[kMaxColumns];
  Buf texts, tuples, entries, runs;
  std::size_t bytes;
  unsigned long long order;
};

pthread_rwlock_t g_lock = PTHREAD_RWLOCK_INITIALIZER;
Listing *g_slots[kSlots];
std::size_t g_bytes = 0;
unsigned long long g_order = 0;
Listing *g_inherited = nullptr;
std::atomic<unsigned long long> g_hits{0}, g_builds{0};
pthread_once_t g_once = PTHREAD_ONCE_INIT;

void free_listing(Listing *l) {
  std::free(l->column);
  l->texts.release();
  l->tuples.release();
  l->entries.release();
  l->runs.release();
  l->refs.~atomic();
  std::free(l);
}

void release(Listing *l) {
  if (l->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) free_listing(l);
}

// In a fork child: the lock may have been held by a thread that does not exist here.  The child
// starts with a fresh lock and no listings; the inherited ones stay reachable, never used.
extern "C" void forget_listings_in_child() {
  pthread_rwlock_init(&g_lock, nullptr);
  for (Listing *&slot : g_slots) {
    if (slot == nullptr) continue;
    slot->inherited_next = g_inherited;
    g_inherited = slot;
    slot = nullptr;
  }
  g_bytes = 0;
}

extern "C" void help_listing_setup_once() { pthread_atfork(nullptr, nullptr, forget_listings_in_child); }

void ensure_setup() { pthread_once(&g_once, help_listing_setup_once); }

// `conn` is the calling thread's connection to `want` and the memo's rules let its file be used
// from memory now (db::memo::usable_file: the file it opened, unchanged, not written through a
// -wal file): that file's state in *out.  `fresh`: a look of its own, for the look after a pass.
bool current_file(sqlite3 *conn, db::Database want, bool fresh, db::FileIdentity *out) {
  db::Database which = db::Database::kStatic;
  return db::memo::usable_file(conn, fresh, &which, out) && which == want;
}

bool current_state(const Question &q, sqlite3 *static_conn, sqlite3 *dynamic_conn, bool fresh, State *out) {
  if (!current_file(static_conn, db::Database::kStatic, fresh, &out->static_file)) return false;
  return q.walk != Walk::kUdrole || current_file(dynamic_conn, db::Database::kDynamic, fresh, &out->dynamic_file);
}

bool same_state(Walk walk, const State &a, const State &b) {
  return db::same_identity(a.static_file, b.static_file) &&
         (walk != Walk::kUdrole || db::same_identity(a.dynamic_file, b.dynamic_file));
}

bool settled(const db::FileIdentity &file) { return db::memo::settled_file(file); }

bool same_walk(const Listing &l, const Question &q) {
  if (l.walk != q.walk || l.area != q.area || l.ncols != q.columns) return false;
  return q.walk == Walk::kRemote || std::strcmp(l.column, q.column) == 0;
}

// A kept listing of the walk built from the files as they are now, with a reference taken.
Listing *find(const Question &q, const State &now) {
  Listing *found = nullptr;
  pthread_rwlock_rdlock(&g_lock);
  for (Listing *l : g_slots) {
    if (l != nullptr && same_walk(*l, q) && same_state(q.walk, l->state, now)) {
      l->refs.fetch_add(1, std::memory_order_relaxed);
      found = l;
      break;
    }
  }
  pthread_rwlock_unlock(&g_lock);
  return found;
}

// Under the write lock: takes the listing in slot i out.
void drop_slot(int i) {
  g_bytes -= g_slots[i]->bytes;
  release(g_slots[i]);
  g_slots[i] = nullptr;
}

// Keeps `l` (one reference passes to the store): the walk's earlier listing goes, then the oldest
// ones until it fits.
void store(Listing *l) {
  pthread_rwlock_wrlock(&g_lock);
  l->order = ++g_order;
  for (int i = 0; i < kSlots; ++i)
    if (g_slots[i] != nullptr && g_slots[i]->walk == l->walk && g_slots[i]->area == l->area &&
        g_slots[i]->ncols == l->ncols &&
        (l->walk == Walk::kRemote || std::strcmp(g_slots[i]->column, l->column) == 0))
      drop_slot(i);
  for (;;) {
    int free_slot = -1, oldest = -1;
    for (int i = 0; i < kSlots; ++i) {
      if (g_slots[i] == nullptr) {
        if (free_slot < 0) free_slot = i;
      } else if (oldest < 0 || g_slots[i]->order < g_slots[oldest]->order) {
        oldest = i;
      }
    }
    if (free_slot >= 0 && g_bytes + l->bytes <= kBudgetBytes) {
      g_slots[free_slot] = l;
      g_bytes += l->bytes;
      break;
    }
    if (oldest < 0) {  // larger than the whole budget: not kept
      release(l);
      break;
    }
    drop_slot(oldest);
  }
  pthread_rwlock_unlock(&g_lock);
}

// Makes the listing from what the builder gathered (taking its texts, tuples, entries and runs),
// or only its marker when it was too large.  One reference, the caller's.
Listing *make_listing(const Question &q, const State &state, Builder &b) {
  auto *l = static_cast<Listing *>(std::calloc(1, sizeof(Listing)));
  if (l == nullptr) return nullptr;
  new (&l->refs) std::atomic<int>(1);
  l->walk = q.walk;
  l->area = q.area;
  l->ncols = q.columns;
  l->state = state;
  l->column = strdup(q.walk == Walk::kRemote || q.column == nullptr ? "" : q.column);
  if (l->column == nullptr) {
    free_listing(l);
    return nullptr;
  }
  l->too_large = b.too_large();
  if (!l->too_large) {
    Builder::Parts &p = *b.parts();
    std::memcpy(l->names, p.names, sizeof l->names);
    for (auto [from, to] : {std::pair{&p.texts, &l->texts}, std::pair{&p.tuples, &l->tuples},
                            std::pair{&p.entries, &l->entries}, std::pair{&p.runs, &l->runs}}) {
      *to = *from;
      *from = Buf{};
      to->trim();
    }
  }
  auto count = [](const Listing &k) {
    return sizeof(Listing) + kAllocOverhead + std::strlen(k.column) + 1 + kAllocOverhead + k.texts.counted() +
           k.tuples.counted() + k.entries.counted() + k.runs.counted();
  };
  l->bytes = count(*l);
  if (l->bytes > kBudgetBytes) {  // its blocks could not be trimmed: only the marker is kept
    for (Buf *block : {&l->texts, &l->tuples, &l->entries, &l->runs}) block->release();
    l->too_large = true;
    l->bytes = count(*l);
  }
  return l;
}

const char *text_at(const Listing &l, std::uint32_t offset) {
  return offset == kNull ? nullptr : l.texts.data + offset;
}

// The cursor's table for one entry: the header and the row in one allocation that
// sqlite3_free_table releases whole, as the walk's own single-row tables are made.
char **make_table(const Listing &l, const Entry &e) {
  const char *cells[kMaxColumns];
  cells[0] = text_at(l, e.command);
  std::size_t width = static_cast<std::size_t>(l.ncols - 1);
  const char *tuple = l.tuples.data + static_cast<std::size_t>(e.tuple) * width * sizeof(std::uint32_t);
  for (int c = 1; c < l.ncols; ++c) {
    std::uint32_t off;
    std::memcpy(&off, tuple + static_cast<std::size_t>(c - 1) * sizeof off, sizeof off);
    cells[c] = text_at(l, off);
  }
  std::size_t bytes = 0;
  for (int c = 0; c < l.ncols; ++c)
    bytes += std::strlen(text_at(l, l.names[c])) + 1 + (cells[c] != nullptr ? std::strlen(cells[c]) + 1 : 0);
  std::size_t slots = 1 + 2 * static_cast<std::size_t>(l.ncols);
  auto *raw = static_cast<char **>(sqlite3_malloc64(slots * sizeof(char *) + bytes));
  if (raw == nullptr) return nullptr;
  raw[0] = reinterpret_cast<char *>(static_cast<intptr_t>(1));
  char *text = reinterpret_cast<char *>(raw + slots);
  auto place = [&text](const char *from) -> char * {
    if (from == nullptr) return nullptr;
    std::size_t n = std::strlen(from) + 1;
    char *to = static_cast<char *>(std::memcpy(text, from, n));
    text += n;
    return to;
  };
  for (int c = 0; c < l.ncols; ++c) raw[1 + c] = place(text_at(l, l.names[c]));
  for (int c = 0; c < l.ncols; ++c) raw[1 + l.ncols + c] = place(cells[c]);
  return raw + 1;
}

// The walk's answer at `pos` from a listing: the first accepted row at or after ROWID pos + 1
// within the run that holds it; the end of the walk, past the rows passed over, when the run ends
// first; the end where it stands when no run holds ROWID pos + 1.
Answer lookup(const Listing &l, int pos) {
  long long r = static_cast<long long>(pos) + 1;
  const auto *runs = reinterpret_cast<const Run *>(l.runs.data);
  std::size_t nruns = l.runs.len / sizeof(Run);
  std::size_t lo = 0, hi = nruns;  // the first run with lo > r
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (runs[mid].lo <= r)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0 || r > runs[lo - 1].hi) return Answer{Answer::kEnd, pos, nullptr};
  const Run &run = runs[lo - 1];
  const auto *entries = reinterpret_cast<const Entry *>(l.entries.data);
  std::size_t nentries = l.entries.len / sizeof(Entry);
  lo = 0;
  hi = nentries;  // the first entry with rowid >= r
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (entries[mid].rowid < r)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == nentries || entries[lo].rowid > run.hi) return Answer{Answer::kEnd, run.hi, nullptr};
  char **table = make_table(l, entries[lo]);
  if (table == nullptr) return Answer{};
  return Answer{Answer::kCommand, entries[lo].next_pos, table};
}

// A cell's key: the class's and the property's values as they bind.
bool cell_key(const db::Value &cls, const db::Value &prop, Buf *key) {
  bool ok = true;
  auto put = [key, &ok](const void *data, std::size_t len) { ok = ok && key->put(data, len); };
  cls.key(put);
  prop.key(put);
  return ok;
}

}  // namespace

// ---- The builder ----------------------------------------------------------------------------------

Builder::Builder(int ncols) {
  if (ncols < 1 || ncols > kMaxColumns) {
    failed_ = true;
    return;
  }
  parts_ = static_cast<Parts *>(std::calloc(1, sizeof(Parts)));
  if (parts_ == nullptr) {
    failed_ = true;
    return;
  }
  new (parts_) Parts{};
  parts_->ncols = ncols;
}

Builder::~Builder() {
  if (parts_ == nullptr) return;
  for (Buf *b :
       {&parts_->texts, &parts_->tuples, &parts_->entries, &parts_->runs, &parts_->cell_keys, &parts_->cells})
    b->release();
  parts_->text_ids.release();
  parts_->tuple_ids.release();
  parts_->cell_ids.release();
  parts_->~Parts();
  std::free(parts_);
}

void Builder::names(const db::Statement &stmt) {
  if (failed_) return;
  for (int c = 0; c < parts_->ncols; ++c) {
    const char *name = stmt.name(c);
    std::uint32_t id = 0;
    if (name == nullptr || !parts_->text_ids.intern(parts_->texts, name, std::strlen(name), true, &id)) {
      failed_ = true;
      return;
    }
    parts_->names[c] = parts_->text_ids.offset(id);
  }
}

void Builder::row(long long rowid) {
  if (failed_) return;
  Parts &p = *parts_;
  if (p.in_run && rowid == p.last + 1) {
    reinterpret_cast<Run *>(p.runs.data)[p.runs.len / sizeof(Run) - 1].hi = static_cast<std::int32_t>(rowid);
  } else {
    Run run{static_cast<std::int32_t>(rowid), static_cast<std::int32_t>(rowid)};
    if (!p.runs.put(&run, sizeof run)) failed_ = true;
  }
  p.in_run = true;
  p.last = rowid;
}

void Builder::stop() {
  if (parts_ != nullptr) parts_->in_run = false;
}

int Builder::accept(const db::Statement &stmt) {
  if (failed_) return SQLITE_OK;
  Parts &p = *parts_;
  std::uint32_t offsets[kMaxColumns];
  int rc = SQLITE_OK;
  for (int c = 0; c < p.ncols; ++c) {
    const char *text = stmt.text(c, &rc);
    if (rc != SQLITE_OK) return rc;
    std::uint32_t id = 0;
    if (text == nullptr) {
      offsets[c] = kNull;
    } else if (p.text_ids.intern(p.texts, text, std::strlen(text), true, &id)) {
      offsets[c] = p.text_ids.offset(id);
    } else {
      failed_ = true;
      return SQLITE_OK;
    }
  }
  std::uint32_t tuple = 0;
  std::size_t width = static_cast<std::size_t>(p.ncols - 1) * sizeof(std::uint32_t);
  Entry e{static_cast<std::int32_t>(p.last), 0, offsets[0], 0};
  if (!p.tuple_ids.intern(p.tuples, offsets + 1, width, false, &tuple)) {
    failed_ = true;
    return SQLITE_OK;
  }
  e.tuple = tuple;
  if (!p.entries.put(&e, sizeof e)) failed_ = true;
  return SQLITE_OK;
}

void Builder::leaves(int next_pos) {
  if (failed_ || parts_->entries.len == 0) return;
  reinterpret_cast<Entry *>(parts_->entries.data)[parts_->entries.len / sizeof(Entry) - 1].next_pos =
      next_pos;
}

bool Builder::too_large() const {
  if (parts_ == nullptr) return false;
  // As the kept listing will count once its blocks are trimmed to what they hold.
  std::size_t kept = sizeof(Listing) + 5 * kAllocOverhead;
  for (const Buf *b : {&parts_->texts, &parts_->tuples, &parts_->entries, &parts_->runs}) kept += b->len;
  return kept > kBudgetBytes;
}

bool Builder::lookup(const db::Value &cls, const db::Value &prop, Cell *out) {
  if (failed_) return false;
  Parts &p = *parts_;
  Buf key;
  bool ok = cell_key(cls, prop, &key);
  std::size_t before = p.cell_ids.count;
  std::uint32_t id = 0;
  // Interned at once: a key not kept yet gets its id here and its record from keep().
  ok = ok && p.cell_ids.intern(p.cell_keys, key.data, key.len, false, &id);
  key.release();
  if (!ok) {
    failed_ = true;
    return false;
  }
  if (p.cell_ids.count != before) return false;
  CellRecord rec;
  std::memcpy(&rec, p.cells.data + id * sizeof rec, sizeof rec);
  *out = Cell{rec.row, rec.column, rec.value == kNull ? nullptr : p.texts.data + rec.value};
  return true;
}

void Builder::keep(const db::Value &cls, const db::Value &prop, const Cell &cell) {
  if (failed_) return;
  Parts &p = *parts_;
  Buf key;
  std::uint32_t id = 0, text = 0;
  bool ok = cell_key(cls, prop, &key) && p.cell_ids.intern(p.cell_keys, key.data, key.len, false, &id);
  key.release();
  CellRecord rec{cell.row, cell.column, kNull};
  if (ok && cell.value != nullptr) {
    ok = p.text_ids.intern(p.texts, cell.value, std::strlen(cell.value), true, &text);
    if (ok) rec.value = p.text_ids.offset(text);
  }
  // Records are indexed by the cell's id: lookup() gave it the next one.
  ok = ok && id * sizeof rec == p.cells.len && p.cells.put(&rec, sizeof rec);
  if (!ok) failed_ = true;
}

// ---- Answers --------------------------------------------------------------------------------------

Answer answer_from(const Question &q, sqlite3 *static_conn, sqlite3 *dynamic_conn, int pos, BuildFn build) {
  if (!db::memo::enabled() || trace::on()) return Answer{};
  ensure_setup();
  State now;
  if (!current_state(q, static_conn, dynamic_conn, false, &now)) return Answer{};
  Listing *l = find(q, now);
  if (l != nullptr && !l->too_large) g_hits.fetch_add(1, std::memory_order_relaxed);
  if (l == nullptr) {
    if (!settled(now.static_file) || (q.walk == Walk::kUdrole && !settled(now.dynamic_file))) return Answer{};
    Builder b(q.columns);
    if (b.failed() || build(q, static_conn, dynamic_conn, b) != SQLITE_OK || b.failed()) return Answer{};
    State after;
    // Kept only when the files are as they were before the pass.
    if (!current_state(q, static_conn, dynamic_conn, true, &after) || !same_state(q.walk, now, after))
      return Answer{};
    l = make_listing(q, now, b);
    if (l == nullptr) return Answer{};
    g_builds.fetch_add(1, std::memory_order_relaxed);
    l->refs.fetch_add(1, std::memory_order_relaxed);
    store(l);
  }
  Answer a = l->too_large ? Answer{} : lookup(*l, pos);
  release(l);
  return a;
}

void clear() {
  ensure_setup();
  pthread_rwlock_wrlock(&g_lock);
  for (int i = 0; i < kSlots; ++i)
    if (g_slots[i] != nullptr) drop_slot(i);
  pthread_rwlock_unlock(&g_lock);
}

std::size_t bytes() {
  pthread_rwlock_rdlock(&g_lock);
  std::size_t total = g_bytes;
  pthread_rwlock_unlock(&g_lock);
  return total;
}

std::size_t listings() {
  pthread_rwlock_rdlock(&g_lock);
  std::size_t n = 0;
  for (Listing *l : g_slots) n += l != nullptr ? 1 : 0;
  pthread_rwlock_unlock(&g_lock);
  return n;
}

unsigned long long hits() { return g_hits.load(std::memory_order_relaxed); }
unsigned long long builds() { return g_builds.load(std::memory_order_relaxed); }

}  // namespace introspect::listing

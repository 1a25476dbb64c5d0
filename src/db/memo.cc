// The per-process memo of statement results (see db/memo.h for what it promises).  Allocates with
// malloc only and never throws: it runs inside every entry point.
#include "db/memo.h"

#include <pthread.h>
#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

#include "db/paths.h"
#include "db/record.h"

namespace db::memo {

// One complete result in one allocation: the header, the pointer arrays, the sizes and kinds,
// the key, then the texts.  Immutable once published; freed by whoever drops the last reference.
struct Entry {
  Entry *chain;  // the next entry of its bucket
  Entry *newer;  // the next entry stored after it in its shard
  std::atomic<int> refs;
  unsigned long long hash;
  std::size_t bytes;  // what the bound counts for it
  FileIdentity file;
  std::size_t key_len;
  const char *key;
  int ncol, nrow;
  char **names;   // ncol texts
  char **cells;   // nrow rows of ncol texts and a null, as a row callback receives them
  int *sizes;     // nrow * ncol: the cell's size in bytes, -1 for NULL
  unsigned char *blobs;  // nrow * ncol: 1 when the cell is a blob
};

namespace {

// A malloc'd block costs about this much beyond what it asks for.
constexpr std::size_t kAllocOverhead = 16;
constexpr std::size_t kShareBytes = kBudgetBytes / kShards;
constexpr std::size_t kLargestEntry = kShareBytes / 4;
constexpr long long kDefaultSettleNs = 2'000'000'000;

// The shards are one static array, its locks initialized in place: a lock set up at run time would
// make a fresh process's first check touch, and fault in, every page of the array.
struct alignas(64) Shard {
  pthread_rwlock_t lock = PTHREAD_RWLOCK_INITIALIZER;
  Entry *buckets[kBuckets];
  Entry *oldest, *newest;
  std::size_t bytes, count;
  std::atomic<unsigned long long> hits;
};

Shard g_shards[kShards];
std::atomic<bool> g_enabled{true};
std::atomic<long long> g_settle_ns{kDefaultSettleNs};
// Entries a fork child inherited: never used again, kept reachable (another thread of the parent
// may have been changing their shard when it forked).
Entry *g_inherited[kShards];

void release(const Entry *e) {
  auto *entry = const_cast<Entry *>(e);
  if (entry->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    entry->refs.~atomic();
    std::free(entry);
  }
}

}  // namespace

// In a fork child: a shard's lock may have been held by a thread that does not exist here.  The
// child starts with fresh locks and no entries.
void forget_in_fork_child() {
  for (int i = 0; i < kShards; ++i) {
    Shard &s = g_shards[i];
    if (s.oldest != nullptr) {
      // Chain the inherited entries behind the ones inherited before (their `newer` links stay).
      Entry *last = s.oldest;
      while (last->newer != nullptr) last = last->newer;
      last->newer = g_inherited[i];
      g_inherited[i] = s.oldest;
    }
    pthread_rwlock_init(&s.lock, nullptr);
    std::memset(s.buckets, 0, sizeof s.buckets);
    s.oldest = s.newest = nullptr;
    s.bytes = s.count = 0;
  }
}

namespace {

unsigned long long fnv1a(const char *data, std::size_t len) {
  unsigned long long h = 1469598103934665603ull;
  for (std::size_t i = 0; i < len; ++i) {
    h ^= static_cast<unsigned char>(data[i]);
    h *= 1099511628211ull;
  }
  return h;
}

Shard &shard_of(unsigned long long hash) { return g_shards[(hash >> 8) % kShards]; }
Entry *&bucket_of(Shard &s, unsigned long long hash) { return s.buckets[hash % kBuckets]; }

bool same_key(const Entry *e, unsigned long long hash, const char *key, std::size_t len) {
  return e->hash == hash && e->key_len == len && std::memcmp(e->key, key, len) == 0;
}

// Under the shard's write lock: takes `victim` out of its bucket and its shard's order, and drops
// the shard's reference.
void unlink_entry(Shard &s, Entry *victim) {
  for (Entry **p = &bucket_of(s, victim->hash); *p != nullptr; p = &(*p)->chain) {
    if (*p == victim) {
      *p = victim->chain;
      break;
    }
  }
  Entry *before = nullptr;
  for (Entry *e = s.oldest; e != nullptr && e != victim; e = e->newer) before = e;
  if (before == nullptr)
    s.oldest = victim->newer;
  else
    before->newer = victim->newer;
  if (s.newest == victim) s.newest = before;
  s.bytes -= victim->bytes;
  --s.count;
  release(victim);
}

// The "-wal" file beside `path` exists (or its name does not fit: counted as existing).
bool wal_beside(const char *path) {
  char wal[512];
  std::size_t len = std::strlen(path);
  if (len + 5 > sizeof wal) return true;
  std::memcpy(wal, path, len);
  std::memcpy(wal + len, "-wal", 5);
  struct stat st;
  return stat(wal, &st) == 0 || errno != ENOENT;
}

const char *path_of(Database which) {
  return which == Database::kStatic ? paths::static_db() : paths::dynamic_db();
}

// The path's file now, when the memo may answer for the connection: it is the file the
// connection opened, unchanged, and the file is not written through a -wal file.  A file whose
// header named a rollback journal when the connection opened has no -wal file to look at (turning
// it to WAL rewrites its header, which changes its identity); one in WAL mode is never memoized;
// for one whose header could not be read, the -wal name is looked at first: a database whose
// -wal file is missing then and whose main file is unchanged afterwards held, at the first look,
// what the main file holds.  `checked` is what this call's rbac_db_get saw at the path just
// before (unknown when it saw another file); when known, it stands for this look's own stat.
bool current_file(const OpenedFile &state, bool reuse_checked, FileIdentity *now) {
  if (state.journal == Journal::kWal) return false;
  const char *path = path_of(state.which);
  if (path == nullptr) return false;
  if (state.journal == Journal::kRollback) {
    if (reuse_checked && state.checked->known)
      *now = *state.checked;
    else
      *now = identity_of(path);
  } else {
    if (wal_beside(path)) return false;
    *now = identity_of(path);
  }
  return same_identity(*now, *state.opened);
}

// Changed long enough ago that a second change within the same clock tick is excluded.
bool settled(const FileIdentity &file) {
  struct timespec now;
  // The fine clock: a file's times may be later than the coarse clock's now.
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  const struct timespec &last =
      file.changed.tv_sec > file.modified.tv_sec ||
              (file.changed.tv_sec == file.modified.tv_sec && file.changed.tv_nsec > file.modified.tv_nsec)
          ? file.changed
          : file.modified;
  long long age = (static_cast<long long>(now.tv_sec) - last.tv_sec) * 1'000'000'000LL + (now.tv_nsec - last.tv_nsec);
  return age >= g_settle_ns.load(std::memory_order_relaxed);
}

}  // namespace

void set_enabled(bool on) { g_enabled.store(on, std::memory_order_relaxed); }
bool enabled() { return g_enabled.load(std::memory_order_relaxed); }
void set_settle_ns(long long ns) { g_settle_ns.store(ns, std::memory_order_relaxed); }

bool usable_file(sqlite3 *conn, bool fresh, Database *which, FileIdentity *now) {
  OpenedFile state{};
  if (!opened_state(conn, &state)) return false;
  *which = state.which;
  return current_file(state, !fresh, now);
}

bool settled_file(const FileIdentity &file) { return settled(file); }

std::size_t bytes() {
  std::size_t total = 0;
  for (Shard &s : g_shards) {
    pthread_rwlock_rdlock(&s.lock);
    total += s.bytes;
    pthread_rwlock_unlock(&s.lock);
  }
  return total;
}

std::size_t entries() {
  std::size_t total = 0;
  for (Shard &s : g_shards) {
    pthread_rwlock_rdlock(&s.lock);
    total += s.count;
    pthread_rwlock_unlock(&s.lock);
  }
  return total;
}

unsigned long long hits() {
  unsigned long long total = 0;
  for (Shard &s : g_shards) total += s.hits.load(std::memory_order_relaxed);
  return total;
}

void clear() {
  for (Shard &s : g_shards) {
    pthread_rwlock_wrlock(&s.lock);
    while (s.oldest != nullptr) unlink_entry(s, s.oldest);
    pthread_rwlock_unlock(&s.lock);
  }
}

// ---- One use ----------------------------------------------------------------------------------

Use::Use(sqlite3 *conn, const Query &query, Values values) : conn_(conn) {
  if (!g_enabled.load(std::memory_order_relaxed) || trace::on() || !query.keep) return;
  OpenedFile state{};
  if (!opened_state(conn, &state)) return;
  which_ = state.which;
  if (!current_file(state, true, &file_)) return;
  // The key: which database, the statement (its text's address and its name), each value.
  buf_ = stack_;
  cap_ = sizeof stack_;
  char which = static_cast<char>(which_);
  put(&which, 1);
  put(&query.text, sizeof query.text);
  const char *name = query.name != nullptr ? query.name : "";
  put(name, std::strlen(name) + 1);
  for (const Value &v : values) v.key([this](const void *data, std::size_t len) { put(data, len); });
  if (failed_) return;
  key_len_ = len_;
  hash_ = fnv1a(buf_, key_len_);
  Shard &s = shard_of(hash_);
  pthread_rwlock_rdlock(&s.lock);
  for (Entry *e = bucket_of(s, hash_); e != nullptr; e = e->chain) {
    if (same_key(e, hash_, buf_, key_len_) && same_identity(e->file, file_)) {
      e->refs.fetch_add(1, std::memory_order_relaxed);
      found_ = e;
      break;
    }
  }
  pthread_rwlock_unlock(&s.lock);
  if (found_ != nullptr) {
    s.hits.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  recording_ = settled(file_);
}

Use::~Use() {
  if (found_ != nullptr) release(found_);
  if (buf_ != stack_) std::free(buf_);
}

bool Use::grow(std::size_t more) {
  if (failed_) return false;
  if (len_ + more <= cap_) return true;
  std::size_t want = cap_ * 2;
  while (want < len_ + more) want *= 2;
  char *grown = static_cast<char *>(std::malloc(want));
  if (grown == nullptr) {
    failed_ = true;
    return false;
  }
  std::memcpy(grown, buf_, len_);
  if (buf_ != stack_) std::free(buf_);
  buf_ = grown;
  cap_ = want;
  return true;
}

void Use::put(const void *data, std::size_t len) {
  if (!grow(len)) return;
  std::memcpy(buf_ + len_, data, len);
  len_ += len;
}

void Use::names(const Statement &stmt) {
  if (!recording_) return;
  ncol_ = stmt.columns();
  for (int c = 0; c < ncol_; ++c) {
    const char *n = stmt.name(c);
    int size = n != nullptr ? static_cast<int>(std::strlen(n)) : -1;
    put(&size, sizeof size);
    if (size > 0) put(n, static_cast<std::size_t>(size));
  }
}

void Use::row(const Statement &stmt) {
  if (!recording_ || failed_) return;
  // Too large to keep: stop recording early rather than copy it all.
  if (len_ > kLargestEntry) {
    failed_ = true;
    return;
  }
  int rc = SQLITE_OK;
  for (int c = 0; c < ncol_; ++c) {
    // The kind before the text: a conversion leaves the type undefined.
    unsigned char blob = stmt.is_blob(c) ? 1 : 0;
    const char *text = stmt.text(c, &rc);
    int size = text != nullptr ? stmt.bytes(c) : -1;
    put(&size, sizeof size);
    put(&blob, 1);
    if (size > 0) put(text, static_cast<std::size_t>(size));
  }
  if (rc != SQLITE_OK) failed_ = true;
  ++nrow_;
}

void Use::row(const Table &table) {
  if (!recording_ || failed_) return;
  if (len_ > kLargestEntry) {
    failed_ = true;
    return;
  }
  int r = table.rows() - 1;
  for (int c = 0; c < ncol_; ++c) {
    unsigned char blob = table.blob(r, c) ? 1 : 0;
    int size = table.at(r, c) != nullptr ? table.size(r, c) : -1;
    put(&size, sizeof size);
    put(&blob, 1);
    if (size > 0) put(table.at(r, c), static_cast<std::size_t>(size));
  }
  ++nrow_;
}

void Use::store() {
  if (!recording_ || failed_) return;
  // A look of its own after the statement, never the one taken before it.
  OpenedFile state{};
  FileIdentity after;
  if (!opened_state(conn_, &state) || state.which != which_ || !current_file(state, false, &after) ||
      !same_identity(after, file_))
    return;
  // Sizes: the arrays, then the texts (each with its NUL).
  std::size_t cells = static_cast<std::size_t>(nrow_) * static_cast<std::size_t>(ncol_);
  std::size_t pointers = static_cast<std::size_t>(ncol_) + static_cast<std::size_t>(nrow_) * (ncol_ + 1u);
  std::size_t texts = 0;
  const char *p = buf_ + key_len_;
  const char *end = buf_ + len_;
  for (int c = 0; c < ncol_; ++c) {
    int size;
    std::memcpy(&size, p, sizeof size);
    p += sizeof size + (size > 0 ? static_cast<std::size_t>(size) : 0);
    texts += size >= 0 ? static_cast<std::size_t>(size) + 1 : 0;
  }
  for (std::size_t i = 0; i < cells; ++i) {
    int size;
    std::memcpy(&size, p, sizeof size);
    p += sizeof size + 1 + (size > 0 ? static_cast<std::size_t>(size) : 0);
    texts += size >= 0 ? static_cast<std::size_t>(size) + 1 : 0;
  }
  if (p != end) return;  // not the layout recorded: keep nothing
  std::size_t total = sizeof(Entry) + pointers * sizeof(char *) + cells * sizeof(int) + cells + key_len_ + texts;
  if (total + kAllocOverhead > kLargestEntry) return;
  auto *block = static_cast<char *>(std::malloc(total));
  if (block == nullptr) return;
  auto *e = new (block) Entry{};
  e->refs.store(1, std::memory_order_relaxed);
  e->hash = hash_;
  e->bytes = total + kAllocOverhead;
  e->file = file_;
  e->key_len = key_len_;
  e->ncol = ncol_;
  e->nrow = nrow_;
  char *at = block + sizeof(Entry);
  e->names = reinterpret_cast<char **>(at);
  e->cells = e->names + ncol_;
  at += pointers * sizeof(char *);
  e->sizes = reinterpret_cast<int *>(at);
  at += cells * sizeof(int);
  e->blobs = reinterpret_cast<unsigned char *>(at);
  at += cells;
  std::memcpy(at, buf_, key_len_);
  e->key = at;
  at += key_len_;
  p = buf_ + key_len_;
  auto place = [&at, &p](int size) -> char * {
    if (size < 0) return nullptr;
    char *to = at;
    std::memcpy(to, p, static_cast<std::size_t>(size));
    to[size] = '\0';
    at += size + 1;
    p += size;
    return to;
  };
  for (int c = 0; c < ncol_; ++c) {
    int size;
    std::memcpy(&size, p, sizeof size);
    p += sizeof size;
    e->names[c] = place(size);
  }
  for (int r = 0; r < nrow_; ++r) {
    char **row = e->cells + static_cast<std::size_t>(r) * (ncol_ + 1u);
    for (int c = 0; c < ncol_; ++c) {
      std::size_t i = static_cast<std::size_t>(r) * static_cast<std::size_t>(ncol_) + static_cast<std::size_t>(c);
      int size;
      std::memcpy(&size, p, sizeof size);
      p += sizeof size;
      e->blobs[i] = static_cast<unsigned char>(*p++);
      e->sizes[i] = size;
      row[c] = place(size);
    }
    row[ncol_] = nullptr;
  }

  Shard &s = shard_of(hash_);
  pthread_rwlock_wrlock(&s.lock);
  // One entry per question: a result from an earlier state of the file goes.
  for (Entry *old = bucket_of(s, hash_); old != nullptr; old = old->chain) {
    if (same_key(old, hash_, e->key, key_len_)) {
      unlink_entry(s, old);
      break;
    }
  }
  while (s.oldest != nullptr && s.bytes + e->bytes > kShareBytes) unlink_entry(s, s.oldest);
  e->chain = bucket_of(s, hash_);
  bucket_of(s, hash_) = e;
  if (s.newest != nullptr)
    s.newest->newer = e;
  else
    s.oldest = e;
  s.newest = e;
  s.bytes += e->bytes;
  ++s.count;
  pthread_rwlock_unlock(&s.lock);
}

int Use::replay(RowCallback cb, void *ctx) const {
  const Entry *e = found_;
  if (e->nrow == 0) return cb != nullptr && cb(ctx, e->ncol, nullptr, e->names) != 0 ? SQLITE_ABORT : SQLITE_OK;
  if (cb == nullptr) return SQLITE_OK;
  for (int r = 0; r < e->nrow; ++r)
    if (cb(ctx, e->ncol, e->cells + static_cast<std::size_t>(r) * (e->ncol + 1u), e->names) != 0) return SQLITE_ABORT;
  return SQLITE_OK;
}

int Use::replay(Table &out) const {
  const Entry *e = found_;
  int rc = out.start_names(e->names, e->ncol);
  for (int r = 0; rc == SQLITE_OK && r < e->nrow; ++r) {
    std::size_t row = static_cast<std::size_t>(r);
    std::size_t first = row * static_cast<std::size_t>(e->ncol);
    rc = out.add_cells(e->cells + row * (e->ncol + 1u), e->sizes + first, e->blobs + first);
  }
  return rc;
}

}  // namespace db::memo

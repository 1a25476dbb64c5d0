// Group lookups by name (a role's group id) and by id (a user-defined role's name in listings),
// with a per-process cache when the groups come from the group file alone.
//
// When nsswitch.conf names files as the one source of groups, the group file is read here
// directly (authz/group_file.h), with the answers the C library's files service gives for it:
// the C library's first lookup in a process sets up its name services, which costs a fresh
// process more than the rest of its first check.  Any other source of groups is asked through
// the C library.
//
// The cache keeps successful lookups only, and answers from them only while nsswitch.conf names
// files as the one source of groups and the group file is the same file with the same size and
// modification and change times (to the nanosecond) as when they were read; any change empties
// it.  A file modified within the last few seconds is read afresh every time: two writes within
// one tick of the file system's clock could leave size and time alike.  The group file is looked
// at on every use that has entries to check it against; with none kept, the lookup that reads it
// directly takes the version it read from its descriptor.  nsswitch.conf is looked at (one stat)
// at most once a second, so a change of the source of groups takes effect within a second, and
// read again only when that look finds another file or another version of it.
#include <fcntl.h>
#include <grp.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "authz/authz.h"
#include "authz/group_file.h"

namespace {

constexpr std::size_t kGroupBufferStart = 1024;
constexpr std::size_t kGroupBufferMax = 1 << 20;
constexpr int kEntries = 64;
constexpr time_t kSettleSeconds = 2;
constexpr long long kSourcesRecheckNs = 1000000000;
constexpr std::size_t kNsswitchMax = 64 * 1024;  // a longer nsswitch.conf is not read: no cache

// What identifies one version of a file.
struct FileId {
  dev_t dev;
  ino_t ino;
  off_t size;
  timespec mtime, ctime;
  bool operator==(const FileId &o) const {
    return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
           mtime.tv_nsec == o.mtime.tv_nsec && ctime.tv_sec == o.ctime.tv_sec && ctime.tv_nsec == o.ctime.tv_nsec;
  }
};

FileId id_of(const struct stat &st) {
  return FileId{st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

bool file_id(const char *path, FileId *id) {
  struct stat st;
  if (stat(path, &st) != 0) return false;
  *id = id_of(st);
  return true;
}

// Modified so recently that a second write could still come with the same size and time.
bool unsettled(const FileId &id) {
  timespec now;
  if (clock_gettime(CLOCK_REALTIME, &now) != 0) return true;
  return now.tv_sec - id.mtime.tv_sec < kSettleSeconds;
}

bool blank(char c) { return c == ' ' || c == '\t'; }

// Whether the text's "group:" entries name "files" and nothing else (bracketed actions aside),
// the text ending at its first NUL.  No such entry counts as another source.  Plain loops rather
// than the C library's string functions: a fresh process's first check would otherwise look each
// of them up and fault in its code, which costs it more than the scan.
bool names_files_only(const char *text, std::size_t len) {
  for (std::size_t i = 0; i < len; ++i)
    if (text[i] == '\0') len = i;
  const char *end_of_text = text + len;
  bool found = false, files_only = true;
  for (const char *line = text; line < end_of_text;) {
    const char *end = line;
    while (end < end_of_text && *end != '\n') ++end;
    const char *stop = line;  // the line without its comment
    while (stop < end && *stop != '#') ++stop;
    const char *p = line;
    while (p < stop && blank(*p)) ++p;
    static constexpr char kGroup[] = "group";
    std::size_t k = 0;
    while (k < 5 && p + k < stop && p[k] == kGroup[k]) ++k;
    if (k == 5) {
      const char *q = p + 5;
      while (q < stop && blank(*q)) ++q;
      if (q < stop && *q == ':') {
        found = true;
        for (p = q + 1;;) {
          while (p < stop && (blank(*p) || *p == '\r')) ++p;
          if (p == stop) break;
          if (*p == '[') {
            while (p < stop && *p != ']') ++p;
            if (p < stop) ++p;
            continue;
          }
          const char *word = p;
          while (p < stop && !blank(*p) && *p != '\r' && *p != '[') ++p;
          static constexpr char kFiles[] = "files";
          bool is_files = p - word == 5;
          for (int i = 0; is_files && i < 5; ++i) is_files = word[i] == kFiles[i];
          if (!is_files) files_only = false;
        }
      }
    }
    line = end < end_of_text ? end + 1 : end_of_text;
  }
  return found && files_only;
}

// Looks at nsswitch.conf: *files_only says whether it names files alone as the source of groups
// (false when it cannot be read), *id the version looked at, from the open descriptor (or from
// the path when it cannot be opened).  False when there is no such file to look at.  The file is
// read up to the size its descriptor gives, without a last read to find its end.
bool look_at_sources(const char *path, FileId *id, bool *files_only) {
  *files_only = false;
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return file_id(path, id);
  struct stat st;
  if (fstat(fd, &st) != 0) {
    close(fd);
    return file_id(path, id);
  }
  *id = id_of(st);
  // Room for a page on the stack first (nsswitch.conf is smaller; a fresh process's heap would
  // fault in a page for it), on the heap doubled while a read fills it.
  char first[4096];
  std::size_t cap = sizeof first;
  char *text = first;
  std::size_t len = 0;
  ssize_t n = 0;
  const std::size_t size = st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
  while (text != nullptr && len < kNsswitchMax) {
    if (len == cap) {
      char *grown = static_cast<char *>(text == first ? std::malloc(2 * cap) : std::realloc(text, 2 * cap));
      if (grown == nullptr) {
        if (text != first) std::free(text);
        text = nullptr;
        break;
      }
      if (text == first) std::memcpy(grown, first, len);
      text = grown;
      cap *= 2;
    }
    std::size_t asked = cap - len;
    n = read(fd, text + len, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    len += static_cast<std::size_t>(n);
    if (static_cast<std::size_t>(n) < asked && len >= size) break;  // its end, as of the fstat
  }
  close(fd);
  if (text != nullptr && n >= 0 && len < kNsswitchMax) *files_only = names_files_only(text, len);
  if (text != first) std::free(text);
  return true;
}

// One successful lookup: by name (name -> gid) or by id (gid -> name), kept apart because a group
// file may give two names one id.
struct Entry {
  bool by_name;
  gid_t gid;
  char *name;  // malloc'd; null: a free entry
};

struct Cache {
  pthread_mutex_t mu = PTHREAD_MUTEX_INITIALIZER;
  bool nss_known = false, files_only = false;
  FileId nss{};
  long long nss_checked = 0;  // monotonic time of the last look at nsswitch.conf
  bool group_known = false;
  FileId group{};
  Entry entries[kEntries] = {};
  int next = 0;  // the entry replaced when all are taken
  // Whether any entry is kept, read without the lock: a lookup that finds none reads the group
  // file without looking at it first.
  std::atomic<bool> has_entries{false};
  unsigned long long hits = 0;
};

Cache g_cache;

class Locked {
 public:
  Locked() { pthread_mutex_lock(&g_cache.mu); }
  ~Locked() { pthread_mutex_unlock(&g_cache.mu); }
  Locked(const Locked &) = delete;
  Locked &operator=(const Locked &) = delete;
};

void forget_entries() {
  for (Entry &e : g_cache.entries) {
    std::free(e.name);
    e = Entry{};
  }
  g_cache.next = 0;
  g_cache.has_entries.store(false, std::memory_order_relaxed);
}

long long monotonic_ns() {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
  return static_cast<long long>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// Under the lock: whether nsswitch.conf names files alone as the source of groups, looked at
// again when the last look is a second old, and read again only when that look finds another file
// or another version of it.
bool groups_from_files_now() {
  long long now = monotonic_ns();
  if (g_cache.nss_known && now - g_cache.nss_checked < kSourcesRecheckNs) return g_cache.files_only;
  FileId nss;
  if (g_cache.nss_known) {
    if (!file_id(db::paths::kNsswitch, &nss)) {
      g_cache.nss_known = g_cache.files_only = false;
      return false;
    }
    if (nss == g_cache.nss) {
      g_cache.nss_checked = now;
      return g_cache.files_only;
    }
  }
  bool files_only = false;
  if (!look_at_sources(db::paths::kNsswitch, &nss, &files_only)) {
    g_cache.nss_known = g_cache.files_only = false;
    return false;
  }
  g_cache.files_only = files_only;
  g_cache.nss = nss;
  g_cache.nss_known = true;
  g_cache.nss_checked = now;
  return files_only;
}

// Under the lock, groups coming from the group file alone: empties the entries unless they were
// read from the group file `group`.
void entries_for(const FileId &group) {
  if (!g_cache.group_known || !(g_cache.group == group)) {
    forget_entries();
    g_cache.group = group;
    g_cache.group_known = true;
  }
}

Entry *find(bool by_name, const char *name, gid_t gid) {
  for (Entry &e : g_cache.entries)
    if (e.name != nullptr && e.by_name == by_name &&
        (by_name ? std::strcmp(e.name, name) == 0 : e.gid == gid))
      return &e;
  return nullptr;
}

// Keeps a successful lookup made while the group file was `group`, unless the entries kept are
// another version's (or the file changed since the lookup looked at it).
void remember(const FileId &group, bool by_name, const char *name, gid_t gid) {
  // strdup by hand: a fresh process's first check looks up one C library function fewer.
  std::size_t size = std::strlen(name) + 1;
  char *copy = static_cast<char *>(std::malloc(size));
  if (copy == nullptr) return;  // not kept; the answer stands
  std::memcpy(copy, name, size);
  Locked lock;
  // Entries of no version yet: these are the first, of the version read.
  if (!g_cache.has_entries.load(std::memory_order_relaxed)) entries_for(group);
  if (!g_cache.group_known || !(g_cache.group == group) || find(by_name, name, gid) != nullptr) {
    std::free(copy);
    return;
  }
  Entry *slot = nullptr;
  for (Entry &e : g_cache.entries)
    if (e.name == nullptr && slot == nullptr) slot = &e;
  if (slot == nullptr) {
    slot = &g_cache.entries[g_cache.next];
    g_cache.next = (g_cache.next + 1) % kEntries;
    std::free(slot->name);
  }
  *slot = Entry{by_name, gid, copy};
  g_cache.has_entries.store(true, std::memory_order_relaxed);
}

// The largest buffer lookup_group offers the C library: the group file read directly gives up on
// a line where the C library would answer ERANGE to that buffer.  Never below kGroupBufferMax,
// the size the direct read takes for granted until a line needs more.
std::size_t largest_group_buffer() {
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : kGroupBufferStart;
  while (size < kGroupBufferMax) size *= 2;
  return size;
}

authz::group_file::BufferSize group_buffer() {
  return authz::group_file::BufferSize(kGroupBufferMax, largest_group_buffer);
}

// The C library's reentrant lookups (checks run on several threads at once, and getgrnam's one
// static record could hand one thread another thread's group), with a buffer that grows for large
// groups.  `visit` sees the group found; the result is the lookup's.
template <class Lookup, class Visit>
authz::GroupLookup lookup_group(Lookup lookup, Visit visit) {
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : kGroupBufferStart;
  for (;;) {
    char *buf = static_cast<char *>(std::malloc(size));
    if (buf == nullptr) return authz::GroupLookup::kNoMemory;
    struct group gr;
    struct group *found = nullptr;
    errno = 0;
    int rc = lookup(&gr, buf, size, &found);
    // Some group services answer -1 with errno in place of the error number.
    bool too_small = rc == ERANGE || (rc != 0 && errno == ERANGE);
    bool no_memory = rc == ENOMEM || (rc != 0 && errno == ENOMEM);
    authz::GroupLookup out = no_memory ? authz::GroupLookup::kNoMemory : authz::GroupLookup::kMissing;
    if (rc == 0 && found != nullptr) out = visit(*found);
    std::free(buf);
    // A group too large for the buffer: try again with twice the room, up to a limit.
    if (!too_small || size >= kGroupBufferMax) return out;
    size *= 2;
  }
}

// Where one lookup's answer comes from.
struct Source {
  bool files_only;        // nsswitch.conf names files alone
  bool direct;            // ... and this copy of the library reads the group file itself
  bool keep;              // the answer may be kept: made while the group file was `group`, settled
  bool identify_on_read;  // direct, with nothing kept: `group` and `keep` come from the read
  FileId group;
  // After a direct read that identified its file: whether the answer may be kept.
  void read(const authz::group_file::ReadFile &file) {
    if (!identify_on_read || !file.known) return;
    group = id_of(file.st);
    keep = !unsettled(group);
  }
};

// Asks the cache.  On a hit, `use` sees the entry (under the lock) and the result is true.  On a
// miss, *src says how to look the group up and whether the answer may be kept.  With no entry
// kept there is nothing to check the group file against: a direct read then takes the file's
// state from the descriptor it reads (an fstat where a stat of the path would be).
template <class Use>
bool ask_cache(bool by_name, const char *name, gid_t gid, Source *src, Use use) {
  bool look = g_cache.has_entries.load(std::memory_order_relaxed) || !db::paths::group_file_read_directly();
  bool have_group = look && file_id(db::paths::kGroupFile, &src->group);
  Locked lock;
  src->files_only = groups_from_files_now();
  src->direct = src->files_only && db::paths::group_file_read_directly();
  src->identify_on_read = src->direct && !look;
  src->keep = src->files_only && have_group && !unsettled(src->group);
  if (!src->keep) return false;
  entries_for(src->group);
  const Entry *e = find(by_name, name, gid);
  if (e == nullptr) return false;
  ++g_cache.hits;
  use(*e);
  return true;
}

}  // namespace

namespace authz {

int rbac_role_gid(const char *role) {
  if (role == nullptr) return -1;
  int gid = -1;
  Source src;
  if (ask_cache(true, role, 0, &src, [&gid](const Entry &e) { gid = static_cast<int>(e.gid); })) return gid;
  GroupLookup g;
  if (src.direct) {
    gid_t found = 0;
    group_file::ReadFile file;
    g = group_file::find_by_name(db::paths::kGroupFile, role, group_buffer(), &found, &file);
    src.read(file);
    if (g == GroupLookup::kFound) gid = static_cast<int>(found);
  } else {
    g = lookup_group(
        [role](struct group *gr, char *buf, std::size_t size, struct group **found) {
          return getgrnam_r(role, gr, buf, size, found);
        },
        [&gid](const struct group &found) {
          gid = static_cast<int>(found.gr_gid);
          return GroupLookup::kFound;
        });
  }
  if (g == GroupLookup::kNoMemory) return kRoleGidNoMemory;
  if (src.keep && gid >= 0) remember(src.group, true, role, static_cast<gid_t>(gid));
  return gid;
}

GroupLookup group_name(gid_t gid, char **name) {
  Source src;
  if (ask_cache(false, nullptr, gid, &src, [name](const Entry &e) { *name = strdup(e.name); }))
    return *name != nullptr ? GroupLookup::kFound : GroupLookup::kNoMemory;
  GroupLookup g;
  if (src.direct) {
    group_file::ReadFile file;
    g = group_file::find_by_gid(db::paths::kGroupFile, gid, group_buffer(), name, &file);
    src.read(file);
  } else {
    g = lookup_group([gid](struct group *gr, char *buf, std::size_t size,
                           struct group **found) { return getgrgid_r(gid, gr, buf, size, found); },
                     [name](const struct group &found) {
                       *name = strdup(found.gr_name);
                       return *name != nullptr ? GroupLookup::kFound : GroupLookup::kNoMemory;
                     });
  }
  if (src.keep && g == GroupLookup::kFound) remember(src.group, false, *name, gid);
  return g;
}

unsigned long long group_cache_hits() {
  Locked lock;
  return g_cache.hits;
}

void group_sources_changed() {
  Locked lock;
  g_cache.nss_known = false;
}

}  // namespace authz

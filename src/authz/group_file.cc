// The group file read directly, line by line as glibc's files service reads it (its readline and
// its group line parser), so that every file, odd lines included, gives the answers getgrnam_r
// and getgrgid_r give for it.  The file is read in chunks; no more than one line (bounded by the
// lookup buffer) and one chunk are held at a time.
#include "authz/group_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace authz::group_file {
namespace {

// The first read asks for one page, into room on the stack (most group files are smaller: a
// fresh process's heap would fault in a page for it); a read that fills the room doubles it, on
// the heap, up to kChunkMax.
constexpr std::size_t kChunkFirst = 4096;
constexpr std::size_t kChunkMax = 64 * 1024;
constexpr unsigned long long kGidMax = 0xffffffffULL;

// White space as glibc's parser sees it (isspace): the six ASCII characters, in every locale glibc
// can run in (its locales' character sets are ASCII-compatible, and none of their single bytes
// stands for another white-space character).  Written out, as a fresh process's first lookup
// would otherwise fault in the C library's character-class code and table for it.
bool is_space(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// What one line holds for a lookup.
struct Entry {
  bool valid;        // false: a line glibc's parser rejects (skipped)
  const char *name;  // not terminated
  std::size_t name_len;
  gid_t gid;
  std::size_t members;  // the members glibc stores pointers for
};

// strtoul in base 10 over [p, end), with glibc's 32-bit bound: *endp is p when there are no
// digits; *fits is false for a value above 4294967295, a negative value included (strtoul
// negates, so "-0" is 0 and "-1" is huge).
gid_t parse_gid(const char *p, const char *end, const char **endp, bool *fits) {
  const char *q = p;
  while (q < end && is_space(static_cast<unsigned char>(*q))) ++q;
  bool negative = false;
  if (q < end && (*q == '+' || *q == '-')) negative = *q++ == '-';
  const char *digits = q;
  unsigned long long value = 0;
  bool overflow = false;
  for (; q < end && *q >= '0' && *q <= '9'; ++q) {
    value = value * 10 + static_cast<unsigned long long>(*q - '0');
    if (value > kGidMax) {
      overflow = true;
      value = kGidMax + 1;  // stays above the bound
    }
  }
  if (q == digits) {
    *endp = p;
    *fits = true;
    return 0;
  }
  *endp = q;
  *fits = !overflow && !(negative && value != 0);
  return static_cast<gid_t>(value);
}

// The members' list after the gid: comma-separated, each without its leading white space; an
// element left empty gets no pointer.
std::size_t count_members(const char *p, const char *end) {
  std::size_t k = 0;
  while (p < end) {
    while (p < end && is_space(static_cast<unsigned char>(*p))) ++p;
    const char *elt = p;
    while (p < end && *p != ',') ++p;
    if (p > elt) ++k;
    if (p < end) ++p;
  }
  return k;
}

// One line's text as the parser sees it (up to its first newline, no newline).  Names beginning
// with '+' or '-' are compat entries, for which glibc allows a line of the name alone and an
// empty gid (0).
Entry parse_line(const char *s, std::size_t len) {
  const char *end = s + len;
  Entry e{false, s, 0, 0, 0};
  const char *colon = static_cast<const char *>(std::memchr(s, ':', len));
  e.name_len = colon != nullptr ? static_cast<std::size_t>(colon - s) : len;
  const char *p = colon != nullptr ? colon + 1 : end;
  bool compat = e.name_len > 0 && (s[0] == '+' || s[0] == '-');
  if (!(p == end && compat)) {
    colon = static_cast<const char *>(std::memchr(p, ':', static_cast<std::size_t>(end - p)));
    p = colon != nullptr ? colon + 1 : end;  // past the password
    if (compat && p == end) return e;
    const char *num_end = nullptr;
    bool fits = true;
    e.gid = parse_gid(p, end, &num_end, &fits);
    if (num_end == p && !compat) return e;  // no gid
    if (!fits) return e;
    if (num_end != end && *num_end != ':') return e;
    p = num_end == end ? end : num_end + 1;
  }
  e.members = count_members(p, end);
  e.valid = true;
  return e;
}

enum class Step { kNext, kFound, kStop };

// One physical line [p, p + n) (its newline included, when it has one), as glibc's readline and
// parser take it into a buffer of `size` bytes; `match` sees each valid entry.  kStop: the line
// does not fit the buffer (glibc's ERANGE) or no memory.
template <class Match>
Step one_line(const char *p, std::size_t n, BufferSize &size, bool *no_memory, Match match) {
  // fgets needs room for the line, its terminator and glibc's truncation marker.
  if (!size.holds([n](std::size_t s) { return s >= 3 && n <= s - 2; })) return Step::kStop;
  const void *nul = std::memchr(p, '\0', n);
  std::size_t z = nul != nullptr ? static_cast<std::size_t>(static_cast<const char *>(nul) - p) : n;
  std::size_t ws = 0;
  while (ws < z && is_space(static_cast<unsigned char>(p[ws]))) ++ws;
  if (ws == z || p[ws] == '#') return Step::kNext;
  // glibc moves the text left over its leading white space without its terminator, so the text
  // parsed is the rest followed by the line's last `ws` characters again.  Only a last line
  // without a newline (or one holding a NUL) shows it.
  char *moved = nullptr;
  const char *text = p;
  if (ws > 0) {
    moved = static_cast<char *>(std::malloc(z));
    if (moved == nullptr) {
      *no_memory = true;
      return Step::kStop;
    }
    std::memcpy(moved, p + ws, z - ws);
    std::memcpy(moved + (z - ws), p + (z - ws), ws);
    text = moved;
  }
  const void *newline = std::memchr(text, '\n', z);
  std::size_t len =
      newline != nullptr ? static_cast<std::size_t>(static_cast<const char *>(newline) - text) : z;
  Entry e = parse_line(text, len);
  Step step = Step::kNext;
  if (e.valid) {
    // The members' pointers (and a null one, and one spare) go after the text's terminator,
    // aligned for pointers.
    std::size_t list = (z + 1 + alignof(char *) - 1) / alignof(char *) * alignof(char *);
    std::size_t pointers = e.members + 2;
    if (!size.holds(
            [list, pointers](std::size_t s) { return s >= list && (s - list) / sizeof(char *) >= pointers; }))
      step = Step::kStop;
    else if (match(e))
      step = Step::kFound;
  }
  std::free(moved);
  return step;
}

// Reads `path` line by line until `match` accepts an entry: kFound, else kMissing (end of file,
// a line too long, an unreadable file) or kNoMemory.
template <class Match>
GroupLookup scan(const char *path, BufferSize &size, ReadFile *read_file, Match match) {
  int fd = open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == ENOMEM ? GroupLookup::kNoMemory : GroupLookup::kMissing;
  if (read_file != nullptr) read_file->known = fstat(fd, &read_file->st) == 0;
  char first[kChunkFirst];
  std::size_t cap = kChunkFirst;
  char *buf = first;
  bool no_memory = false;
  GroupLookup out = GroupLookup::kMissing;
  std::size_t len = 0;
  bool eof = false, filled = false;
  while (!no_memory) {
    std::size_t start = 0;
    Step step = Step::kNext;
    while (step == Step::kNext) {
      const void *nl = std::memchr(buf + start, '\n', len - start);
      if (nl == nullptr) break;
      std::size_t n = static_cast<std::size_t>(static_cast<const char *>(nl) - (buf + start)) + 1;
      step = one_line(buf + start, n, size, &no_memory, match);
      start += n;
    }
    if (step == Step::kNext && eof && start < len)
      step = one_line(buf + start, len - start, size, &no_memory, match);
    if (step == Step::kFound) out = GroupLookup::kFound;
    if (step != Step::kNext || eof) break;
    if (start > 0) std::memmove(buf, buf + start, len - start);
    len -= start;
    // A line already too long for the buffer: glibc stops there, whatever follows.
    if (!size.holds([len](std::size_t s) { return s >= 3 && len <= s - 2; })) break;
    if (len == cap || (filled && cap < kChunkMax)) {
      char *grown = static_cast<char *>(buf == first ? std::malloc(cap * 2) : std::realloc(buf, cap * 2));
      if (grown == nullptr) {
        no_memory = true;
        break;
      }
      if (buf == first) std::memcpy(grown, first, len);
      buf = grown;
      cap *= 2;
    }
    ssize_t got = read(fd, buf + len, cap - len);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    if (got == 0) eof = true;
    filled = static_cast<std::size_t>(got) == cap - len;
    len += static_cast<std::size_t>(got);
  }
  if (buf != first) std::free(buf);
  close(fd);
  return no_memory ? GroupLookup::kNoMemory : out;
}

// memcmp(a, b, n) == 0 for a name: by hand, one C library function fewer for a fresh process.
bool same_bytes(const char *a, const char *b, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

bool compat_name(const Entry &e) { return e.name_len > 0 && (e.name[0] == '+' || e.name[0] == '-'); }

}  // namespace

GroupLookup find_by_name(const char *path, const char *name, BufferSize buffer_size, gid_t *gid,
                         ReadFile *read) {
  std::size_t want = std::strlen(name);
  if (read != nullptr) read->known = false;
  if (name[0] == '+' || name[0] == '-') return GroupLookup::kMissing;  // never matched (see below)
  return scan(path, buffer_size, read, [&](const Entry &e) {
    if (compat_name(e) || e.name_len != want || !same_bytes(e.name, name, want)) return false;
    *gid = e.gid;
    return true;
  });
}

GroupLookup find_by_gid(const char *path, gid_t gid, BufferSize buffer_size, char **name, ReadFile *read) {
  char *copy = nullptr;
  bool no_memory = false;
  if (read != nullptr) read->known = false;
  GroupLookup g = scan(path, buffer_size, read, [&](const Entry &e) {
    if (compat_name(e) || e.gid != gid) return false;
    copy = strndup(e.name, e.name_len);
    no_memory = copy == nullptr;
    return true;
  });
  if (g == GroupLookup::kFound && no_memory) return GroupLookup::kNoMemory;
  if (g == GroupLookup::kFound) *name = copy;
  return g;
}

}  // namespace authz::group_file

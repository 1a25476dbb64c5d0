// Lookups in a group file read directly, giving the answers the C library's "files" group
// service gives for the same file: used by the group lookups (groups.cc) when nsswitch.conf names
// that service alone, so that a process's first lookup does not pay for setting up the C
// library's name services.  Reentrant: no state outside the call.
#ifndef RBAC_AUTHZ_GROUP_FILE_H
#define RBAC_AUTHZ_GROUP_FILE_H

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

#include "authz/authz.h"

namespace authz::group_file {

// The group file is read the way glibc's files service reads it with a lookup buffer of
// `buffer_size` bytes (the largest buffer the caller would offer getgrnam_r):
//   - lines are read up to and including their newline; empty lines, lines of white space only
//     and lines whose first other character is '#' are skipped;
//   - a line is "name:password:gid[:members]"; a line whose gid is missing, not a decimal number
//     followed by ':' or the line's end, or above 4294967295, is skipped;
//   - names beginning with '+' or '-' (compat entries) never match;
//   - the first matching line wins (a later line of the same name or id is never seen);
//   - a line, comment lines included, that would not fit the buffer together with its list of
//     members ends the lookup with no group, however far down the match would have been: glibc
//     answers ERANGE there, and the caller's last, largest buffer is `buffer_size`.
// A file that cannot be opened or read answers kMissing; kNoMemory when no working memory (or no
// copy of the name) could be had.

// The lookup buffer's size: a number of bytes, or a size the caller's largest buffer is known to
// reach with a function that tells the exact size, asked only for a line that does not fit the
// known size (the answer must not be smaller).  Working out the exact size costs a fresh process
// more than reading a small group file.
class BufferSize {
 public:
  BufferSize(std::size_t bytes) : bytes_(bytes) {}  // NOLINT: a size in bytes converts implicitly
  BufferSize(std::size_t at_least, std::size_t (*largest)()) : bytes_(at_least), largest_(largest) {}
  // Whether the buffer is large enough by `fits`, a test that holds for every size above one it
  // holds for.
  template <class Fits>
  bool holds(Fits fits) {
    if (fits(bytes_)) return true;
    if (largest_ == nullptr) return false;
    bytes_ = largest_();
    largest_ = nullptr;
    return fits(bytes_);
  }

 private:
  std::size_t bytes_;
  std::size_t (*largest_)() = nullptr;  // null: bytes_ is the size
};

// The state of the file a lookup read, from its open descriptor before the first read.
struct ReadFile {
  bool known = false;  // false: the file could not be opened, or fstat failed
  struct stat st {};
};

// The gid of the first group named `name` (not null).  When `read` is not null, it receives the
// state of the file read.
GroupLookup find_by_name(const char *path, const char *name, BufferSize buffer_size, gid_t *gid,
                         ReadFile *read = nullptr);
// The name of the first group of id `gid`, as a malloc'd copy in *name.
GroupLookup find_by_gid(const char *path, gid_t gid, BufferSize buffer_size, char **name,
                        ReadFile *read = nullptr);

}  // namespace authz::group_file

#endif  // RBAC_AUTHZ_GROUP_FILE_H

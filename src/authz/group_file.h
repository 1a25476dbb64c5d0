// Lookups in a group file read directly, giving the answers the C library's "files" group
// service gives for the same file: used by the group lookups (groups.cc) when nsswitch.conf names
// that service alone, so that a process's first lookup does not pay for setting up the C
// library's name services.  Reentrant: no state outside the call.
#ifndef RBAC_AUTHZ_GROUP_FILE_H
#define RBAC_AUTHZ_GROUP_FILE_H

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

// The gid of the first group named `name` (not null).
GroupLookup find_by_name(const char *path, const char *name, std::size_t buffer_size, gid_t *gid);
// The name of the first group of id `gid`, as a malloc'd copy in *name.
GroupLookup find_by_gid(const char *path, gid_t gid, std::size_t buffer_size, char **name);

}  // namespace authz::group_file

#endif  // RBAC_AUTHZ_GROUP_FILE_H

// The fixed paths of the databases, the lock file, the access-gateway marker and the group
// sources, and the databases this copy of the library opens.  Part of db/db.h.
#ifndef RBAC_DB_PATHS_H
#define RBAC_DB_PATHS_H

#include <sqlite3.h>

// Development and test builds relocate all of them under RBAC_PATH_PREFIX (set at build time
// only; nothing at run time can change them).
#ifndef RBAC_PATH_PREFIX
#define RBAC_PATH_PREFIX ""
#endif

namespace db::paths {
inline constexpr const char *kStaticDb = RBAC_PATH_PREFIX "/etc/kestos/rbac/db";
inline constexpr const char *kDynamicDb = RBAC_PATH_PREFIX "/etc/kestos/rbac/dynamic";
inline constexpr const char *kLockFile = RBAC_PATH_PREFIX "/tmp/.__rbacdblock";
// Followed by "." and the switch instance number.
inline constexpr const char *kAgMarker = RBAC_PATH_PREFIX "/etc/kestos/ag_platform";
// The system's files that say where groups come from and hold them: the group cache trusts its
// entries only while these are unchanged (tests relocate them with the rest).
inline constexpr const char *kNsswitch = RBAC_PATH_PREFIX "/etc/nsswitch.conf";
inline constexpr const char *kGroupFile = RBAC_PATH_PREFIX "/etc/group";

// The databases this copy of the library opens.  In librbac they are always kStaticDb and
// kDynamicDb (src/db/paths.cc is compiled without a setter).  Only the copy embedded in the rbac
// tool may be pointed at other files (src/db/embedded.h), so that an admin can ask questions of
// a database before it ships.
const char *static_db();
const char *dynamic_db();
// The lock file this copy locks (db/lock.cc).  In librbac always kLockFile; the copy embedded in
// the rbac tool may be given another with its databases (db/embedded.h), so that asking of a copy
// of the databases never waits on, nor is refused by, the switch's own lock.
const char *lock_file();
// True when this copy reads other databases than the fixed ones: a grant then reports its
// elevation to the trace instead of performing it.  Always false in librbac.
bool redirected();
// Whether the library may read the group file itself where nsswitch.conf names files alone as the
// source of groups (authz/groups.cc).  True in librbac.  False in the copy embedded in the rbac
// tool: it always asks getgrnam_r and getgrgid_r, which the tool defines so that a group file it
// is given (--group) stands in for the system's groups.
bool group_file_read_directly();
// The fixed paths as this copy was built with them, for code compiled apart from the library
// (the rbac tool) that must not bake a prefix of its own into itself.
const char *fixed_static_db();
const char *fixed_dynamic_db();
const char *ag_marker();
// Opens one of this copy's databases into *conn, with sqlite3_open_v2's results.  librbac opens
// read-write, never creating; the copy embedded in the rbac tool opens read-only as immutable
// under a step limit (db/embedded.h).
int open_database(const char *path, sqlite3 **conn);
}  // namespace db::paths

#endif  // RBAC_DB_PATHS_H

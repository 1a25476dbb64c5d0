// What the command-authorization subsystem offers the others: caller role resolution, privilege
// elevation, the environment tests, the lower-case copy and base name, the permission decisions
// and the audit event.
#ifndef RBAC_AUTHZ_AUTHZ_H
#define RBAC_AUTHZ_AUTHZ_H

#include <sys/types.h>

#include "db/db.h"

// Group id of the group named `role`, or -1 for a null name or no such group, or
// kRoleGidNoMemory when the lookup ran out of memory (not the same as having no group).  Answered
// from the process's group cache while groups come from the group file alone and it has not changed.
inline constexpr int kRoleGidNoMemory = -2;
int rbac_role_gid(const char *role);
// True when ROLE_ID is set and begins with "remotedomain".
bool rbac_is_remote_domain();
// Raises the process to user id 0 unless the real or effective user id is 99; prints the
// platform's code on standard output when the change fails.
void rbac_priv_elevate();
// A malloc'd copy of `text` with every byte through tolower; null for a null text or no memory.
char *rbac_str_tolower(const char *text);

// May the caller run `cmd` (lower-case base name) with `opt` (null: the row without option), or,
// with `any` non-zero, with at least one of its options?  0, -1, -2, -4, -5, -6, -7, or the
// positive SQLite code of a built-in-role query that could not run.  A grant of a privileged
// command raises the process to user id 0.  Never returns -17.
int rbac_cli_check_permission(const char *cmd, const char *opt, int any);
// Row callbacks of the built-in-role query (columns Class, Property, Requested_Access_Mode, the
// role's cell, RBAC_Privileged_Mode); the context is an int result.  rbac_opt_cb: the last row
// decides.  rbac_any_opt_cb: a 0 sticks, anything else is replaced by a later row.  Both store -2
// for the empty-result call and return -1 (abort) only for a null context.
int rbac_opt_cb(void *ctx, int ncol, char **val, char **names);
int rbac_any_opt_cb(void *ctx, int ncol, char **val, char **names);
// As the exported rbac_udrole_check_permission, for at least one of the command's options.
int rbac_udrole_any_opt_check(int role_id, const char *cmd);

namespace authz {

// The name of group `gid` as a malloc'd copy in *name (kFound), from the group cache as
// rbac_role_gid does; kMissing for no such group, kNoMemory when no copy could be made.
enum class Group { kFound, kMissing, kNoMemory };
Group group_name(gid_t gid, char **name);
// Lookups the group cache has answered in this process (tests watch it).
unsigned long long group_cache_hits();
// The next lookup looks at nsswitch.conf at once instead of within a second (tests that rewrite
// it call this).
void group_sources_changed();

// Internal result: permitted without privilege elevation.  Never leaves the library.
inline constexpr int kGrantNoElevate = -17;

// The environment as far as it may grant authority: in a secure-execution process (set-user-ID,
// set-group-ID, raised capabilities) the environment comes from a less privileged caller, so
// every variable reads as unset there.
const char *trusted_env(const char *name);
// SVCEXEC_FLAG is exactly "1".
bool service_execution();

// POSIX base name of `path`, in place: trailing slashes are cut off the text, and the result
// points into it ("/" for a path of slashes only, "." for the empty text).
const char *base_name(char *path);

// The decisions over one row's values (null texts count as empty), giving 0 (permitted with
// elevation), kGrantNoElevate or -1.
// Built-in roles: the role's cell must contain the requested access; "N" or empty requests
// never run; privilege unless RBAC_Privileged_Mode is "N..." or empty.
int access_test(const char *requested, const char *cell, const char *privileged);
// Remote-domain callers: Remote_Domain_Execution "A..." allows; privilege only for "Y...".
int remote_domain_test(const char *remote_execution, const char *privileged);
// User-defined roles: as access_test on the role's udrole cell, except that a failed lookup
// gives -6 and a class and property without a udrole row are permitted with elevation, unless the
// row requests no access ("N" or empty), which is refused first.
enum class Lookup { kFailed, kNoRow, kFound };
int udrole_test(Lookup lookup, const char *cell, const char *requested, const char *privileged);

}  // namespace authz

namespace audit {
// Raises the refusal event 0x5600FD (component "KTS") naming the command as passed; `func` and
// `line` say where in the library the refusal was decided.
void refusal(const char *func, int line, const char *cmd);
}  // namespace audit

#endif  // RBAC_AUTHZ_AUTHZ_H

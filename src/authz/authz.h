// What the command-authorization subsystem offers the others: caller role resolution, privilege
// elevation, the environment tests, the lower-case copy and base name, the permission decisions
// and the audit event.
#ifndef RBAC_AUTHZ_AUTHZ_H
#define RBAC_AUTHZ_AUTHZ_H

#include <sys/types.h>

#include "db/db.h"

namespace authz {

// Group id of the group named `role`, or -1 for a null name or no such group, or
// kRoleGidNoMemory when the lookup ran out of memory (not the same as having no group).  Answered
// from the process's group cache while groups come from the group file alone and it has not changed.
inline constexpr int kRoleGidNoMemory = -2;
int rbac_role_gid(const char *role);
// True when ROLE_ID is set and begins with "remotedomain" (authz::kRemoteDomainPrefix).
bool rbac_is_remote_domain();
// Raises the process to user id 0 unless the real or effective user id is 99; prints the
// platform's code on standard output when the change fails.  A copy of the library pointed at
// other databases (db::paths::redirected) only reports the elevation to the trace.
void rbac_priv_elevate();
// A malloc'd copy of `text` with every byte through tolower; null for a null text or no memory.
char *rbac_str_tolower(const char *text);

// Row callbacks of the built-in-role join (columns Class, Property, Requested_Access_Mode, the
// role's cell, RBAC_Privileged_Mode; under the trace also the ROWIDs of the cli and mof rows and
// the option); the context is an authz::JoinRows.  rbac_opt_cb: the last row decides.
// rbac_any_opt_cb: a grant with elevation sticks, anything else is replaced by a later row.
// Both store a not-found decision for the empty-result call and return -1 (abort) only for a
// null context.
int rbac_opt_cb(void *ctx, int ncol, char **val, char **names);
int rbac_any_opt_cb(void *ctx, int ncol, char **val, char **names);

using trace::Decision;
using trace::Reason;

// The board model of the analytics platform, on which only commands marked for it run.
inline constexpr int kAnalyticsBoard = 157;
// Real or effective user id that is never raised to user id 0.
inline constexpr uid_t kExemptUid = 99;
// ROLE_ID of a remote-domain caller begins with this.
inline constexpr char kRemoteDomainPrefix[] = "remotedomain";
// Whether a role name (or ROLE_ID) names a remote-domain caller.
bool is_remote_domain_name(const char *name);

// The name of group `gid` as a malloc'd copy in *name (kFound), from the group cache as
// rbac_role_gid does; kMissing for no such group, kNoMemory when no copy could be made.
enum class GroupLookup { kFound, kMissing, kNoMemory };
GroupLookup group_name(gid_t gid, char **name);
// Lookups the group cache has answered in this process (tests watch it).
unsigned long long group_cache_hits();
// The next lookup looks at nsswitch.conf at once instead of within a second (tests that rewrite
// it call this).
void group_sources_changed();

// Statements whose plans the rbac tool's lint inspects (the rest stay with the code that runs them).
// The built-in join for the row without option: the role's column fills the %s; the command.
inline constexpr char kJoinNoOption[] =
    "SELECT Class,Property,Requested_Access_Mode,%s,RBAC_Privileged_Mode FROM mof,cli WHERE "
    "Command_Name=? AND Option='' AND Class=MOF_Class AND Property=MOF_Property;";
// Every cli row of a command, for user-defined roles: the command.
inline constexpr char kClassAny[] =
    "SELECT MOF_Class,MOF_Property, Requested_Access_Mode, RBAC_Privileged_Mode FROM cli WHERE "
    "Command_Name=?;";
// A user-defined role's cell: its column fills the %s; the class, the property.
inline constexpr char kUdroleLookup[] = "SELECT %s from udrole where Class=? and Property=?;";

// The one way to make a decision: a grant, with or without the elevation; a refusal or failure for
// every other result (never elevated).
constexpr Decision grant(bool elevate, Reason reason) { return {RBAC_OK, elevate, reason}; }
constexpr Decision refuse(int code, Reason reason) { return {code, false, reason}; }
// The reason a result code gives when nothing more precise is known: a lock, a connection, an
// argument, a statement.
Reason failure_reason(int code);

// The environment as far as it may grant authority: in a secure-execution process (set-user-ID,
// set-group-ID, raised capabilities) the environment comes from a less privileged caller, so
// every variable reads as unset there.
const char *trusted_env(const char *name);
// SVCEXEC_FLAG is exactly "1".
bool service_execution();

// POSIX base name of `path`, in place: trailing slashes are cut off the text, and the result
// points into it ("/" for a path of slashes only, "." for the empty text).
const char *base_name(char *path);

// The decisions over one row's values (null texts count as empty).
// Built-in roles: the role's cell must contain the requested access; "N" or empty requests
// never run; elevation unless RBAC_Privileged_Mode is "N..." or empty.
Decision access_decision(const char *requested, const char *cell, const char *privileged);
// Remote-domain callers: Remote_Domain_Execution "A..." allows; elevation only for "Y...".
Decision remote_domain_decision(const char *remote_execution, const char *privileged);
// User-defined roles: as access_decision on the role's udrole cell, except that a failed lookup
// is a statement failure (RBAC_EDB) and a class and property without a udrole row are permitted
// with elevation, unless the row requests no access ("N" or empty), which is refused first.
enum class Lookup { kFailed, kNoRow, kFound };
Decision udrole_decision(Lookup lookup, const char *cell, const char *requested, const char *privileged);

// The state the built-in join's row callbacks share: the decision so far, and the role's column
// and the command for the trace.  One option starts from a grant with elevation, any option from a refusal.
struct JoinRows {
  Decision decision;
  const char *column;  // "mof.<role>", for the trace; may be null
  const char *cmd;     // the command looked up, for the trace; may be null
  // Under the trace: the rows delivered, and the cli ROWID of the last one compared.
  int delivered = 0;
  long long decider = 0;
  bool has_decider = false;
};

// May the caller run `cmd` (lower-case base name) with `opt` (null: the row without option), or,
// with `any`, with at least one of its options?  The caller kinds in their fixed order, the
// analytics-platform restriction, user-defined roles and remote-domain callers, then the
// built-in join.  Decides only: the caller elevates (apply) and audits.
Decision command_decision(const char *cmd, const char *opt, bool any);
// The user-defined-role and remote-domain decisions for role id `role_id`: for `opt` (null: the
// row without option), or with `any` for at least one of the command's options.
Decision udrole_command_decision(int role_id, const char *cmd, const char *opt, bool any);

// Under the trace: the command (and option, unless `any`) has no cli row.
void trace_no_command_row(const char *cmd, const char *opt, bool any);

// Raises the process when the decision grants with elevation; returns the decision's code.
int apply(const Decision &decision);

}  // namespace authz

namespace audit {
inline constexpr int kRefusalEvent = 0x5600FD;
// Raises the refusal event kRefusalEvent (component "KTS") naming the command as passed; `func`
// and `line` say where in the library the refusal was decided.
void refusal(const char *func, int line, const char *cmd);
}  // namespace audit

#endif  // RBAC_AUTHZ_AUTHZ_H

// What the command-authorization subsystem offers the others: caller role resolution, privilege
// elevation, the environment tests, the lower-case copy, and the audit event.
#ifndef RBAC_AUTHZ_AUTHZ_H
#define RBAC_AUTHZ_AUTHZ_H

#include "db/db.h"

// Group id of the group named `role`, or -1 for a null name or no such group.
int rbac_role_gid(const char *role);
// True when ROLE_ID is set and begins with "remotedomain".
bool rbac_is_remote_domain();
// Raises the process to user id 0 unless the real or effective user id is 99; prints the
// platform's code on standard output when the change fails.
void rbac_priv_elevate();
// A malloc'd copy of `text` with every byte through tolower; null for a null text or no memory.
char *rbac_str_tolower(const char *text);

namespace authz {

// The environment as far as it may grant authority: in a secure-execution process (set-user-ID,
// set-group-ID, raised capabilities) the environment comes from a less privileged caller, so
// every variable reads as unset there.
const char *trusted_env(const char *name);
// SVCEXEC_FLAG is exactly "1".
bool service_execution();

}  // namespace authz

namespace audit {
// Raises the refusal event 0x5600FD (component "KTS") naming the command as passed; `func` and
// `line` say where in the library the refusal was decided.
void refusal(const char *func, int line, const char *cmd);
}  // namespace audit

#endif  // RBAC_AUTHZ_AUTHZ_H

/*
 * librbac — role-based access control for the switch's tools, SNMP agent and management services.
 *
 * Every call answers one question for the calling process: may the current caller, in its role and
 * execution context, do this?  The answers come from two SQLite databases that the library only
 * reads: the static database (commands, classes and the access of built-in roles) and the dynamic
 * database (the access of user-defined roles).
 *
 * Results
 *   Every function returns a 32-bit signed result code unless its block says otherwise:
 *
 *     RBAC_OK        0   permitted, may run, or success
 *     RBAC_EDENIED  -1   refused by a permission or context rule; also rbac_db_lock's failure
 *     RBAC_ENOENT   -2   no matching row (command and option, class and property, SNMP object)
 *     RBAC_ELOCK    -3   the security-account lock or the database lock was not obtained
 *     RBAC_EINVAL   -4   invalid argument: missing pointer or text, mode or index out of range,
 *                        a caller-supplied column or role name that is not a plain identifier
 *     RBAC_ENOCONN  -5   no connection record or connection for this thread, or no memory
 *     RBAC_EDB      -6   a statement failed or was aborted by its row callback
 *     RBAC_ENOROLE  -7   the caller has no role name, or no group of that name
 *     positive           an SQLite result code, passed on where a function says so
 *
 * Ownership
 *   Memory handed to callers comes from malloc/calloc/strdup or from SQLite; each function names
 *   the call that releases it (free, sqlite3_free_table, rbac_val_clean then free,
 *   rbac_cli_free_help).  Texts the library receives are never kept beyond the call.
 *
 * Threads
 *   Each thread has its own connection record (rbac_db_t), opened on the thread's first request
 *   and closed by rbac_close or when the thread ends.  A record is never shared between threads:
 *   use it only on the thread that obtained it and never close its handles yourself.
 *
 * Process-wide effects
 *   A grant of a privileged command raises the whole process to user id 0.  Re-execution in
 *   chassis context writes the environment and replaces the process image with execvp.
 */
#ifndef RBAC_H
#define RBAC_H

#include <pthread.h>

#if defined(RBAC_BUILDING_LIBRARY)
#define RBAC_EXPORT __attribute__((visibility("default")))
#else
#define RBAC_EXPORT
#endif

#ifdef __cplusplus
#define RBAC_NOEXCEPT noexcept
extern "C" {
#else
#define RBAC_NOEXCEPT
#endif

/* Result codes. */
#define RBAC_OK 0
#define RBAC_EDENIED (-1)
#define RBAC_ENOENT (-2)
#define RBAC_ELOCK (-3)
#define RBAC_EINVAL (-4)
#define RBAC_ENOCONN (-5)
#define RBAC_EDB (-6)
#define RBAC_ENOROLE (-7)

/* Group ids above this belong to user-defined roles; role id 700 + n owns the udrole column "Role<n>". */
#define RBAC_UDROLE_BASE 700

struct sqlite3;

/* The calling thread's connection record.  Owned by the library; valid on the calling thread until
 * rbac_close or the thread's end. */
typedef struct rbac_db {
  struct sqlite3 *dyn_db; /* dynamic database (user-defined roles), null until opened */
  struct sqlite3 *db;     /* static database (commands, classes, built-in roles), null until opened */
  pthread_t owner;        /* the thread that created the record */
} rbac_db_t;

/* ---- Connections and lock ------------------------------------------------------------------ */

/* Creates the process's connection key once (whatever n is); then 0 if n <= 4, else RBAC_EINVAL.
 * n is compared as unsigned, so a negative value counts as above 4. */
RBAC_EXPORT int rbac_init(unsigned int n) RBAC_NOEXCEPT;

/* 0 if n <= 4 (compared as unsigned), else RBAC_EINVAL.  Does nothing else. */
RBAC_EXPORT int rbac_check_init(unsigned int n) RBAC_NOEXCEPT;

/* The calling thread's record with the static database open in `db`, or null when it cannot be
 * opened (the thread's record, with any other connection it held, is then released). */
RBAC_EXPORT rbac_db_t *rbac_get_db(void) RBAC_NOEXCEPT;

/* As rbac_get_db, for the dynamic database in `dyn_db`. */
RBAC_EXPORT rbac_db_t *rbac_get_dyn_db(void) RBAC_NOEXCEPT;

/* Closes both connections of the calling thread and frees its record.  Returns the result of
 * clearing the thread's slot: 0, or the thread library's error (EINVAL) when no connection has
 * ever been requested in this process. */
RBAC_EXPORT int rbac_close(void) RBAC_NOEXCEPT;

/* Takes the cross-process lock that guards reads of the dynamic database: shared when exclusive
 * is 0, exclusive otherwise, waiting while a conflicting lock is held.  Returns the descriptor
 * that holds the lock (give it to rbac_db_unlock), or RBAC_EDENIED (-1).
 * The lock belongs to the returned descriptor, so two threads of one process exclude each other
 * as two processes do, and programs that take classic fcntl record locks on the same file are
 * excluded too.  A thread that holds the lock must not take it again: it would wait for itself. */
RBAC_EXPORT int rbac_db_lock(int exclusive) RBAC_NOEXCEPT;

/* Releases a lock taken by rbac_db_lock and closes its descriptor.  A negative descriptor is
 * ignored. */
RBAC_EXPORT void rbac_db_unlock(int fd) RBAC_NOEXCEPT;

/* ---- Command checks ------------------------------------------------------------------------ */


/* ---- Context attributes and handlers -------------------------------------------------------- */


/* ---- Chassis context ------------------------------------------------------------------------ */

/* Re-runs a command whose context rule is CHASSIS_CONTEXT in chassis context, when it was started
 * inside a virtual fabric (CURRENT_VF not 255) by a caller whose CHASSIS_ROLEID names a chassis
 * role.  cmd may be a path in any case; opt selects the command's option row (null: the row
 * without option); argc is not read; argv is the new run's argument vector (argv[0] names the
 * program, searched along PATH when it holds no slash).
 *
 * Does not return when the re-execution succeeds.  Otherwise: 0 carry on in the current context
 * (remote-domain caller, virtual fabrics off, context lookup failed, rule not CHASSIS_CONTEXT,
 * already in chassis context); RBAC_EDENIED no CURRENT_VF, or CHASSIS_ROLEID missing, negative
 * or naming no role (a line on standard error says which); RBAC_ENOCONN no memory;
 * RBAC_EINVAL a null or empty argv; -1 when execvp fails ("Command not found" on standard output).
 *
 * Process-wide effects, from the moment the chassis role is found, kept if execvp fails: the
 * calling thread's signal mask is emptied; CURRENT_SWITCH (this switch instance),
 * KESTOS_SWITCHNO (-1), CURRENT_VF (255) and ROLE_ID (the chassis role) are written; the
 * platform's ipcExit and kestos_exit are called; then execvp.  In a set-user-ID or otherwise
 * secure-execution process, ROLE_ID and CHASSIS_ROLEID read as unset. */
RBAC_EXPORT int set_chassis_context(const char *cmd, const char *opt, int argc,
                                    char *const argv[]) RBAC_NOEXCEPT;

/* As set_chassis_context, for the command's row without option, without the remote-domain
 * exemption and without writing CURRENT_SWITCH; its refusal lines carry no command name, and a
 * failed execvp prints "cmd :<cmd>, Command not found, rc:<rc>, errno:<errno>". */
RBAC_EXPORT int rbac_set_chassis_context(const char *cmd, int argc, char *const argv[]) RBAC_NOEXCEPT;


/* ---- SNMP ----------------------------------------------------------------------------------- */

/* SNMP objects are named by a family (exact text) and a nominator; table snmp maps them to a
 * managed-object class and property.  Of the family's rows whose Nominator is the nominator in
 * decimal or empty, the first in Nominator order is used.  None of these calls prints anything. */

/* May the caller's role read (mode 1) or write (mode 2) the object?  shortcut 1 grants reads at
 * once to role ids 0 and 600.  A built-in role (group id up to 700) is judged by its mof column,
 * a user-defined role by its udrole column, read under the security-account lock and the shared
 * database lock.  Results: 0 permitted (also, for a user-defined role, an object or class and
 * property without a row); RBAC_EDENIED; RBAC_ENOENT (built-in role: object or mof row not
 * found); RBAC_ELOCK; RBAC_EINVAL (null family, mode not 1 or 2); RBAC_ENOCONN; RBAC_EDB (a
 * statement failed, e.g. the role has no column, or the role name is not a plain identifier);
 * RBAC_ENOROLE (no role name). */
RBAC_EXPORT int rbac_snmp_check(const char *family, unsigned int nominator, int mode,
                                int shortcut) RBAC_NOEXCEPT;

/* The object's execution-context rule: 0 N/A (also no row), 1 DISALLOWED, 2 VF_CONTEXT,
 * 3 CHASSIS_CONTEXT, 4 PERMIT_BOTH_CONTEXT, 5 DEPRECATED; RBAC_ENOCONN, RBAC_EINVAL (null
 * family), RBAC_EDB. */
RBAC_EXPORT int rbac_snmp_context_get(const char *family, unsigned int nominator) RBAC_NOEXCEPT;

/* The object's admin-domain rule for reading (mode 1: AD_Type) or writing (any other mode:
 * ADWrite_Type): 0 N/A (also no row) to 8 AD0Only, as for commands; errors as above. */
RBAC_EXPORT int rbac_snmp_ad_type_get(const char *family, unsigned int nominator, int mode) RBAC_NOEXCEPT;

/* May the object be served in the current context?  chassis 1: the request is served in chassis
 * context; otherwise this switch instance's fabric must be live (id 1 to 128).  chassis_objects 1
 * lets CHASSIS_CONTEXT objects through outside chassis context.  0 allowed, RBAC_EDENIED, or the
 * lookup's error. */
RBAC_EXPORT int rbac_snmp_context_handler(const char *family, unsigned int nominator, int chassis,
                                          int chassis_objects) RBAC_NOEXCEPT;

/* May the object be read (mode 1) or written in the caller's admin domain?  In AD255 everything
 * is allowed without a lookup.  0 allowed, RBAC_EDENIED, or the lookup's error. */
RBAC_EXPORT int rbac_snmp_ad_type_handler(const char *family, unsigned int nominator, int mode) RBAC_NOEXCEPT;


/* ---- Introspection: classes, listings, help ---------------------------------------------------- */


#ifdef __cplusplus
}
#endif

#endif /* RBAC_H */

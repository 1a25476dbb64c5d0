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
 * Database values
 *   A NULL that a call reads from one statement and places into the next (a class or property
 *   looked up in udrole, a command name whose later rows are counted) reads as the empty text.
 *
 * Waits
 *   A statement that meets a writer's transaction on either database waits for it, up to three
 *   seconds, before it fails (SQLITE_BUSY, reported as a failed statement).  The cross-process
 *   lock (rbac_db_lock, and the shared lock every user-defined-role check, SNMP check, class
 *   listing and user-defined help walk takes) is waited for up to the same three seconds from
 *   the first attempt, signals included; a call that cannot get it by then fails as for a lock
 *   not obtained (RBAC_ELOCK).  The lock file may be opened by every user, so a holder that never
 *   lets go delays those calls by the bound, never longer.
 *
 * Threads
 *   Each thread has its own connection record (rbac_db_t), opened on the thread's first request
 *   and closed by rbac_close or when the thread ends; the statements it runs are prepared once per
 *   connection and kept with the record.  A record is never shared between threads: use it only
 *   on the thread that obtained it and never close its handles yourself.  Group lookups are kept
 *   in one cache per process while groups come from /etc/group alone and that file is unchanged.
 *   SQLite's memory statistics (SQLITE_CONFIG_MEMSTATUS, on by default) serialise every SQLite
 *   allocation of the process behind one mutex; a host that checks from many threads at once may
 *   switch them off with sqlite3_config before its first SQLite call.  The library never changes
 *   process-wide SQLite settings.
 *
 * Fork
 *   A child of fork never uses or closes the connections, statements and transactions its parent's
 *   thread held: it forgets them at once (they stay open, unused, until it execs or exits) and its
 *   first call opens connections of its own.  That holds for a host with one thread.  A child of a
 *   multi-threaded host may, as POSIX says, only call exec or async-signal-safe functions until it
 *   execs, and so must not call this library: another thread may have held a lock of the C
 *   library's, SQLite's or this library's at the moment of the fork.
 *
 * Process-wide effects
 *   A grant of a privileged command raises the whole process to user id 0.  Re-execution in
 *   chassis context writes the environment and replaces the process image with execvp.
 *
 * What is written after all
 *   The library changes no database content.  SQLite's own recovery may still write to the
 *   database files: opening a database that a crashed writer left with a hot journal rolls that
 *   journal back, and a connection that closes a database in WAL mode may checkpoint the log
 *   into it.  A database in WAL mode may also keep its -wal and -shm files beside it when a
 *   process ends without rbac_close (SQLite's own behaviour: the last connection to close removes
 *   them); the databases shipped with the switch use the rollback journal, which leaves nothing
 *   behind.  The first lock ever taken creates the lock file "/tmp/.__rbacdblock".
 *
 * Replaced databases
 *   Before a call uses one of the thread's connections, the library compares what the database's
 *   path names now (device, inode, size and times, one stat) with the file the connection opened.
 *   When they differ (a new file renamed over it, deleted and written again, its bytes rewritten
 *   in place) the connection's statements are finalized and it is opened again, so the call reads
 *   the file there now; a database that is gone is reported as one that cannot be opened
 *   (RBAC_ENOCONN).
 *
 * Set-user-ID hosts
 *   CURRENT_VF is read from the environment in every process, set-user-ID or not: the context
 *   rules are restrictions that the caller's environment states, so whoever starts the program
 *   chooses its value.  A host that runs set-user-ID and relies on those rules sets CURRENT_VF
 *   itself before its first check.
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
 * opened, a missing file included: the library never creates a database (the thread's record,
 * with any other connection it held, is then released). */
RBAC_EXPORT rbac_db_t *rbac_get_db(void) RBAC_NOEXCEPT;

/* As rbac_get_db, for the dynamic database in `dyn_db`. */
RBAC_EXPORT rbac_db_t *rbac_get_dyn_db(void) RBAC_NOEXCEPT;

/* Closes both connections of the calling thread and frees its record.  Returns the result of
 * clearing the thread's slot: 0, or the thread library's error (EINVAL) when no connection has
 * ever been requested in this process. */
RBAC_EXPORT int rbac_close(void) RBAC_NOEXCEPT;

/* Takes the cross-process lock that guards reads of the dynamic database: shared when exclusive
 * is 0, exclusive otherwise, waiting while a conflicting lock is held, but no longer than three
 * seconds from the first attempt (signals that arrive meanwhile do not extend it).  Returns the
 * descriptor that holds the lock (give it to rbac_db_unlock), or RBAC_EDENIED (-1), also when the
 * wait ran out.
 * The lock belongs to the returned descriptor, so two threads of one process exclude each other
 * as two processes do, and programs that take classic fcntl record locks on the same file are
 * excluded too.  Writers go first: once a caller waits for the exclusive lock, later shared
 * requests wait behind it (byte 0 of the file serves as the turnstile).  A thread that holds the
 * lock must not take it again, not even shared: it would wait for itself or for a waiting writer
 * until the wait runs out.
 * In a child process the descriptors inherited from the parent no longer hold or release the
 * parent's lock; rbac_db_unlock only closes them. */
RBAC_EXPORT int rbac_db_lock(int exclusive) RBAC_NOEXCEPT;

/* Releases a lock taken by rbac_db_lock and closes its descriptor.  A negative descriptor is
 * ignored. */
RBAC_EXPORT void rbac_db_unlock(int fd) RBAC_NOEXCEPT;

/* ---- Command checks ------------------------------------------------------------------------ */

/* May the caller run the command `cmd` with the option `opt`?  `cmd` is the tool's name as
 * invoked: a path and upper-case letters are allowed; the command is looked up by its lower-case
 * base name.  `opt` is the option exactly as stored; null or the empty text selects the command
 * without option.
 * Results: RBAC_OK permitted; RBAC_EDENIED refused by the role's permissions, not available on
 * the analytics platform, or not allowed for a remote-domain caller; RBAC_ENOENT no such command
 * or option; RBAC_ELOCK the locks of the dynamic database not obtained (user-defined roles);
 * RBAC_EINVAL `cmd` null; RBAC_ENOCONN no copy of the name or no database connection; RBAC_EDB a
 * query failed (also a role name that cannot name a permission column); RBAC_ENOROLE the caller
 * has no role name, or a built-in role has no group.  Never a positive value.
 * Side effects: a grant of a command marked privileged, and every grant while SVCEXEC_FLAG is
 * "1", raise the whole process to user id 0 (not when the real or effective user id is 99; a
 * failed change prints "ERROR: UID change error:..." on standard output and the grant stands).
 * SVCEXEC_FLAG and ROLE_ID count as unset in a set-user-ID, set-group-ID or capability-raised
 * process.  Every result but RBAC_OK raises the audit event 0x5600FD naming `cmd` as passed,
 * except RBAC_EINVAL and a failed copy of the name.  On board model 157 a failed analytics query
 * prints "sqlite3_get_table error: <code> <message>" on standard output. */
RBAC_EXPORT int rbac_cli_opt_check(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* rbac_cli_opt_check(cmd, NULL): the command without option.  The event names
 * "rbac_cli_opt_check". */
RBAC_EXPORT int rbac_cli_cmd_check(const char *cmd) RBAC_NOEXCEPT;

/* rbac_cli_opt_check with the one-character option text made of `opt`; the zero character gives
 * the command without option.  The event names "rbac_cli_opt_check". */
RBAC_EXPORT int rbac_cli_optchar_check(const char *cmd, char opt) RBAC_NOEXCEPT;

/* May the caller run the command with at least one of its options (the row without option
 * included)?  Results, side effects and event as rbac_cli_opt_check; the event names
 * "rbac_cli_any_opt_check".  On board model 157 the command's row without option must be marked
 * for the analytics platform. */
RBAC_EXPORT int rbac_cli_any_opt_check(const char *cmd) RBAC_NOEXCEPT;

/* Same as rbac_cli_any_opt_check (its event names "rbac_cli_any_opt_check"). */
RBAC_EXPORT int rbac_cli_cmd_any_option_check(const char *cmd) RBAC_NOEXCEPT;

/* Always RBAC_OK; looks at nothing. */
RBAC_EXPORT int rbac_api_check(void) RBAC_NOEXCEPT;

/* May the caller run `cmd` with `opt` (null: the command without option) as the user-defined
 * role whose group id is `role_id` (its udrole column is "Role<role_id - 700>")?  While ROLE_ID
 * begins with "remotedomain" the caller is judged as a remote-domain caller instead, by the
 * command's Remote_Domain_Execution, whatever `role_id` is.  `cmd` is used exactly as given (no
 * lower-casing, no base name).  A class and property that the udrole table does not list are
 * permitted, except for a row that requests no access ("N" or empty), which no role may run.  The dynamic database is read under the security-account lock and the shared
 * database lock, so the call waits while a writer holds the exclusive lock; remote-domain
 * callers take no lock.
 * Results: RBAC_OK, RBAC_EDENIED, RBAC_ENOENT (no such command or option), RBAC_ELOCK,
 * RBAC_EINVAL (`cmd` null), RBAC_ENOCONN, RBAC_EDB (a query failed, e.g. no column for the
 * role).  Side effects: elevation to user id 0 as for rbac_cli_opt_check; no audit event. */
RBAC_EXPORT int rbac_udrole_check_permission(int role_id, const char *cmd, const char *opt) RBAC_NOEXCEPT;


/* ---- Context attributes and handlers -------------------------------------------------------- */

/* Where a command may run.  Each command and option of the static database carries an
 * admin-domain rule, a logical-switch rule, an execution-context rule and availability flags; the
 * lookups below read one of them and the handlers judge it against the switch's current state.
 *
 * Common to the lookups: `cmd` may be a path in any letter case (the row of its lower-cased last
 * path component is read, except by rbac_get_option_context_map, which takes no base name); a
 * null `opt` and an empty one both select the command's row without option.  Results of 0 or more
 * are codes; RBAC_EINVAL for a missing command name (or map), RBAC_ENOCONN for no connection on
 * this thread or no memory, RBAC_EDB for a failed query.  They print nothing and take no lock.
 *
 * Codes: execution-context rule (CONTEXT_Type) N/A 0, DISALLOWED 1, VF_CONTEXT 2,
 * CHASSIS_CONTEXT 3, PERMIT_BOTH_CONTEXT 4, DEPRECATED 5; logical-switch rule (VF_Type) N/A 0,
 * BASE_SWITCH_ONLY 1, DEFAULT_SWITCH_ONLY 2, ALL_SWITCHES 3; admin-domain rule (AD_Type) N/A 0,
 * SwitchMember 1, PortMember 2, Allowed 3, Disallowed 4, PhysFabricOnly 5, Special 6,
 * AD0Disallowed 7, AD0Only 8.  A missing row, a null or empty value and any text that is not
 * exactly one of the names give 0.  Where several rows match, the last one delivered decides. */

/* Execution-context rule of the command and option: 0 to 5, or a negative result code. */
RBAC_EXPORT int rbac_vf_type_get(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Logical-switch rule of the command and option: 0 to 3, or a negative result code. */
RBAC_EXPORT int rbac_switch_type_get(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Admin-domain rule of the command and option: 0 to 8, or a negative result code. */
RBAC_EXPORT int rbac_ad_type_get(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Availability in access-gateway mode (AG_Available): 1 when the value begins with an upper-case
 * "Y", 2 for any other value (null and empty included), 0 when the command and option have no
 * row; or a negative result code. */
RBAC_EXPORT int rbac_ag_get(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Availability in the yes/no column that `column` names: 1 when the value begins with an
 * upper-case "Y", 2 for any other value, 4 when the command and option have no row; or a negative
 * result code.  `column` must be ASCII letters, digits and underscores (RBAC_EINVAL otherwise,
 * checked after the command name and the connection); a well-formed name that is not a column of
 * the table gives RBAC_EDB. */
RBAC_EXPORT int rbac_oxli_get(const char *cmd, const char *opt, const char *column) RBAC_NOEXCEPT;

/* One option row of a command with its execution-context rule.  Allocated zero-filled by the
 * library; owned by the caller, who releases it with free. */
typedef struct rbac_opt_ctx_entry {
  char option[256]; /* the row's Option, cut at 255 characters, NUL-terminated */
  int context;      /* the row's CONTEXT_Type as a code, 0 to 5 */
} rbac_opt_ctx_entry;

/* The caller's record for rbac_get_option_context_map. */
typedef struct rbac_opt_ctx_map {
  char cmd[256];                /* in: the bare command name (no path), NUL-terminated */
  rbac_opt_ctx_entry **entries; /* in/out: null before the first call; then the list, ended by
                                   the first null pointer */
  int count;                    /* in/out: 0 before the first call; the number of records */
} rbac_opt_ctx_map;

/* Appends one record per option row of map->cmd (lower-cased, no base name taken) whose Option
 * and CONTEXT_Type are not null, in the order the database delivers them, behind any records an
 * earlier call left.  The list is allocated on the first call (even when nothing is found) and
 * grows as needed; it always ends with a null pointer.  `entries` must be null or a list that this
 * function allocated.  Results: 0; RBAC_EINVAL for a null map or a cmd without a NUL in its 256
 * bytes; RBAC_ENOCONN for no connection or no memory for the name; RBAC_EDB when the query fails,
 * when no record or list could be allocated, and when the command has no row at all (the list is
 * then allocated and empty).  On every result the caller owns the list and every record in it and
 * releases each record and then the list with free; count is left unchanged when nothing is
 * appended. */
RBAC_EXPORT int rbac_get_option_context_map(rbac_opt_ctx_map *map) RBAC_NOEXCEPT;

/* Handlers.  Each prints its refusal or lookup error as one line on standard output and nothing
 * on standard error.  A refusal that names the command reads "<cmd> [with option <opt> ]<message>",
 * the option piece present whenever `opt` is not null. */

/* May the command run in the caller's current execution context?  A caller whose ROLE_ID begins
 * with "remotedomain" gets 0 at once (no lookup, no output, no event).  Otherwise the lower-cased
 * name (path kept) goes with `opt` to rbac_vf_type_handler when virtual fabrics are enabled, else
 * to rbac_ad_type_handler, and their result is returned.  Every non-zero result raises the
 * command-refusal audit event once, naming `cmd` as passed (the empty text for a null `cmd`).
 * RBAC_ENOCONN, with nothing printed and no event, when the lower-cased copy cannot be made. */
RBAC_EXPORT int rbac_context_type_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Judges the execution-context rule against CURRENT_VF (255: chassis context; another value of 0
 * or more: the caller's fabric id, which must equal the fabric id that the platform reports for
 * this switch instance).  0 may run; -1 refused, reason printed; a negative lookup result after
 * the line "Error finding VF type: <n>".  A VF_CONTEXT command inside its fabric is judged further
 * by rbac_switch_type_handler, whose result is returned.  CURRENT_VF unset or negative refuses. */
RBAC_EXPORT int rbac_vf_type_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Judges the logical-switch rule: base switch only, default switch only, or any.  0 may run; -1
 * refused, reason printed; a negative lookup result after "Error finding VF type: <n>". */
RBAC_EXPORT int rbac_switch_type_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Judges the admin-domain rule against the caller's current admin domain (a number above 255
 * counts as AD0).  A domain that is not active refuses every command.  0 may run; -1 refused,
 * reason printed; a negative lookup result after "Error finding AD type: <n>". */
RBAC_EXPORT int rbac_ad_type_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* Availability of the oxli attribute: always 1.  Reads neither argument, prints nothing. */
RBAC_EXPORT int rbac_oxli_type_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;

/* May the command run on this switch instance with respect to access-gateway mode?  Note the
 * sense: 1 may run (the instance has no access-gateway marker, or the command and option are
 * marked available in that mode); 0 refused, after the line
 * "Error: This command is not supported in AG mode" (also when the lookup fails).  Without a
 * marker the permission database is not read. */
RBAC_EXPORT int rbac_ag_handler(const char *cmd, const char *opt) RBAC_NOEXCEPT;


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

/* Access modes, shared by the class, SNMP and help checks:
 *   0 "N" none, 1 "O" read, 2 "M" write, 3 "OM" both.
 * An access cell grants every requested letter string that it contains ("OM" grants "O" and "M"). */

/* The letter string of an access mode, or null for a mode above 3 (compared as unsigned, so a
 * negative mode gives null).  The strings are the library's constants: never free or change them. */
RBAC_EXPORT const char *rbac_mode_str(unsigned int mode) RBAC_NOEXCEPT;

/* A list of properties of one class to check, allocated and owned by the caller; the library reads
 * the names and writes the results, and keeps nothing after the call. */
typedef struct rbac_props {
  int nprops;   /* entries in both arrays; 0 or less means the class as a whole */
  char **props; /* nprops property names, checked in this order; read only */
  int *results; /* nprops result codes, written up to and including the first that is not 0 */
} rbac_props_t;

/* May the caller's own role (the platform's role name, used as a column of the static `mof` table)
 * access `class_name` in `mode` (1 read, 2 write), as a whole or property by property?
 *   props null or props->nprops <= 0: the class row (empty property) decides.
 *   Otherwise each property is checked in order and its code stored in props->results; the walk
 *   stops at the first code that is not 0, writes its position to *failed_index (when
 *   failed_index is not null) and returns that code.  Later results keep what the caller put
 *   there; when every property is granted, *failed_index is left untouched.
 * Results: RBAC_OK granted; RBAC_EDENIED the cell is null, empty, begins with "N" or lacks the
 * mode's letters; RBAC_ENOENT no row for the class and property; RBAC_EINVAL null class name or a
 * mode other than 1, 2 or 3 (0 and above 3 before anything is written; mode 3 passes this test and
 * is refused by the first property's check, so with a list results[0] and *failed_index are
 * written); RBAC_ENOCONN no connection for this thread; RBAC_EDB the statement failed (the role
 * has no column in `mof`, or its name is not a plain identifier); RBAC_ENOROLE no role name.
 * Reads the static database without a lock; no privilege change, no audit event. */
RBAC_EXPORT int rbac_class_check(const char *class_name, rbac_props_t *props, unsigned int mode,
                                 int *failed_index) RBAC_NOEXCEPT;

/* Return 0 and touch nothing: the caller allocates and frees the arrays of an rbac_props_t. */
RBAC_EXPORT int rbac_props_init(rbac_props_t *props) RBAC_NOEXCEPT;
RBAC_EXPORT int rbac_props_clean(rbac_props_t *props) RBAC_NOEXCEPT;

/* One record of a listing. */
typedef struct rbac_val {
  char *class_name; /* the row's Class (strdup'd), or null when the listing blanks it */
  char *property;   /* the row's Property, empty for a class-level row (strdup'd), or null */
  char *role;       /* the role spoken of: a result column's name, or a user-defined role's group
                       name (strdup'd), or null */
  int mode;         /* the cell decoded exactly: "N" 0, "O" 1, "M" 2, "OM" 3, any other text 0 */
} rbac_val_t;

/* The listings below hand back, on RBAC_OK, *vals: one zero-filled malloc'd block of *nvals
 * records, owned by the caller, who releases it with rbac_val_clean(*vals, *nvals) and then
 * free(*vals).  Unless a block says otherwise, on failure the outputs are not written and nothing
 * is left to free.  A statement that fails, finds no row at all, meets a null cell or an unexpected
 * column layout, or runs out of memory ends the listing with RBAC_EDB after the line
 * "sqlite3_exec error: <SQLite code> <SQLite message>" on standard output. */

/* The roles of the static database: one record per column of `mof` after Class and Property, in
 * table order, with `role` the column's name and `mode` its cell in the row whose ROWID is 1;
 * class_name and property are null.  RBAC_OK, RBAC_ENOCONN (checked first), RBAC_EINVAL (a null
 * output pointer), RBAC_EDB. */
RBAC_EXPORT int rbac_role_retrieve(rbac_val_t **vals, int *nvals) RBAC_NOEXCEPT;

/* The classes: one record per class-level row of `mof` (empty Property), with class_name and
 * `mode` the decoded Root cell; property and role are null.  Results as rbac_role_retrieve. */
RBAC_EXPORT int rbac_class_retrieve(rbac_val_t **vals, int *nvals) RBAC_NOEXCEPT;

/* Everything one role may do: one record per row of its permission column, with every field set
 * (`role` is the column's name).  A role whose group id is above RBAC_UDROLE_BASE is read from
 * the dynamic `udrole` column "Role<gid - 700>" (without the dynamic-database locks; a cell "I"
 * decodes to 0 here); any other role name, one without a group included, is read from the `mof`
 * column of that name, and must then be a plain identifier (ASCII letters, digits, underscores).
 * RBAC_EINVAL null or empty role, null output pointer (checked before any connection), or a `mof`
 * role name that is not a plain identifier; RBAC_ENOCONN; RBAC_EDB. */
RBAC_EXPORT int rbac_perms_role_query(const char *role, rbac_val_t **vals, int *nvals) RBAC_NOEXCEPT;

/* What every role may do on one class: first one record per `mof` column after Class and
 * Property for each `mof` row of the class, then, from the dynamic database (read under the
 * security-account lock and the database lock, released in reverse order), one record per
 * user-defined role column of each `udrole` row of the class whose cell is not "I" and whose group
 * (700 + the column's number) exists, with `role` the group's name.  Records are packed; the block
 * may hold zeroed spare records past *nvals, which rbac_val_clean and free handle alike.
 * Results: RBAC_OK; RBAC_ENOCONN no connection (checked first); RBAC_EINVAL null or empty class,
 * null output pointer; RBAC_EDB the `mof` statement failed ("sqlite3_exec error: ..." as above,
 * outputs not written).  After the `mof` records are written to the outputs:
 *   RBAC_ELOCK a lock not taken, RBAC_ENOCONN no dynamic connection, RBAC_EDB a record without
 *   one: the outputs hold the `mof` records, which the caller releases as on RBAC_OK;
 *   RBAC_EDB the `udrole` statement failed or found no row: the line
 *   "sqlite3_exec error111: <SQLite code> <SQLite message>" on standard output, every record
 *   freed, *vals set to null and *nvals to 0. */
RBAC_EXPORT int rbac_perms_class_query(const char *class_name, rbac_val_t **vals, int *nvals) RBAC_NOEXCEPT;

/* Frees the texts of nvals records of a listing and sets them to null; the block itself and every
 * `mode` are left alone (free the block with free).  Calling it twice is harmless.  RBAC_OK
 * (nothing done for nvals <= 0), RBAC_EINVAL for a null array. */
RBAC_EXPORT int rbac_val_clean(rbac_val_t *vals, int nvals) RBAC_NOEXCEPT;

/* The help cursor, allocated and zero-filled by the caller, filled by the library.  The texts
 * point into `table` and stay valid until the next call that hands back a command or
 * rbac_cli_free_help; never free them yourself. */
typedef struct rbac_cli_help {
  const char *command_name;             /* Command_Name of the command handed back */
  const char *option;                   /* its Option (empty for the command without option) */
  const char *standby_available;        /* its Standby_Available */
  const char *platform_type;            /* its Platform_Type */
  const char *version;                  /* its Version */
  const char *help;                     /* its Help text */
  char **table;                         /* SQLite result table owning the texts; release it only
                                           with rbac_cli_free_help */
  const char *analytics_mode_available; /* its Analytics_Mode_Available */
  const char *privileged_mode;          /* its RBAC_Privileged_Mode */
} rbac_cli_help_t;

/* The next command, from *pos on, that the caller's role may run: the help listing's walk over the
 * static `cli` table in ROWID order.  Start with a zeroed cursor and *pos 0 and call repeatedly;
 * release the cursor with rbac_cli_free_help after each command and once more after the last call.
 * A call that hands back a command fills the cursor (releasing the table it held) and moves *pos
 * past that command's later rows; a call that finds no further command leaves the cursor as it
 * was (and *pos past the rows it passed over), so a cursor freed after each command shows a null
 * command_name at the end.
 * `area` 0 lists every functional area, 1 to 11 one area (compared ignoring case).  Hidden rows
 * (Hidden beginning with "Y") are never handed back.  Built-in roles see rows whose `mof` cell
 * contains the requested access, remote-domain callers (role name beginning with "remotedomain")
 * rows whose Remote_Domain_Execution holds an "A", user-defined roles (group id above
 * RBAC_UDROLE_BASE) are passed on to rbac_udrole_get_help with their column "Role<gid - 700>".
 * A row that requests no access (empty or "N") is shown to no role.
 * Results: RBAC_OK a command handed back, or the walk is over; RBAC_EINVAL null cursor or
 * position, area above 11; RBAC_ENOCONN; RBAC_ENOROLE no role name; a positive SQLite code when a
 * row cannot be read (the cursor as it was; also for a role name that names no `mof` column or is
 * not a plain identifier, SQLITE_ERROR) or when counting the command's later rows failed (cursor
 * filled, *pos unchanged); for user-defined roles, rbac_udrole_get_help's result.  A caller that
 * stops at any result but RBAC_OK therefore never mistakes a failed walk for a finished one.
 * Side effect: a command handed back whose RBAC_Privileged_Mode begins with "Y" raises the whole
 * process to user id 0 (unless its real or effective user id is 99). */
RBAC_EXPORT int rbac_cli_next_help_get(rbac_cli_help_t *help, int *pos, unsigned int area) RBAC_NOEXCEPT;

/* As rbac_cli_next_help_get for the user-defined role whose `udrole` column is `column` (a plain
 * identifier), reading the dynamic database under the security-account lock and the database
 * lock, both released before it returns.  Rows without a `udrole` row for their class and
 * property are passed over; the walk ends at the first ROWID without a `cli` row.
 * Results: RBAC_OK a command handed back, or the walk is over; RBAC_EINVAL null or malformed
 * column, null cursor or position, area above 11; RBAC_ELOCK; RBAC_ENOCONN; a positive SQLite code
 * when a statement failed (the cursor is filled and *pos unchanged when the count failed).
 * Same privilege side effect, taken after the locks are released. */
RBAC_EXPORT int rbac_udrole_get_help(const char *column, rbac_cli_help_t *help, int *pos,
                                     unsigned int area) RBAC_NOEXCEPT;

/* Releases the cursor's table and sets every field to null.  A null cursor, or one already
 * released, is left alone. */
RBAC_EXPORT void rbac_cli_free_help(rbac_cli_help_t *help) RBAC_NOEXCEPT;


#ifdef __cplusplus
}
#endif

#endif /* RBAC_H */

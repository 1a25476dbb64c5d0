// What the introspection subsystem offers the others: the access-mode letters and the row callback
// that judges one access cell against a requested mode (the SNMP check uses both), and, for its
// own sources and tests, the per-property check, the listing accumulator with its row callbacks,
// and the help walk's skip step.
#ifndef RBAC_INTROSPECT_INTROSPECT_H
#define RBAC_INTROSPECT_INTROSPECT_H

#include "db/db.h"

// ---- Access modes and the cell test (shared) --------------------------------------------------

namespace introspect {
// Every row of one class in mof (the class); the rbac tool's lint inspects its plan.
inline constexpr char kMofClass[] = "SELECT * FROM mof WHERE Class=?;";

// Mode 0 "N", 1 "O", 2 "M", 3 "OM"; null for any mode above 3, compared as unsigned.  The texts
// are constants: never freed, never changed.  (The exported rbac_mode_str.)
const char *mode_letters(unsigned int mode);
}  // namespace introspect

// The state one check hands to introspect::rbac_class_cb; it lives on the checking function's stack.
struct rbac_class_ctx {
  int result;            // the verdict; set to 0 before the statement, overwritten by every call
  const char *mode_str;  // the requested mode's letters, from rbac_mode_str ("O" or "M")
};

namespace introspect {

// Row callback (sqlite3_exec form) over rows whose third value is the role's access cell, e.g.
// "SELECT Class,Property,<role> FROM ...".  `ctx` is an rbac_class_ctx.  Sets ctx->result:
//   RBAC_ENOENT  the empty-result call (no row values), which every connection makes;
//   RBAC_EDENIED the cell is null, empty or begins with "N", or does not contain ctx->mode_str
//                (case-sensitive substring test; a row with fewer than three values counts as a
//                null cell, and so does a null mode_str);
//   RBAC_OK      the cell contains ctx->mode_str.
// Every row overwrites the result, so the last row delivered decides.  Always returns 0; a null
// ctx is left alone.
int rbac_class_cb(void *ctx, int ncol, char **val, char **names);

// One property's check for the caller's role: the property `prop` of class `cls`, or the class
// row (empty Property) when prop is null, in mode 1 or 2.  The results of rbac_class_check;
// mode 3 is refused here (RBAC_EINVAL).
int rbac_class_prop_check(const char *cls, const char *prop, unsigned int mode);

}  // namespace introspect

// ---- Listings -------------------------------------------------------------------------------

// The accumulator a listing hands to its row callbacks; lives on the listing's stack and owns
// what it gathered until release() hands it to the caller.  vals is one calloc'd block of exactly
// the records gathered (grown by one reallocation per row, without spare room, except the zeroed
// records rbac_udrole_val_cb leaves past nvals for missing groups); each text is a separate
// strdup.  Whatever is not released is freed (rbac_val_clean, then free) when the accumulator
// goes.  The two fields are for reading; only the row callbacks change them.
struct rbac_val_list {
  rbac_val_list() = default;
  rbac_val_list(const rbac_val_list &) = delete;
  rbac_val_list &operator=(const rbac_val_list &) = delete;
  ~rbac_val_list() { reset(); }
  // Hands the records over: *out_vals and *out_nvals receive them, the accumulator is left empty.
  void release(rbac_val_t **out_vals, int *out_nvals);
  // Frees every record gathered so far.
  void reset();

  int nvals = 0;
  rbac_val_t *vals = nullptr;
};

namespace introspect {

// Row callback over `mof` or `udrole` rows whose first two columns are Class and Property (names
// compared ignoring case): one record per later column, `role` the column's name.  Returns
// non-zero, aborting the statement, for the empty-result call, fewer than three columns, another
// layout, a null cell, or no memory; records already counted stay owned by the accumulator.
int rbac_val_cb(void *list, int ncol, char **val, char **names);

// Row callback over whole `udrole` rows (Class_Name, Class, Property, Class_ID, then "Role<n>"
// columns; the first four names compared ignoring case): one record per role column whose cell is
// not exactly "I" and whose group 700 + n exists, `role` the group's name.  Aborts as
// rbac_val_cb does (empty result, short or unexpected layout, a null role cell, no memory).
int rbac_udrole_val_cb(void *list, int ncol, char **val, char **names);

}  // namespace introspect

// ---- Help walk ------------------------------------------------------------------------------

namespace introspect {
// The built-in and remote-domain walks' row statement: one row per `cli` row from the position on
// (the ROWID after which to read), in ROWID order, joined with the `mof` row stored first (lowest
// ROWID) of those with its class and property, as the one-row statement "... FROM cli,mof WHERE
// MOF_Class=Class AND MOF_Property=Property AND cli.ROWID=<n>" delivers it first.  The grouping by
// cli.ROWID follows the outer loop's order, so it adds no sort, and min() makes SQLite take every
// other column from the row holding the least mof.ROWID, whatever order the plan (an automatic
// index on mof, say) delivers a class's repeated rows in.  The last column is 0 for a `cli` row
// without a `mof` row.  The role's column fills the %s of kBuiltinRows; for a remote-domain
// caller the cell is Remote_Domain_Execution.
inline constexpr char kBuiltinRows[] =
    "SELECT Command_Name,Option,Requested_Access_Mode,%s,Help,Standby_Available,Platform_Type,Hidden,"
    "Version,Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode,cli.ROWID,min(mof.ROWID) IS NOT "
    "NULL FROM cli LEFT JOIN mof ON MOF_Class=Class AND MOF_Property=Property WHERE cli.ROWID>? GROUP BY "
    "cli.ROWID ORDER BY cli.ROWID";
inline constexpr char kRemoteRows[] =
    "SELECT Command_Name,Option,Requested_Access_Mode,Remote_Domain_Execution,Help,Standby_Available,"
    "Platform_Type,Hidden,Version,Functional_Area,Analytics_Mode_Available,RBAC_Privileged_Mode,cli.ROWID,"
    "min(mof.ROWID) IS NOT NULL FROM cli LEFT JOIN mof ON MOF_Class=Class AND MOF_Property=Property WHERE "
    "cli.ROWID>? GROUP BY cli.ROWID ORDER BY cli.ROWID";

// The accepted row of the built-in or remote-domain walk sits in help->table (column layout of
// that walk's row statement).  Points the cursor's texts into it and moves *pos past the
// accepted row (ROWID *pos + 1) and the later rows of the same command that have a `mof` row.
// Returns 0, or the SQLite code of the failed count (cursor filled, *pos unchanged).
int rbac_help_skip(rbac_cli_help_t *help, int *pos, sqlite3 *conn);

}  // namespace introspect

#endif  // RBAC_INTROSPECT_INTROSPECT_H

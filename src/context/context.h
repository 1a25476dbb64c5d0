// What the execution-context subsystem offers the others: the row callbacks that decode a
// command's context attributes, for any statement that selects such a column, and the membership
// test of the local switch.  The lookups and handlers themselves are exported (include/rbac.h, section
// "Context attributes and handlers") and may be called from inside the library as they are.
#ifndef RBAC_CONTEXT_CONTEXT_H
#define RBAC_CONTEXT_CONTEXT_H

#include "authz/authz.h"

// ---- Row callbacks -----------------------------------------------------------------------------
// All have the sqlite3_exec shape and rely on the connection's empty-result callbacks: a query
// that finds nothing calls them once with `val` null.  They read the first selected column,
// store their verdict through `ctx` and return 0, so where several rows match the last one
// delivered decides.  A null `ctx` aborts the statement (non-zero return) without storing.

// `ctx` is an int*.  Store the code of the name in the first column within its list (exact,
// case-sensitive comparison): execution-context rule 0..5, logical-switch rule 0..3, admin-domain
// rule 0..8.  No row, a null or empty value and any text that is not one of the names store 0.
int rbac_context_type_cb(void *ctx, int ncol, char **val, char **names);
int rbac_switch_type_cb(void *ctx, int ncol, char **val, char **names);
int rbac_ad_type_cb(void *ctx, int ncol, char **val, char **names);

// `ctx` is an int*.  Yes/no flags by their first character: an upper-case 'Y' stores 1, any other
// value (null and empty included) stores 2.  No row stores 0 (AG_Available) or 4 (the caller-named
// availability column of rbac_oxli_get).
int rbac_ag_available_cb(void *ctx, int ncol, char **val, char **names);
int rbac_oxli_available_cb(void *ctx, int ncol, char **val, char **names);

// `ctx` is an rbac_opt_ctx_map*; the statement selects Option then CONTEXT_Type.  Each call first
// makes sure the map has a list (64 null slots, calloc'd); then, for a row whose two values are
// both non-null, appends a calloc'd rbac_opt_ctx_entry (Option cut at 255 characters,
// CONTEXT_Type decoded as rbac_context_type_cb does) and sets `count` to the number of records.
// A full list is doubled with realloc, the new slots zeroed, so it always ends with a null
// pointer; `entries` must therefore be null or a list this callback allocated.  Returns 0 to go
// on; -1 for the no-row call and for fewer than two columns; -5 when the list or a record cannot
// be allocated (records appended before stay).  Every non-zero return aborts the statement.
int rbac_option_context_cb(void *ctx, int ncol, char **val, char **names);

namespace context {

// Whether this process's switch instance belongs to the caller's current admin domain, asked by
// its node name (getMySwitch, kestos_fcsw_instances, fgetNodeName, ad_get_switch_access_ng).
// An instance number without a record in the platform's table is not a member.
bool switch_is_member();

// The caller's current admin-domain number from geps_ad_code; above 255 (unsigned) counts as 0.
unsigned current_ad();

}  // namespace context

#endif  // RBAC_CONTEXT_CONTEXT_H

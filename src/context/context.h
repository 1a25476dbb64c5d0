// What the execution-context subsystem offers the others: the row callbacks that decode a
// command's context attributes, for any statement that selects such a column, and the membership
// test of the local switch.  The lookups and handlers themselves are exported (include/rbac.h, section
// "Context attributes and handlers") and may be called from inside the library as they are.
#ifndef RBAC_CONTEXT_CONTEXT_H
#define RBAC_CONTEXT_CONTEXT_H

#include "authz/authz.h"

namespace context {

using trace::Decision;

// ---- Row callbacks -----------------------------------------------------------------------------
// All have the sqlite3_exec shape and rely on the connection's empty-result callbacks: a query
// that finds nothing calls them once with `val` null.  They read the first selected column,
// store their ruling through `ctx` and return 0, so where several rows match the last one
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

// The single-attribute lookups of the exported getters (rbac_vf_type_get reads CONTEXT_Type,
// rbac_switch_type_get VF_Type, rbac_ad_type_get AD_Type, rbac_ag_get AG_Available), with their
// results.
enum class Attribute { kContextType, kVfType, kAdType, kAgAvailable };
int attribute(Attribute which, const char *cmd, const char *opt);
// The lookup of CONTEXT_Type for a command and option (the command, the option); the rbac tool's
// lint inspects its plan.
inline constexpr char kContextOption[] = "SELECT CONTEXT_Type FROM cli WHERE Command_Name=? AND Option=?;";

// ---- Context decisions ---------------------------------------------------------------------------
// The rules are pure decisions: they ask the platform what they need, in the order the rules
// name, and return the result with the message to print.  The command handlers print it once,
// after deciding (print); the SNMP handlers, whose agent reports refusals itself, never do.

// What a refusal prints.
enum class Message : uint8_t {
  kNone,
  kVfLookupFailed,      // "Error finding VF type: <code>"
  kAdLookupFailed,      // "Error finding AD type: <code>"
  kContextUnavailable,  // "Context unavailable", "Environment information is not available"
  kFabricDeleted,       // "<fid> VF ID is deleted"
  kFabricChanged,       // "VF ID of switch instance is changed, Please logout"
  kNotInVfEnvironment,  // "Not allowed to execute in VF environment"
  kContextNotKnown,     // "Context is not known"
  kOnlyVfContext,       // "<cmd> [with option <opt> ]should be executed in only VF context"
  kOnlyBaseSwitch,      // "<cmd> [with option <opt> ]should be executed only in base switch"
  kOnlyDefaultSwitch,   // "<cmd> [with option <opt> ]should be executed only in default switch"
  kAdDeactivated,       // "Current AD has been deactivated. Please Logout."
  kAdDeleted,           // "Current AD has been deleted. Please Logout."
  kAdSwitchMember,      // "Operation allowed only if the local switch is part of the current AD"
  kAdDisallowed,        // "Operation not allowed in AD1-AD254 context"
  kAdPhysFabricOnly,    // "Operation allowed only in AD255 context"
  kAd0Disallowed,       // "Operation allowed only in AD255 context or AD0 context (if no ADs ...)"
  kAd0Only,             // "Operation allowed only in AD0 context and if no ADs are configured"
  kAdUnknown,           // "Unknown AD context"
  kAgUnsupported,       // "Error: This command is not supported in AG mode"
};

struct Ruling {
  Decision decision;
  Message message = Message::kNone;
  int number = 0;  // kFabricDeleted: the fabric id; the lookup failures: their result
};

// Prints the ruling's message for the command `cmd` (as the handler was given it) and `opt`.
void print(const Ruling &ruling, const char *cmd, const char *opt);
// The exported handlers' one shape: the decision, its message printed, the result traced as
// `handler`'s.  Returns the decision's code.
int handle(const char *handler, Ruling (*decide)(const char *, const char *), const char *cmd,
           const char *opt);

// The execution-context rule `code`, in chassis context (`in_chassis`) or inside a live fabric
// that is the caller's.  CHASSIS_CONTEXT runs outside chassis context only with
// `chassis_outside` (always for commands; for SNMP objects when the agent lets them through).
// VF_CONTEXT inside the fabric is allowed here; a command then also meets its logical-switch rule.
Ruling context_rule(int code, bool in_chassis, bool chassis_outside);
// The logical-switch rule `code` (VF_Type) against the base and the default switch.
Ruling switch_rule(int code);
// The admin-domain rule `code` in admin domain `ad` (current_ad), for an active domain.
Ruling ad_rule(int code, unsigned ad);

// The whole decisions of the exported handlers, without printing.
Ruling vf_ruling(const char *cmd, const char *opt);      // rbac_vf_type_handler
Ruling switch_ruling(const char *cmd, const char *opt);  // rbac_switch_type_handler
Ruling ad_ruling(const char *cmd, const char *opt);      // rbac_ad_type_handler
Ruling ag_ruling(const char *cmd, const char *opt);      // rbac_ag_handler (RBAC_OK may run)

// Whether this process's switch instance belongs to the caller's current admin domain, asked by
// its node name (getMySwitch, kestos_fcsw_instances, fgetNodeName, ad_get_switch_access_ng).
// An instance number without a record in the platform's table is not a member.
bool switch_is_member();

// The caller's current admin-domain number from geps_ad_code; above 255 (unsigned) counts as 0.
unsigned current_ad();

}  // namespace context

#endif  // RBAC_CONTEXT_CONTEXT_H

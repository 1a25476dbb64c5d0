// The schema's names and encodings: table names, the 32-entry name table and its rule codes,
// access cells, identifier checks, role columns, and the context values the rules compare.
// Part of db/db.h.
#ifndef RBAC_DB_SCHEMA_H
#define RBAC_DB_SCHEMA_H

#include "rbac.h"
#include "trace/trace.h"

namespace schema {
inline constexpr const char *kCli = trace::table_name(trace::Table::kCli);
inline constexpr const char *kMof = trace::table_name(trace::Table::kMof);
inline constexpr const char *kSnmp = trace::table_name(trace::Table::kSnmp);
inline constexpr const char *kUdrole = trace::table_name(trace::Table::kUdrole);

// The 32-entry name table: consecutive slices, each opening with its own "N/A" so that the
// position within the slice is the code.
//   0..8   admin-domain rules (AD_Type, ADWrite_Type)
//   9..12  logical-switch rules (VF_Type)
//   13..18 execution-context rules (CONTEXT_Type)
//   19..30 functional areas (Functional_Area); area n (1..11) is entry 19 + n
//   31     "N/A"
extern const char *const kNames[32];
inline constexpr int kAdBase = 0, kAdCount = 9;
inline constexpr int kVfBase = 9, kVfCount = 4;
inline constexpr int kContextBase = 13, kContextCount = 6;
inline constexpr int kAreaBase = 19, kAreaCount = 12;

// Admin-domain rule codes.
enum AdRule {
  kAdNA,
  kSwitchMember,
  kPortMember,
  kAdAllowed,
  kAdDisallowed,
  kPhysFabricOnly,
  kSpecial,
  kAd0Disallowed,
  kAd0Only
};
// Logical-switch rule codes.
enum VfRule { kVfNA, kBaseSwitchOnly, kDefaultSwitchOnly, kAllSwitches };
// Execution-context rule codes.
enum ContextRule { kCtxNA, kCtxDisallowed, kVfContext, kChassisContext, kPermitBothContext, kDeprecated };

// Exact, case-sensitive decoding; null, empty and unknown texts give 0 ("N/A").
int ad_code(const char *name);
int vf_code(const char *name);
int context_code(const char *name);
// Functional area n (1..11) or null outside that range.
const char *area_name(int n);

// The access modes, by number: 0 "N", 1 "O", 2 "M", 3 "OM".
inline constexpr const char *kCellModes[] = {"N", "O", "M", "OM"};
// A udrole cell that gives the role no entry of its own.
inline constexpr const char *kNoEntry = "I";

// Access cells.  A cell grants every requested text that it contains (substring test).
bool cell_grants(const char *cell, const char *requested);
// Exact decoding for listings: "N" 0, "O" 1, "M" 2, "OM" 3, anything else 0.
int cell_mode(const char *cell);

// First-character flags; a null text counts as empty.
inline bool starts_with(const char *text, char c) { return text != nullptr && text[0] == c; }
inline bool is_empty(const char *text) { return text == nullptr || text[0] == '\0'; }

// ASCII letters, digits and underscores, at least one character: safe to place as an identifier.
bool is_plain_identifier(const char *name);

// The udrole column of role id `role_id`: "Role<n>" with n = role_id - RBAC_UDROLE_BASE, computed
// wide so that no role id overflows.  Always a plain identifier or "Role-<n>".
class RoleColumn {
 public:
  explicit RoleColumn(long long role_id);
  const char *name() const { return text_; }

 private:
  char text_[32];
};
// The role id a udrole column stands for: RBAC_UDROLE_BASE + n, n read from the fifth character
// on as strtol reads it (no digits: 0; a name shorter than "Role" reads as no digits).  False
// when the sum is no role id (negative, beyond int, or n out of range).
bool role_column_id(const char *column, long long *role_id);

// First characters the rules test: Remote_Domain_Execution and Analytics_Mode_Available allow
// with kAllowedMark, AG_Available with kAvailableMark.
inline constexpr char kAllowedMark = 'A';
inline constexpr char kAvailableMark = 'Y';

// What an execution-context rule (CONTEXT_Type code) means in chassis context or inside a
// fabric, and an admin-domain rule (AD_Type, ADWrite_Type code), in the words the rbac tool
// prints; codes outside the slices read as N/A.
const char *context_rule_meaning(int code, bool in_chassis);
const char *ad_rule_meaning(int code);

// ---- Context values ----
// CURRENT_VF of a caller working in chassis context.
inline constexpr int kChassisVf = 255;
// CURRENT_VF (null: unset) read as the rules read it: strtol, base 10.
struct VfRead {
  trace::VfReading reading;
  long number;
};
VfRead read_current_vf(const char *text);
// AD255, the admin domain of the physical fabric and the last one: geps_ad_code above it
// (compared as unsigned) counts as AD0.
inline constexpr unsigned kPhysicalFabricAd = 255;
inline constexpr unsigned kAd0 = 0;
// Fabric ids of live virtual fabrics.
inline constexpr int kFirstLiveFid = 1, kLastLiveFid = 128;
inline constexpr bool live_fabric(int fid) { return fid >= kFirstLiveFid && fid <= kLastLiveFid; }
// The default logical switch's instance.
inline constexpr int kDefaultSwitch = 0;
}  // namespace schema

#endif  // RBAC_DB_SCHEMA_H

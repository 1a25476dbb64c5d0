// Name table, name-list decoders and access-cell helpers.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "db/schema.h"

namespace schema {

// Turns the names stored in rule and access columns into small codes, and codes back into names or
// explanations. Position in this table is the encoding: the decoders search one slice each and
// return the offset from its opening "N/A", so moving, adding or removing an entry shifts codes
// unless the slice constants and enums change with it. The functions keep no state and can be
// called in any order.
const char *const kNames[32] = {
    // Admin-domain rules.
    "N/A", "SwitchMember", "PortMember", "Allowed", "Disallowed", "PhysFabricOnly", "Special",
    "AD0Disallowed", "AD0Only",
    // Logical-switch rules.
    "N/A", "BASE_SWITCH_ONLY", "DEFAULT_SWITCH_ONLY", "ALL_SWITCHES",
    // Execution-context rules.
    "N/A", "DISALLOWED", "VF_CONTEXT", "CHASSIS_CONTEXT", "PERMIT_BOTH_CONTEXT", "DEPRECATED",
    // Functional areas, selected by index 1..11 in this order.
    "N/A", "Diagnostics", "Zoning", "Security", "FabricRouting", "PortConfig", "SwitchConfig", "Licensing",
    "Logging", "Monitoring", "Firmware", "Accounts", "N/A"};

namespace {
// Position of `name` within the slice [base+1, base+count); 0 when absent.
int decode(const char *name, int base, int count) {
  if (name == nullptr) return 0;
  // Starts past the slice's own "N/A", since that name and an unknown one both give 0.
  // "VF_CONTEXT" with base 13 matches entry 15, so i is 2, which is kVfContext.
  for (int i = 1; i < count; ++i)
    if (std::strcmp(name, kNames[base + i]) == 0) return i;
  return 0;
}
}  // namespace

int ad_code(const char *name) { return decode(name, kAdBase, kAdCount); }
int vf_code(const char *name) { return decode(name, kVfBase, kVfCount); }
int context_code(const char *name) { return decode(name, kContextBase, kContextCount); }

namespace {
// By code: in chassis context, inside a fabric.
constexpr const char *kContextMeanings[kContextCount][2] = {
    {"N/A: no context rule is known for the command", "N/A: no context rule is known for the command"},
    {"DISALLOWED: the command does not run on a switch with virtual fabrics",
     "DISALLOWED: the command does not run on a switch with virtual fabrics"},
    {"VF_CONTEXT in chassis context: the command runs only inside a virtual fabric",
     "VF_CONTEXT inside the caller's fabric: the logical-switch rule decides (rbac_switch_type_handler)"},
    {"CHASSIS_CONTEXT may run in chassis context", "CHASSIS_CONTEXT may run inside a virtual fabric"},
    {"PERMIT_BOTH_CONTEXT may run in chassis context", "PERMIT_BOTH_CONTEXT may run inside a virtual fabric"},
    {"DEPRECATED may run in chassis context", "DEPRECATED may run inside a virtual fabric"},
};
// Indexed by AdRule code, so the order here must follow that enum.
constexpr const char *kAdMeanings[kAdCount] = {
    "N/A: no admin-domain rule is known for the command",
    "SwitchMember: only if the local switch is part of the current AD",
    "PortMember: may run in every active admin domain",
    "Allowed: may run in every active admin domain",
    "Disallowed: not in a domain that refuses such operations",
    "PhysFabricOnly: only in AD255",
    "Special: only if the local switch is part of the current AD",
    "AD0Disallowed: in AD255, or anywhere while no admin domains are configured",
    "AD0Only: only in AD0 while no admin domains are configured",
};
}  // namespace

const char *context_rule_meaning(int code, bool in_chassis) {
  if (code < 0 || code >= kContextCount) code = kCtxNA;
  return kContextMeanings[code][in_chassis ? 0 : 1];
}

const char *ad_rule_meaning(int code) { return kAdMeanings[code < 0 || code >= kAdCount ? kAdNA : code]; }

VfRead read_current_vf(const char *text) {
  if (text == nullptr) return {trace::VfReading::kUnset, 0};
  // Text without digits reads as 0 and so counts as a fabric, and anything after the digits is
  // ignored: "255x" is still chassis context.
  long v = std::strtol(text, nullptr, 10);
  if (v < 0) return {trace::VfReading::kNegative, v};
  return {v == kChassisVf ? trace::VfReading::kChassis : trace::VfReading::kFabric, v};
}

// Index 0 is refused because it would return the slice's "N/A" as an area; area 3 is entry 22,
// "Security".
const char *area_name(int n) { return (n >= 1 && n < kAreaCount) ? kNames[kAreaBase + n] : nullptr; }

bool cell_grants(const char *cell, const char *requested) {
  if (cell == nullptr || requested == nullptr) return false;
  // strstr(cell, requested) != nullptr, by hand (both are a few letters): a fresh process's first
  // check looks up one C library function fewer.
  for (const char *start = cell;; ++start) {
    // A cell that ends early stops this loop by mismatch, so it never reads past the terminator.
    // For cell "OM" and request "M", the first start fails and the second matches.
    std::size_t i = 0;
    while (requested[i] != '\0' && start[i] == requested[i]) ++i;
    // Tested before the end of the cell, so an empty request is granted even by an empty cell, as
    // strstr would have it.
    if (requested[i] == '\0') return true;
    if (*start == '\0') return false;
  }
}

int cell_mode(const char *cell) {
  if (cell == nullptr) return 0;
  // The whole text must match, unlike in cell_grants: "MO" gives 0, the same as "N".
  for (int i = 0; i < static_cast<int>(std::size(kCellModes)); ++i)
    if (std::strcmp(cell, kCellModes[i]) == 0) return i;
  return 0;
}

RoleColumn::RoleColumn(long long role_id) {
  // 32 bytes hold "Role", a sign, 19 digits and the terminator.
  std::snprintf(text_, sizeof text_, "Role%lld", role_id - RBAC_UDROLE_BASE);
}

bool role_column_id(const char *column, long long *role_id) {
  constexpr std::size_t kPrefix = 4;  // "Role"
  if (column == nullptr) column = "";
  // strtol sets errno on overflow but never clears it, so a stale ERANGE would reject a good
  // column.
  errno = 0;
  // Skips up to four characters without comparing them to "Role"; a shorter name lands on its
  // terminator and reads as 0.
  long n = std::strtol(column + strnlen(column, kPrefix), nullptr, 10);
  if (errno == ERANGE) return false;
  long long id = static_cast<long long>(n) + RBAC_UDROLE_BASE;
  // On failure *role_id is left untouched.
  if (id < 0 || id > INT_MAX) return false;
  *role_id = id;
  return true;
}

bool is_plain_identifier(const char *name) {
  if (name == nullptr || *name == '\0') return false;
  for (const char *p = name; *p; ++p) {
    char c = *p;
    // Explicit ranges keep the answer independent of the locale, and the minus sign of "Role-5"
    // fails here.
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    if (!ok) return false;
  }
  return true;
}

}  // namespace schema

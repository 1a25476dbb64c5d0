// The library's name lists, as slices of its one name table.
#include "db/db.h"
#include "tool.h"

namespace rbac_tool::names {

std::span<const char *const> ad_rules() { return {schema::kNames + schema::kAdBase, schema::kAdCount}; }
std::span<const char *const> switch_rules() { return {schema::kNames + schema::kVfBase, schema::kVfCount}; }
std::span<const char *const> context_rules() {
  return {schema::kNames + schema::kContextBase, schema::kContextCount};
}
// Area n (1..11) is schema::area_name(n): the slice without its opening "N/A".
std::span<const char *const> areas() {
  return {schema::kNames + schema::kAreaBase + 1, schema::kAreaCount - 1};
}

const char *name_of(std::span<const char *const> list, long long code) {
  return code >= 0 && static_cast<std::size_t>(code) < list.size() ? list[static_cast<std::size_t>(code)]
                                                                   : nullptr;
}

}  // namespace rbac_tool::names

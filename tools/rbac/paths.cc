// The library's fixed paths, compiled with the prefix of the library this tool is linked to.
#include "tool.h"

#ifndef RBAC_TOOL_PATH_PREFIX
#define RBAC_TOOL_PATH_PREFIX ""
#endif

namespace rbac_tool::paths {
const char *const kPrefix = RBAC_TOOL_PATH_PREFIX;
const char *const kStaticDb = RBAC_TOOL_PATH_PREFIX "/etc/kestos/rbac/db";
const char *const kDynamicDb = RBAC_TOOL_PATH_PREFIX "/etc/kestos/rbac/dynamic";
const char *const kAgMarker = RBAC_TOOL_PATH_PREFIX "/etc/kestos/ag_platform";
}  // namespace rbac_tool::paths

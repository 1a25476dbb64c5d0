// Access-gateway mode: an instance with a marker file runs only the commands marked for the mode.
#include <unistd.h>

#include <cstdio>

#include "context/context.h"

namespace {

constexpr std::size_t kPathMax = 4096;  // the terminating NUL included
constexpr int kMayRun = 1, kRefused = 0;
constexpr int kAvailable = 1;  // rbac_ag_get: AG_Available begins with "Y"

// Whether the marker of `instance` exists.  A path that does not fit is not the marker's and
// counts as absent, like a marker that cannot be reached.
bool marker_exists(int instance) {
  char path[kPathMax];
  int n = std::snprintf(path, sizeof path, "%s.%d", db::paths::kAgMarker, instance);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
  bool exists = access(path, F_OK) == 0;
  trace::file(path, exists);
  return exists;
}

}  // namespace

namespace context {

Ruling ag_ruling(const char *cmd, const char *opt) {
  if (!marker_exists(platform::my_switch())) return {authz::grant(false, trace::Reason::kNoAgMarker)};
  if (attribute(Attribute::kAgAvailable, cmd, opt) == kAvailable)
    return {authz::grant(false, trace::Reason::kAgAvailable)};
  return {authz::refuse(RBAC_EDENIED, trace::Reason::kAgRefused), Message::kAgUnsupported};
}

}  // namespace context

extern "C" {

RBAC_EXPORT int rbac_ag_handler(const char *cmd, const char *opt) noexcept {
  trace::call("rbac_ag_handler", cmd, opt);
  context::Ruling v = context::ag_ruling(cmd, opt);
  context::print(v, cmd, opt);
  int rc = v.decision.code == RBAC_OK ? kMayRun : kRefused;
  trace::result("rbac_ag_handler", rc, v.decision.reason);
  return rc;
}

}  // extern "C"

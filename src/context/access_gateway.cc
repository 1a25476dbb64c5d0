// Access-gateway mode: an instance with a marker file runs only the commands marked for the mode.
#include <unistd.h>

#include <cstdio>

#include "context/context.h"

namespace {

constexpr std::size_t kPathMax = 4096;  // the terminating NUL included
constexpr int kMayRun = 1, kRefused = 0;

// Whether the marker of `instance` exists.  A path that does not fit is not the marker's and
// counts as absent, like a marker that cannot be reached.
bool marker_exists(int instance) {
  char path[kPathMax];
  int n = std::snprintf(path, sizeof path, "%s.%d", db::paths::kAgMarker, instance);
  if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) return false;
  return access(path, F_OK) == 0;
}

}  // namespace

extern "C" {

RBAC_EXPORT int rbac_ag_handler(const char *cmd, const char *opt) noexcept {
  if (!marker_exists(getMySwitch())) return kMayRun;
  if (rbac_ag_get(cmd, opt) == 1) return kMayRun;
  std::printf("Error: This command is not supported in AG mode\n");
  return kRefused;
}

}  // extern "C"

// The one audit event the library raises: a refused command.
#include "authz/authz.h"

namespace audit {

namespace {
constexpr const char *kComponent = "KTS";
}  // namespace

void refusal(const char *func, int line, const char *cmd) {
  rasevt_hndl_t hndl{};
  rasevt_gethndl_internal(&hndl);
  rasevt_log2(report::kSourceFile, func, line, kComponent, hndl, 0, 1, kRefusalEvent, cmd);
  trace::audit(func, cmd, kRefusalEvent);
}

}  // namespace audit

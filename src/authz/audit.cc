// The one audit event the library raises: a refused command.
#include "authz/authz.h"

namespace audit {

namespace {
constexpr const char *kComponent = "KTS";
}  // namespace

void refusal(const char *func, int line, const char *cmd) {
  platform::log_event(report::kSourceFile, func, line, kComponent, kRefusalEvent, cmd);
  trace::audit(func, cmd, kRefusalEvent);
}

}  // namespace audit

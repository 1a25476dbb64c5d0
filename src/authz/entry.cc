// The check entry points of the command-line tools: the name as invoked becomes its lower-case
// base name, the decision is asked for, and every answer but a permission is audited.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "authz/authz.h"

namespace {

// The shared steps of rbac_cli_opt_check and rbac_cli_any_opt_check; `func` names the entry
// point in the event, `line` is where it asked.
int check(const char *cmd, const char *opt, int any, const char *func, int line) {
  if (cmd == nullptr) return RBAC_EINVAL;
  db::CString lowered(rbac_str_tolower(cmd));
  if (!lowered) return RBAC_ENOCONN;
  int rc = rbac_cli_check_permission(authz::base_name(lowered.get()), opt, any);
  lowered.reset();
  if (rc == RBAC_OK) return RBAC_OK;
  audit::refusal(func, line, cmd);
  return rc > 0 ? RBAC_EDB : rc;
}

}  // namespace

namespace authz {

const char *base_name(char *path) {
  if (path[0] == '\0') return ".";
  std::size_t len = std::strlen(path);
  while (len > 1 && path[len - 1] == '/') path[--len] = '\0';
  char *slash = std::strrchr(path, '/');
  if (slash == nullptr || slash[1] == '\0') return path;  // no directory part, or "/" itself
  return slash + 1;
}

}  // namespace authz

extern "C" {

RBAC_EXPORT int rbac_cli_opt_check(const char *cmd, const char *opt) noexcept {
  return check(cmd, opt, 0, "rbac_cli_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_cli_cmd_check(const char *cmd) noexcept { return rbac_cli_opt_check(cmd, nullptr); }

RBAC_EXPORT int rbac_cli_optchar_check(const char *cmd, char opt) noexcept {
  const char text[2] = {opt, '\0'};
  return rbac_cli_opt_check(cmd, text);
}

RBAC_EXPORT int rbac_cli_any_opt_check(const char *cmd) noexcept {
  return check(cmd, nullptr, 1, "rbac_cli_any_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_cli_cmd_any_option_check(const char *cmd) noexcept {
  return rbac_cli_any_opt_check(cmd);
}

RBAC_EXPORT int rbac_api_check(void) noexcept { return RBAC_OK; }

}  // extern "C"

// The check entry points of the command-line tools: the name as invoked becomes its lower-case
// base name, the decision is made, its elevation performed, and every answer but a permission is
// audited.
#include <cstdlib>
#include <cstring>
#include <memory>

#include "authz/authz.h"

namespace {

// The shared steps of the command entry points: `entry` is the function called (for the
// trace), `func` the entry point the event names, `line` where it asked.
int check(const char *entry, const char *cmd, const char *opt, bool any, const char *func, int line) {
  trace::call(entry, cmd, opt);
  if (cmd == nullptr) {
    trace::result(entry, RBAC_EINVAL, trace::Reason::kBadArgument);
    return RBAC_EINVAL;
  }
  db::CString lowered(authz::rbac_str_tolower(cmd));
  if (!lowered) {
    trace::result(entry, RBAC_ENOCONN, trace::Reason::kNoConnection);
    return RBAC_ENOCONN;
  }
  const char *base = authz::base_name(lowered.get());
  trace::command(base, any ? nullptr : opt);
  authz::Decision d = authz::command_decision(base, opt, any);
  lowered.reset();
  int rc = authz::apply(d);
  if (rc != RBAC_OK) audit::refusal(func, line, cmd);
  trace::result(entry, rc, d.reason);
  return rc;
}

}  // namespace

namespace authz {

const char *base_name(char *path) {
  if (path[0] == '\0') return ".";
  std::size_t len = std::strlen(path);
  while (len > 1 && path[len - 1] == '/') path[--len] = '\0';
  std::size_t slash = len;  // the last '/', found by hand: one C library function fewer to look up
  while (slash > 0 && path[slash - 1] != '/') --slash;
  if (slash == 0 || path[slash] == '\0') return path;  // no directory part, or "/" itself
  return path + slash;
}

}  // namespace authz

extern "C" {

RBAC_EXPORT int rbac_cli_opt_check(const char *cmd, const char *opt) noexcept {
  return check("rbac_cli_opt_check", cmd, opt, false, "rbac_cli_opt_check", __LINE__);
}

// Reported as rbac_cli_opt_check, the check the tools' own library has always named.
RBAC_EXPORT int rbac_cli_cmd_check(const char *cmd) noexcept {
  return check("rbac_cli_cmd_check", cmd, nullptr, false, "rbac_cli_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_cli_optchar_check(const char *cmd, char opt) noexcept {
  const char text[2] = {opt, '\0'};
  return check("rbac_cli_optchar_check", cmd, text, false, "rbac_cli_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_cli_any_opt_check(const char *cmd) noexcept {
  return check("rbac_cli_any_opt_check", cmd, nullptr, true, "rbac_cli_any_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_cli_cmd_any_option_check(const char *cmd) noexcept {
  return check("rbac_cli_cmd_any_option_check", cmd, nullptr, true, "rbac_cli_any_opt_check", __LINE__);
}

RBAC_EXPORT int rbac_api_check(void) noexcept { return RBAC_OK; }

}  // extern "C"

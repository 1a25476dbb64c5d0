// Re-execution of a chassis-context command in chassis context.
//
// A command whose context rule is CHASSIS_CONTEXT, started inside a virtual fabric by a caller
// whose environment names a chassis role, is run anew: the environment is rewritten to chassis
// context and the chassis role, the signal mask emptied, the platform detached, and the process
// image replaced.  The new run finds CURRENT_VF at 255 and is let through, so a command is
// re-executed at most once.
#include "chassis/chassis.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "authz/authz.h"
#include "context/context.h"

namespace chassis {

long read_number(const char *text) { return std::strtol(text, nullptr, 10); }

namespace {

// The two operations differ only in these texts and in whether CURRENT_SWITCH is written.
struct Variant {
  bool record_switch;
  void (*missing_role_id)(const char *cmd);
  void (*bad_role_id)(const char *cmd);
  void (*no_role)(const char *cmd);
  void (*exec_failed)(const char *cmd, int rc, int err);
};

const char *or_null(const char *text) { return text != nullptr ? text : "(null)"; }

const Variant kSetChassis = {
    true,
    [](const char *cmd) {
      report::printf_error("%s:Chassis RoleId environment variable missing.", or_null(cmd));
    },
    [](const char *cmd) { report::printf_error("%s:Invalid Chassis Role.", or_null(cmd)); },
    [](const char *cmd) { report::printf_error("%s: Invalid Chassis Role Id.", or_null(cmd)); },
    [](const char *, int, int) { report::print("Command not found"); },
};

const Variant kRbacSetChassis = {
    false,
    [](const char *) { report::print_error("Permission for chassis context doesn't exist"); },
    [](const char *) { report::print_error("Permission for chassis context doesn't exist"); },
    [](const char *) { report::print_error("Invalid chassis role ID"); },
    [](const char *cmd, int rc, int err) {
      report::printf_line("cmd :%s, Command not found, rc:%d, errno:%d", or_null(cmd), rc, err);
    },
};

void set_number(const char *name, int value) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", value);
  setenv(name, buf, 1);
}

// Everything after the virtual-fabric test, shared by both operations: the context rule of
// `lookup_cmd`/`opt`, the chassis role, then the rewrite and execvp.  `cmd` is the name as the
// caller gave it, for messages.
int reexecute(const Variant &v, const char *cmd, const char *lookup_cmd, const char *opt,
              char *const argv[]) {
  int code = context::attribute(context::Attribute::kContextType, lookup_cmd, opt);
  if (code < 0) {
    report::printf_error("Error finding VF type: %d", code);
    return 0;
  }
  if (code != schema::kChassisContext) return 0;

  const char *current_vf = std::getenv(trace::env_name(trace::Env::kCurrentVf));
  schema::VfRead read = schema::read_current_vf(current_vf);
  trace::current_vf(current_vf, read.reading, read.number);
  if (current_vf == nullptr) return RBAC_EDENIED;
  if (read.reading == trace::VfReading::kChassis) return 0;

  // The chassis role names the identity the command is re-run under: never taken from the
  // environment of a less privileged caller.
  const char *role_id = authz::trusted_env(trace::env_name(trace::Env::kChassisRoleId));
  trace::environment(trace::Env::kChassisRoleId, role_id, role_id != nullptr);
  if (role_id == nullptr) {
    v.missing_role_id(cmd);
    return RBAC_EDENIED;
  }
  long gid = read_number(role_id);
  if (gid < 0) {
    v.bad_role_id(cmd);
    return RBAC_EDENIED;
  }
  // A number beyond the range of a group id is held at its end, never wrapped onto another id.
  db::CString role(platform::role_of_gid(static_cast<int>(std::min<long>(gid, INT_MAX))));
  if (!role) {
    v.no_role(cmd);
    return RBAC_EDENIED;
  }
  // Nothing to run: refuse before anything process-wide is changed.
  if (argv == nullptr || argv[0] == nullptr) return RBAC_EINVAL;

  sigset_t empty;
  sigemptyset(&empty);
  pthread_sigmask(SIG_SETMASK, &empty, nullptr);
  if (v.record_switch) {
    char buf[10];  // a longer number is cut to its first nine characters
    std::snprintf(buf, sizeof buf, "%d", platform::my_switch());
    setenv("CURRENT_SWITCH", buf, 1);
  }
  set_number("KESTOS_SWITCHNO", -1);
  set_number(trace::env_name(trace::Env::kCurrentVf), schema::kChassisVf);
  setenv(trace::env_name(trace::Env::kRoleId), role.get(), 1);
  platform::ipc_exit();
  platform::exit_instance();
  int rc = execvp(argv[0], argv);
  int err = errno;
  v.exec_failed(cmd, rc, err);
  return rc;
}

}  // namespace
}  // namespace chassis

extern "C" {

RBAC_EXPORT int set_chassis_context(const char *cmd, const char *opt, int /*argc*/,
                                    char *const argv[]) noexcept {
  if (authz::rbac_is_remote_domain()) return 0;
  db::CString lowered(authz::rbac_str_tolower(cmd));
  if (cmd != nullptr && !lowered) return RBAC_ENOCONN;
  if (platform::vf_enabled() == 0) return 0;
  return chassis::reexecute(chassis::kSetChassis, cmd, lowered.get(), opt, argv);
}

RBAC_EXPORT int rbac_set_chassis_context(const char *cmd, int /*argc*/, char *const argv[]) noexcept {
  if (platform::vf_enabled() == 0) return 0;
  return chassis::reexecute(chassis::kRbacSetChassis, cmd, cmd, nullptr, argv);
}

}  // extern "C"

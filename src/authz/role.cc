// Caller role resolution and privilege elevation.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"

namespace authz {

bool rbac_is_remote_domain() {
  const char *role_id = authz::trusted_env(trace::env_name(trace::Env::kRoleId));
  bool held = authz::is_remote_domain_name(role_id);
  trace::environment(trace::Env::kRoleId, role_id, held);
  return held;
}

void rbac_priv_elevate() {
  if (getuid() == authz::kExemptUid) return trace::elevation(trace::Elevation::kRealUid99, 0);
  if (geteuid() == authz::kExemptUid) return trace::elevation(trace::Elevation::kEffectiveUid99, 0);
  // Another permission database is not this switch's: what it grants is shown, never done.
  if (db::paths::redirected()) return trace::elevation(trace::Elevation::kReported, 0);
  int rc = platform::set_uid_root();
  if (rc != 0)
    report::printf_line(
        "ERROR: UID change error:%d: Command may face permission issues on proceeding further", rc);
}

char *rbac_str_tolower(const char *text) {
  if (text == nullptr) return nullptr;
  char *copy = strdup(text);
  if (copy == nullptr) return nullptr;
  for (char *p = copy; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return copy;
}

bool is_remote_domain_name(const char *name) {
  return name != nullptr && std::strncmp(name, kRemoteDomainPrefix, sizeof kRemoteDomainPrefix - 1) == 0;
}

const char *trusted_env(const char *name) { return secure_getenv(name); }

bool service_execution() {
  const char *flag = trusted_env(trace::env_name(trace::Env::kSvcexecFlag));
  bool held = flag != nullptr && std::strcmp(flag, "1") == 0;
  trace::environment(trace::Env::kSvcexecFlag, flag, held);
  return held;
}

}  // namespace authz

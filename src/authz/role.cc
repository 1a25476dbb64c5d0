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
  std::size_t len = std::strlen(text);
  char *copy = static_cast<char *>(std::malloc(len + 1));
  if (copy == nullptr) return nullptr;
  // tolower in the caller's locale, asked only for the bytes it can change there: no locale
  // glibc defines lowers an ASCII character other than A to Z (and tr_TR lowers I to another
  // letter), so a name in lower case never calls it, and a fresh process never looks it up.
  for (std::size_t i = 0; i <= len; ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    copy[i] = (c >= 'A' && c <= 'Z') || c >= 0x80 ? static_cast<char>(std::tolower(c)) : static_cast<char>(c);
  }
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

// Caller role resolution and privilege elevation.
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"

namespace {
constexpr uid_t kExemptUid = 99;
constexpr char kRemoteDomainPrefix[] = "remotedomain";
}  // namespace

bool rbac_is_remote_domain() {
  const char *role_id = authz::trusted_env("ROLE_ID");
  return role_id != nullptr &&
         std::strncmp(role_id, kRemoteDomainPrefix, sizeof kRemoteDomainPrefix - 1) == 0;
}

void rbac_priv_elevate() {
  if (getuid() == kExemptUid) return;
  if (geteuid() == kExemptUid) return;
  int rc = zorv_setuid(0);
  if (rc != 0)
    std::printf("ERROR: UID change error:%d: Command may face permission issues on proceeding further\n", rc);
}

char *rbac_str_tolower(const char *text) {
  if (text == nullptr) return nullptr;
  char *copy = strdup(text);
  if (copy == nullptr) return nullptr;
  for (char *p = copy; *p; ++p) *p = static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return copy;
}

namespace authz {

const char *trusted_env(const char *name) { return secure_getenv(name); }

bool service_execution() {
  const char *flag = trusted_env("SVCEXEC_FLAG");
  return flag != nullptr && std::strcmp(flag, "1") == 0;
}

}  // namespace authz

// Caller role resolution and privilege elevation.
#include <grp.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"

namespace {
constexpr uid_t kExemptUid = 99;
constexpr char kRemoteDomainPrefix[] = "remotedomain";
constexpr std::size_t kGroupBufferStart = 1024;
constexpr std::size_t kGroupBufferMax = 1 << 20;
}  // namespace

// The reentrant lookup: checks run on several threads at once, and getgrnam's one static record
// could hand one thread another thread's group.
int rbac_role_gid(const char *role) {
  if (role == nullptr) return -1;
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : kGroupBufferStart;
  for (;;) {
    char *buf = static_cast<char *>(std::malloc(size));
    if (buf == nullptr) return kRoleGidNoMemory;
    struct group gr;
    struct group *found = nullptr;
    errno = 0;
    int rc = getgrnam_r(role, &gr, buf, size, &found);
    // Some group services answer -1 with errno in place of the error number.
    bool too_small = rc == ERANGE || (rc != 0 && errno == ERANGE);
    bool no_memory = rc == ENOMEM || (rc != 0 && errno == ENOMEM);
    int gid = (rc == 0 && found != nullptr) ? static_cast<int>(found->gr_gid)
              : no_memory                   ? kRoleGidNoMemory
                                            : -1;
    std::free(buf);
    // A group too large for the buffer: try again with twice the room, up to a limit.
    if (!too_small || size >= kGroupBufferMax) return gid;
    size *= 2;
  }
}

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

// Caller role resolution, the group lookups and privilege elevation.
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
constexpr std::size_t kGroupBufferStart = 1024;
constexpr std::size_t kGroupBufferMax = 1 << 20;

// The reentrant lookups: checks run on several threads at once, and getgrnam's one static record
// could hand one thread another thread's group.  `lookup` is getgrnam_r or getgrgid_r bound to
// its key; `found` receives the record while the buffer lives.  A group too large for the buffer
// is asked again with twice the room, up to a limit; some group services answer -1 with errno in
// place of the error number, so both say "too small".
template <class Lookup, class Found>
authz::GroupLookup lookup_group(Lookup lookup, Found found) {
  long hint = sysconf(_SC_GETGR_R_SIZE_MAX);
  std::size_t size = hint > 0 ? static_cast<std::size_t>(hint) : kGroupBufferStart;
  for (;;) {
    char *buf = static_cast<char *>(std::malloc(size));
    if (buf == nullptr) return authz::GroupLookup::kNoMemory;
    struct group gr;
    struct group *record = nullptr;
    errno = 0;
    int rc = lookup(&gr, buf, size, &record);
    bool too_small = rc == ERANGE || (rc != 0 && errno == ERANGE);
    authz::GroupLookup out = authz::GroupLookup::kMissing;
    if (rc == 0 && record != nullptr) out = found(*record);
    std::free(buf);
    if (!too_small || size >= kGroupBufferMax) return out;
    size *= 2;
  }
}
}  // namespace

namespace authz {

GroupLookup group_id(const char *name, int *gid) {
  return lookup_group([name](struct group *gr, char *buf, std::size_t size,
                             struct group **record) { return getgrnam_r(name, gr, buf, size, record); },
                      [gid](const struct group &record) {
                        *gid = static_cast<int>(record.gr_gid);
                        return GroupLookup::kFound;
                      });
}

GroupLookup group_name(gid_t gid, char **name) {
  return lookup_group([gid](struct group *gr, char *buf, std::size_t size,
                            struct group **record) { return getgrgid_r(gid, gr, buf, size, record); },
                      [name](const struct group &record) {
                        *name = strdup(record.gr_name);
                        return *name != nullptr ? GroupLookup::kFound : GroupLookup::kNoMemory;
                      });
}

bool is_remote_domain_name(const char *name) {
  return name != nullptr && std::strncmp(name, kRemoteDomainPrefix, sizeof kRemoteDomainPrefix - 1) == 0;
}

const char *trusted_env(const char *name) { return secure_getenv(name); }

bool service_execution() {
  const char *flag = trusted_env("SVCEXEC_FLAG");
  bool held = flag != nullptr && std::strcmp(flag, "1") == 0;
  trace::environment("SVCEXEC_FLAG", flag, held);
  return held;
}

}  // namespace authz

int rbac_role_gid(const char *role) {
  if (role == nullptr) return -1;
  int gid = -1;
  return authz::group_id(role, &gid) == authz::GroupLookup::kFound ? gid : -1;
}

bool rbac_is_remote_domain() {
  const char *role_id = authz::trusted_env("ROLE_ID");
  bool held = authz::is_remote_domain_name(role_id);
  trace::environment("ROLE_ID", role_id, held);
  return held;
}

void rbac_priv_elevate() {
  if (getuid() == authz::kExemptUid) return trace::elevation(trace::Elevation::kRealUid99, 0);
  if (geteuid() == authz::kExemptUid) return trace::elevation(trace::Elevation::kEffectiveUid99, 0);
  // Another permission database is not this switch's: what it grants is shown, never done.
  if (db::paths::redirected()) return trace::elevation(trace::Elevation::kReported, 0);
  int rc = zorv_setuid(0);
  trace::elevation(trace::Elevation::kPerformed, rc);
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

// Where this copy of the library finds its databases.
//
// librbac is built from this file as it stands: the fixed paths, with no way to change them at
// run time, so that a process that can raise itself to user id 0 can never be pointed at someone
// else's permission database.  The rbac tool compiles it a second time, with RBAC_EMBEDDED_COPY,
// into the copy of the library it embeds, which alone gets a setter (db/embedded.h).
#include "db/db.h"

namespace db::paths {
const char *fixed_static_db() { return kStaticDb; }
const char *fixed_dynamic_db() { return kDynamicDb; }
const char *ag_marker() { return kAgMarker; }
}  // namespace db::paths

#ifndef RBAC_EMBEDDED_COPY

namespace db::paths {
const char *static_db() { return kStaticDb; }
const char *dynamic_db() { return kDynamicDb; }
bool redirected() { return false; }
}  // namespace db::paths

#else

#include <string>

#include "db/embedded.h"

namespace db {
namespace {
// Set before the first connection is opened; read-only afterwards.
std::string g_static = paths::kStaticDb;
std::string g_dynamic = paths::kDynamicDb;
}  // namespace

namespace paths {
const char *static_db() { return g_static.c_str(); }
const char *dynamic_db() { return g_dynamic.c_str(); }
bool redirected() { return g_static != kStaticDb || g_dynamic != kDynamicDb; }
}  // namespace paths

namespace embedded {
void set_databases(const char *static_path, const char *dynamic_path) {
  rbac_key_ensure();
  rbac_db_release(static_cast<rbac_db_t *>(pthread_getspecific(rbac_db_key)));
  if (static_path != nullptr) g_static = static_path;
  if (dynamic_path != nullptr) g_dynamic = dynamic_path;
}
}  // namespace embedded
}  // namespace db

#endif

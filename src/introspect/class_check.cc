// Class and property access check for the caller's own role, and the access-mode letters.
#include "introspect/introspect.h"

namespace {

constexpr const char *kModeLetters[] = {"N", "O", "M", "OM"};
constexpr unsigned kRead = 1, kBoth = 3;

// The role's column fills the %s.
constexpr char kProperty[] = "SELECT Class,Property,%s FROM mof WHERE Class=? AND Property=?;";
constexpr char kClassRow[] = "SELECT Class,Property,%s FROM mof WHERE Class=? AND Property='';";

}  // namespace

int rbac_class_cb(void *ctx, int ncol, char **val, char ** /*names*/) {
  auto *c = static_cast<rbac_class_ctx *>(ctx);
  if (c == nullptr) return 0;
  if (val == nullptr) {
    c->result = RBAC_ENOENT;
    return 0;
  }
  const char *cell = ncol >= 3 ? val[2] : nullptr;
  if (schema::is_empty(cell) || schema::starts_with(cell, 'N')) {
    c->result = RBAC_EDENIED;
    return 0;
  }
  c->result = schema::cell_grants(cell, c->mode_str) ? RBAC_OK : RBAC_EDENIED;
  return 0;
}

int rbac_class_prop_check(const char *cls, const char *prop, unsigned int mode) {
  rbac_db_t *rec = rbac_get_db();
  if (rec == nullptr) return RBAC_ENOCONN;
  if (cls == nullptr) return RBAC_EINVAL;
  if (mode - kRead > 1u) return RBAC_EINVAL;
  rbac_class_ctx ctx{RBAC_OK, rbac_mode_str(mode)};
  const char *role = geps_role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  // The role name becomes a column name; anything but a plain identifier could rewrite the
  // statement, so it fails as a statement naming no column would.
  if (!schema::is_plain_identifier(role)) return RBAC_EDB;
  int rc = prop != nullptr ? db::exec(rec->db, rbac_class_cb, &ctx, nullptr, {kProperty, role}, {cls, prop})
                           : db::exec(rec->db, rbac_class_cb, &ctx, nullptr, {kClassRow, role}, {cls});
  return rc != SQLITE_OK ? RBAC_EDB : ctx.result;
}

extern "C" {

RBAC_EXPORT const char *rbac_mode_str(unsigned int mode) noexcept {
  return mode <= kBoth ? kModeLetters[mode] : nullptr;
}

RBAC_EXPORT int rbac_class_check(const char *class_name, rbac_props_t *props, unsigned int mode,
                                 int *failed_index) noexcept {
  if (class_name == nullptr) return RBAC_EINVAL;
  if (mode - kRead > 2u) return RBAC_EINVAL;
  if (props == nullptr || props->nprops <= 0) return rbac_class_prop_check(class_name, nullptr, mode);
  for (int i = 0; i < props->nprops; ++i) {
    int rc = rbac_class_prop_check(class_name, props->props[i], mode);
    props->results[i] = rc;
    if (rc != RBAC_OK) {
      if (failed_index != nullptr) *failed_index = i;
      return rc;
    }
  }
  return RBAC_OK;
}

RBAC_EXPORT int rbac_props_init(rbac_props_t * /*props*/) noexcept { return RBAC_OK; }

RBAC_EXPORT int rbac_props_clean(rbac_props_t * /*props*/) noexcept { return RBAC_OK; }

}  // extern "C"

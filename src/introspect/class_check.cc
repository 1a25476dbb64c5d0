// Class and property access check for the caller's own role, and the access-mode letters.
#include <iterator>

#include "authz/authz.h"
#include "introspect/introspect.h"

namespace {

constexpr unsigned kRead = 1, kBoth = 3;

// The role's column fills the %s.
constexpr char kProperty[] = "SELECT Class,Property,%s FROM mof WHERE Class=? AND Property=?;";
constexpr char kClassRow[] = "SELECT Class,Property,%s FROM mof WHERE Class=? AND Property='';";

}  // namespace

namespace introspect {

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

}  // namespace introspect

namespace {

// Under the trace, the mof row the statement read.
int traced_class_cb(void *ctx, int ncol, char **val, char **names) {
  if (val != nullptr && ncol >= 3) {
    const trace::Field v[] = {{trace::Column::kClass, val[0]},
                              {trace::Column::kProperty, val[1]},
                              {trace::Column::kRole, val[2], names != nullptr ? names[2] : ""}};
    trace::row(db::Database::kStatic, trace::Table::kMof, ncol > 3 ? val[3] : nullptr, v, std::size(v));
  } else {
    trace::no_rows(db::Database::kStatic, trace::Table::kMof, nullptr, 0);
  }
  return introspect::rbac_class_cb(ctx, ncol, val, names);
}

}  // namespace

namespace introspect {

int rbac_class_prop_check(const char *cls, const char *prop, unsigned int mode) {
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  if (cls == nullptr) return RBAC_EINVAL;
  if (mode - kRead > 1u) return RBAC_EINVAL;
  rbac_class_ctx ctx{RBAC_OK, introspect::mode_letters(mode)};
  const char *role = platform::role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  // The role name becomes a column name; anything but a plain identifier could rewrite the
  // statement, so it fails as a statement naming no column would.
  if (!schema::is_plain_identifier(role)) return RBAC_EDB;
  db::RowCallback cb = trace::on() ? traced_class_cb : rbac_class_cb;
  int rc = prop != nullptr
               ? db::exec_rows(rec->db, "ROWID", cb, &ctx, nullptr, {kProperty, role}, {cls, prop})
               : db::exec_rows(rec->db, "ROWID", cb, &ctx, nullptr, {kClassRow, role}, {cls});
  return rc != SQLITE_OK ? RBAC_EDB : ctx.result;
}

const char *mode_letters(unsigned int mode) { return mode <= kBoth ? schema::kCellModes[mode] : nullptr; }

namespace {
int class_check(const char *class_name, rbac_props_t *props, unsigned int mode, int *failed_index) {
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
}  // namespace

}  // namespace introspect

extern "C" {

RBAC_EXPORT const char *rbac_mode_str(unsigned int mode) noexcept { return introspect::mode_letters(mode); }

RBAC_EXPORT int rbac_class_check(const char *class_name, rbac_props_t *props, unsigned int mode,
                                 int *failed_index) noexcept {
  trace::call("rbac_class_check", class_name, nullptr);
  int rc = introspect::class_check(class_name, props, mode, failed_index);
  trace::result("rbac_class_check", rc,
                rc == RBAC_OK        ? trace::Reason::kCellGrants
                : rc == RBAC_EDENIED ? trace::Reason::kCellRefuses
                                     : authz::failure_reason(rc));
  return rc;
}

RBAC_EXPORT int rbac_props_init(rbac_props_t * /*props*/) noexcept { return RBAC_OK; }

RBAC_EXPORT int rbac_props_clean(rbac_props_t * /*props*/) noexcept { return RBAC_OK; }

}  // extern "C"

// Listings of roles, classes and permissions, handed to the caller as arrays of rbac_val_t.
#include <grp.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "authz/authz.h"
#include "introspect/introspect.h"

namespace {

constexpr int kAbort = 1;

constexpr char kRoles[] = "SELECT * FROM mof WHERE ROWID=1;";
constexpr char kClasses[] = "SELECT Class,Property,Root FROM mof WHERE Property='';";
// The role's column fills the %s.
constexpr char kMofColumn[] = "SELECT Class,Property,%s FROM mof;";
constexpr char kUdroleColumn[] = "SELECT Class,Property,%s FROM udrole;";
constexpr char kUdroleClass[] =
    "SELECT * FROM udrole WHERE Class=?;";  // a row callback's non-zero return aborts the statement
constexpr const char *kExecError = "sqlite3_exec error: %d %s";
constexpr const char *kUdroleExecError = "sqlite3_exec error111: %d %s";

bool name_is(const char *name, const char *want) { return name != nullptr && strcasecmp(name, want) == 0; }

// Adds n zeroed records: one new block of exactly nvals + n records, the old ones copied over.
bool grow(rbac_val_list &list, int n) {
  if (n <= 0) return true;
  if (n > INT_MAX - list.nvals) return false;
  auto *bigger =
      static_cast<rbac_val_t *>(std::calloc(static_cast<std::size_t>(list.nvals + n), sizeof(rbac_val_t)));
  if (bigger == nullptr) return false;
  if (list.nvals > 0)
    std::memcpy(bigger, list.vals, static_cast<std::size_t>(list.nvals) * sizeof(rbac_val_t));
  std::free(list.vals);
  list.vals = bigger;
  list.nvals += n;
  return true;
}

// A heap copy of a value that may be null; false only when a copy was needed and failed.
bool copy_text(char **slot, const char *text) {
  if (text == nullptr) return true;
  *slot = strdup(text);
  return *slot != nullptr;
}

void free_text(char **slot) {
  std::free(*slot);
  *slot = nullptr;
}

// Failure of a listing's statement: the message line, and every record gathered so far freed.
int listing_failed(const char *line, int rc, const db::SqlText &err, rbac_val_list &list) {
  report::printf_line(line, rc, err ? err.get() : sqlite3_errstr(rc));
  list.reset();
  return RBAC_EDB;
}

void free_records(rbac_val_t *vals, int nvals) {
  for (int i = 0; i < nvals; ++i) {
    free_text(&vals[i].class_name);
    free_text(&vals[i].property);
    free_text(&vals[i].role);
  }
}

}  // namespace

void rbac_val_list::release(rbac_val_t **out_vals, int *out_nvals) {
  *out_vals = vals;
  *out_nvals = nvals;
  vals = nullptr;
  nvals = 0;
}

void rbac_val_list::reset() {
  if (vals != nullptr) {
    free_records(vals, nvals);
    std::free(vals);
  }
  vals = nullptr;
  nvals = 0;
}

namespace introspect {

int rbac_val_cb(void *ctx, int ncol, char **val, char **names) {
  auto *list = static_cast<rbac_val_list *>(ctx);
  if (list == nullptr || val == nullptr || names == nullptr || ncol < 3) return kAbort;
  if (!name_is(names[0], "Class") || !name_is(names[1], "Property")) return kAbort;
  int first = list->nvals;
  if (!grow(*list, ncol - 2)) return kAbort;
  for (int i = 2; i < ncol; ++i) {
    if (val[i] == nullptr) return kAbort;
    rbac_val_t &rec = list->vals[first + i - 2];
    if (!copy_text(&rec.class_name, val[0]) || !copy_text(&rec.property, val[1]) ||
        !copy_text(&rec.role, names[i]))
      return kAbort;
    rec.mode = schema::cell_mode(val[i]);
  }
  return 0;
}

int rbac_udrole_val_cb(void *ctx, int ncol, char **val, char **names) {
  auto *list = static_cast<rbac_val_list *>(ctx);
  if (list == nullptr || val == nullptr || names == nullptr || ncol < 4) return kAbort;
  if (!name_is(names[0], "Class_Name") || !name_is(names[1], "Class") || !name_is(names[2], "Property") ||
      !name_is(names[3], "Class_ID"))
    return kAbort;
  int n = 0;
  for (int i = 4; i < ncol; ++i) {
    if (val[i] == nullptr) return kAbort;
    if (std::strcmp(val[i], schema::kNoEntry) != 0) ++n;
  }
  int next = list->nvals;
  if (!grow(*list, n)) return kAbort;
  for (int i = 4; i < ncol; ++i) {
    if (std::strcmp(val[i], schema::kNoEntry) == 0) continue;
    char *group = nullptr;
    long long gid = 0;
    authz::GroupLookup g = schema::role_column_id(names[i], &gid)
                         ? authz::group_name(static_cast<gid_t>(gid), &group)
                         : authz::GroupLookup::kMissing;
    if (g == authz::GroupLookup::kNoMemory) return kAbort;
    if (g == authz::GroupLookup::kMissing) {
      // Records stay packed: the unused record is left zeroed past the count.
      --list->nvals;
      continue;
    }
    rbac_val_t &rec = list->vals[next++];
    rec.role = group;
    if (!copy_text(&rec.class_name, val[1]) || !copy_text(&rec.property, val[2])) return kAbort;
    rec.mode = schema::cell_mode(val[i]);
  }
  return 0;
}

}  // namespace introspect

extern "C" {

RBAC_EXPORT int rbac_role_retrieve(rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  if (vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, introspect::rbac_val_cb, &list, &err, {kRoles});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  for (int i = 0; i < list.nvals; ++i) {
    free_text(&list.vals[i].class_name);
    free_text(&list.vals[i].property);
  }
  list.release(vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_class_retrieve(rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  if (vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, introspect::rbac_val_cb, &list, &err, {kClasses});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  for (int i = 0; i < list.nvals; ++i) {
    free_text(&list.vals[i].property);
    free_text(&list.vals[i].role);
  }
  list.release(vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_perms_role_query(const char *role, rbac_val_t **vals, int *nvals) noexcept {
  if (schema::is_empty(role) || vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  int gid = authz::rbac_role_gid(role);
  rbac_val_list list;
  db::SqlText err;
  int rc;
  if (gid > RBAC_UDROLE_BASE) {
    rbac_db_t *rec = db::rbac_db_get(db::Database::kDynamic);
    if (rec == nullptr) return RBAC_ENOCONN;
    rc = db::exec(rec->dyn_db, introspect::rbac_val_cb, &list, &err, {kUdroleColumn, schema::RoleColumn(gid).name()});
  } else {
    rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
    if (rec == nullptr) return RBAC_ENOCONN;
    if (!schema::is_plain_identifier(role)) return RBAC_EINVAL;
    rc = db::exec(rec->db, introspect::rbac_val_cb, &list, &err, {kMofColumn, role});
  }
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  list.release(vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_perms_class_query(const char *class_name, rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = db::rbac_db_get(db::Database::kStatic);
  if (rec == nullptr) return RBAC_ENOCONN;
  if (schema::is_empty(class_name) || vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, introspect::rbac_val_cb, &list, &err, {introspect::kMofClass}, {class_name});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  // From here on the outputs name the records; the early ends below leave them to the caller.
  *vals = list.vals;
  *nvals = list.nvals;
  auto keep = [&](int code) {
    list.release(vals, nvals);
    return code;
  };

  db::DynamicReadLock lock;
  if (!lock.held()) return keep(RBAC_ELOCK);
  rbac_db_t *dyn = db::rbac_db_get(db::Database::kDynamic);
  if (dyn == nullptr) return keep(RBAC_ENOCONN);
  if (dyn->dyn_db == nullptr) return keep(RBAC_EDB);
  rc = db::exec(dyn->dyn_db, introspect::rbac_udrole_val_cb, &list, &err, {kUdroleClass}, {class_name});
  if (rc != SQLITE_OK) {
    // The block the outputs name may already have been replaced; none of it survives.
    listing_failed(kUdroleExecError, rc, err, list);
    *vals = nullptr;
    *nvals = 0;
    return RBAC_EDB;
  }
  list.release(vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_val_clean(rbac_val_t *vals, int nvals) noexcept {
  if (vals == nullptr) return RBAC_EINVAL;
  free_records(vals, nvals);
  return RBAC_OK;
}

}  // extern "C"

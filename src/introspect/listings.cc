// Listings of roles, classes and permissions, handed to the caller as arrays of rbac_val_t.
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

constexpr int kAbort = 1;  // a row callback's non-zero return aborts the statement
constexpr const char *kExecError = "sqlite3_exec error: %d %s\n";
constexpr const char *kUdroleExecError = "sqlite3_exec error111: %d %s\n";
constexpr const char *kNoEntry = "I";         // a udrole cell: the role has no entry of its own here
constexpr std::size_t kRolePrefixLength = 4;  // "Role" before the number of a udrole column

constexpr char kRoles[] = "SELECT * FROM mof WHERE ROWID=1;";
constexpr char kClasses[] = "SELECT Class,Property,Root FROM mof WHERE Property='';";
// The role's column fills the %s.
constexpr char kMofColumn[] = "SELECT Class,Property,%s FROM mof;";
constexpr char kUdroleColumn[] = "SELECT Class,Property,%s FROM udrole;";
constexpr char kMofClass[] = "SELECT * FROM mof WHERE Class=?;";
constexpr char kUdroleClass[] = "SELECT * FROM udrole WHERE Class=?;";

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

// The group id that a "Role<n>" column stands for: 700 + n, n read from the fifth character on as
// strtol reads it (no digits: 0).  A name shorter than the prefix reads as no digits.  False when
// the sum is no role id.
bool role_column_gid(const char *name, gid_t *gid) {
  if (name == nullptr) name = "";
  errno = 0;
  long n = std::strtol(name + strnlen(name, kRolePrefixLength), nullptr, 10);
  if (errno == ERANGE) return false;
  long long id = static_cast<long long>(n) + RBAC_UDROLE_BASE;
  if (id < 0 || id > INT_MAX) return false;
  *gid = static_cast<gid_t>(id);
  return true;
}

// Failure of a listing's statement: the message line, and every record gathered so far freed.
int listing_failed(const char *line, int rc, const db::SqlText &err, rbac_val_list &list) {
  std::printf(line, rc, err ? err.get() : sqlite3_errstr(rc));
  if (list.vals != nullptr) {
    rbac_val_clean(list.vals, list.nvals);
    std::free(list.vals);
  }
  list = rbac_val_list{};
  return RBAC_EDB;
}

void hand_over(const rbac_val_list &list, rbac_val_t **vals, int *nvals) {
  *nvals = list.nvals;
  *vals = list.vals;
}

}  // namespace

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
    if (std::strcmp(val[i], kNoEntry) != 0) ++n;
  }
  int next = list->nvals;
  if (!grow(*list, n)) return kAbort;
  for (int i = 4; i < ncol; ++i) {
    if (std::strcmp(val[i], kNoEntry) == 0) continue;
    char *group = nullptr;
    gid_t gid = 0;
    authz::Group g =
        role_column_gid(names[i], &gid) ? authz::group_name(gid, &group) : authz::Group::kMissing;
    if (g == authz::Group::kNoMemory) return kAbort;
    if (g == authz::Group::kMissing) {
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

extern "C" {

RBAC_EXPORT int rbac_role_retrieve(rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = rbac_get_db();
  if (rec == nullptr) return RBAC_ENOCONN;
  if (vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, rbac_val_cb, &list, &err, {kRoles});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  for (int i = 0; i < list.nvals; ++i) {
    free_text(&list.vals[i].class_name);
    free_text(&list.vals[i].property);
  }
  hand_over(list, vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_class_retrieve(rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = rbac_get_db();
  if (rec == nullptr) return RBAC_ENOCONN;
  if (vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, rbac_val_cb, &list, &err, {kClasses});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  for (int i = 0; i < list.nvals; ++i) {
    free_text(&list.vals[i].property);
    free_text(&list.vals[i].role);
  }
  hand_over(list, vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_perms_role_query(const char *role, rbac_val_t **vals, int *nvals) noexcept {
  if (schema::is_empty(role) || vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  int gid = rbac_role_gid(role);
  rbac_val_list list;
  db::SqlText err;
  int rc;
  if (gid > RBAC_UDROLE_BASE) {
    rbac_db_t *rec = rbac_get_dyn_db();
    if (rec == nullptr) return RBAC_ENOCONN;
    char column[20];
    std::snprintf(column, sizeof column, "Role%d", gid - RBAC_UDROLE_BASE);
    rc = db::exec(rec->dyn_db, rbac_val_cb, &list, &err, {kUdroleColumn, column});
  } else {
    rbac_db_t *rec = rbac_get_db();
    if (rec == nullptr) return RBAC_ENOCONN;
    if (!schema::is_plain_identifier(role)) return RBAC_EINVAL;
    rc = db::exec(rec->db, rbac_val_cb, &list, &err, {kMofColumn, role});
  }
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  hand_over(list, vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_perms_class_query(const char *class_name, rbac_val_t **vals, int *nvals) noexcept {
  rbac_db_t *rec = rbac_get_db();
  if (rec == nullptr) return RBAC_ENOCONN;
  if (schema::is_empty(class_name) || vals == nullptr || nvals == nullptr) return RBAC_EINVAL;
  rbac_val_list list;
  db::SqlText err;
  int rc = db::exec(rec->db, rbac_val_cb, &list, &err, {kMofClass}, {class_name});
  if (rc != SQLITE_OK) return listing_failed(kExecError, rc, err, list);
  // From here on the outputs hold the records; the early ends below leave them to the caller.
  hand_over(list, vals, nvals);

  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *dyn = rbac_get_dyn_db();
  if (dyn == nullptr) return RBAC_ENOCONN;
  if (dyn->dyn_db == nullptr) return RBAC_EDB;
  rc = db::exec(dyn->dyn_db, rbac_udrole_val_cb, &list, &err, {kUdroleClass}, {class_name});
  if (rc != SQLITE_OK) {
    // The block the outputs name may already have been replaced; none of it survives.
    listing_failed(kUdroleExecError, rc, err, list);
    *vals = nullptr;
    *nvals = 0;
    return RBAC_EDB;
  }
  hand_over(list, vals, nvals);
  return RBAC_OK;
}

RBAC_EXPORT int rbac_val_clean(rbac_val_t *vals, int nvals) noexcept {
  if (vals == nullptr) return RBAC_EINVAL;
  for (int i = 0; i < nvals; ++i) {
    free_text(&vals[i].class_name);
    free_text(&vals[i].property);
    free_text(&vals[i].role);
  }
  return RBAC_OK;
}

}  // extern "C"

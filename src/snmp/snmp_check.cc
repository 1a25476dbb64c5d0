// Whether the caller's role may read or write one SNMP object.
//
// An object (family, nominator) maps through table snmp to a managed-object class and property;
// a built-in role is judged by its own column of mof, a user-defined role by its column of
// udrole in the dynamic database, read under the lock order.  Nothing is printed.
#include <cstdio>
#include <iterator>

#include "authz/authz.h"
#include "introspect/introspect.h"
#include "snmp/snmp.h"

namespace snmp {
namespace {

using trace::Column;
using trace::Decision;
using trace::Field;
using trace::Reason;
using trace::Table;

constexpr unsigned kRead = 1;
// Role ids whose reads are granted at once when the agent asks for the shortcut.
constexpr int kShortcutRoleIds[] = {600, 0};

bool read_shortcut(int shortcut, unsigned mode, int gid) {
  return shortcut == 1 && mode == kRead && (gid == kShortcutRoleIds[0] || gid == kShortcutRoleIds[1]);
}

// The role's column fills the %s of the built-in statement; the nominator is placed as its decimal
// text, as the object's rows store it.
constexpr char kBuiltin[] =
    "SELECT Class,Property,%s FROM mof,snmp WHERE Family=? AND Nominator IN (?, '') AND "
    "Class=MOF_Class AND Property=MOF_Property ORDER BY Nominator LIMIT 1;";

// Under the trace, the object's rows as the built-in statement read them.
int traced_class_cb(void *ctx, int ncol, char **val, char **names) {
  if (val != nullptr && ncol >= 3) {
    const Field mof[] = {{Column::kClass, val[0]},
                         {Column::kProperty, val[1]},
                         {Column::kRole, val[2], names != nullptr ? names[2] : ""}};
    trace::row(db::Database::kStatic, Table::kMof, ncol > 3 ? val[3] : nullptr, mof, std::size(mof));
    const Field snmp[] = {{Column::kMofClass, val[0]}, {Column::kMofProperty, val[1]}};
    trace::row(db::Database::kStatic, Table::kSnmp, ncol > 4 ? val[4] : nullptr, snmp, std::size(snmp));
  }
  return introspect::rbac_class_cb(ctx, ncol, val, names);
}

Decision builtin_check(sqlite3 *conn, const char *role, const char *family, const char *nominator,
                       rbac_class_ctx *ctx) {
  // The role name becomes a column name: anything but a plain identifier could rewrite the query.
  if (!schema::is_plain_identifier(role)) return authz::refuse(RBAC_EDB, Reason::kBadRoleName);
  db::SqlText err;
  int rc =
      db::exec_rows(conn, "mof.ROWID,snmp.ROWID", trace::on() ? traced_class_cb : introspect::rbac_class_cb,
                    ctx, &err, {kBuiltin, role}, {family, nominator});
  if (rc != SQLITE_OK)
    return authz::refuse(RBAC_EDB, db::missing_column(err) ? Reason::kNoRoleColumn : Reason::kDatabaseError);
  Reason reason = ctx->result == RBAC_OK       ? Reason::kCellGrants
                  : ctx->result == RBAC_ENOENT ? Reason::kNoRow
                                               : Reason::kCellRefuses;
  return ctx->result == RBAC_OK ? authz::grant(false, reason) : authz::refuse(ctx->result, reason);
}

Decision udrole_check(sqlite3 *conn, int gid, const char *family, const char *nominator,
                      const char *letters) {
  schema::RoleColumn column(gid);
  db::Table object;
  if (db::get_table_rows(conn, "ROWID", object, nullptr, {kObjectLookup}, {family, nominator}) != SQLITE_OK)
    return authz::refuse(RBAC_EDB, Reason::kDatabaseError);
  // An object snmp does not list is permitted.
  if (object.rows() == 0) return authz::grant(false, Reason::kNoRow);
  if (trace::on()) {
    const Field v[] = {{Column::kMofClass, object.at(0, 0)}, {Column::kMofProperty, object.at(0, 1)}};
    trace::row(db::Database::kStatic, Table::kSnmp, object.cols() > 2 ? object.at(0, 2) : nullptr, v,
               std::size(v));
  }

  db::DynamicReadLock lock;
  if (!lock.held()) return authz::refuse(RBAC_ELOCK, Reason::kLockNotObtained);
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kDynamic);
  if (pdb == nullptr) return authz::refuse(RBAC_ENOCONN, Reason::kNoConnection);
  db::Table cell;
  db::SqlText err;
  int rc = db::get_table_rows(pdb->dyn_db, "ROWID", cell, &err, {authz::kUdroleLookup, column.name()},
                              {object.value(0, 0), object.value(0, 1)});
  lock.release();
  if (rc != SQLITE_OK)
    return authz::refuse(RBAC_EDB, db::missing_column(err) ? Reason::kNoRoleColumn : Reason::kDatabaseError);
  // A class and property without a udrole row are permitted.
  if (cell.rows() == 0) return authz::grant(false, Reason::kUdroleNoRow);
  if (trace::on()) {
    const Field v[] = {{Column::kClass, object.at(0, 0)},
                       {Column::kProperty, object.at(0, 1)},
                       {Column::kRole, cell.at(0, 0), column.name()}};
    trace::row(db::Database::kDynamic, Table::kUdrole, cell.cols() > 1 ? cell.at(0, 1) : nullptr, v,
               std::size(v));
  }
  bool granted = schema::cell_grants(cell.at(0, 0), letters);
  return granted ? authz::grant(false, Reason::kCellGrants)
                 : authz::refuse(RBAC_EDENIED, Reason::kCellRefuses);
}

Decision check(const char *family, unsigned nominator, int mode, int shortcut) {
  rbac_db_t *pdb = db::rbac_db_get(db::Database::kStatic);
  if (pdb == nullptr) return authz::refuse(RBAC_ENOCONN, Reason::kNoConnection);
  if (family == nullptr) return authz::refuse(RBAC_EINVAL, Reason::kBadArgument);
  auto umode = static_cast<unsigned>(mode);
  if (umode - 1u > 1u) return authz::refuse(RBAC_EINVAL, Reason::kBadArgument);
  rbac_class_ctx ctx{0, introspect::mode_letters(umode)};
  const char *role = platform::role();
  if (schema::is_empty(role)) return authz::refuse(RBAC_ENOROLE, Reason::kNoRole);
  int gid = authz::rbac_role_gid(role);
  if (read_shortcut(shortcut, umode, gid)) {
    trace::caller(trace::Caller::kBuiltIn, role, gid, nullptr);
    return authz::grant(false, Reason::kCellGrants);
  }
  char number[16];
  std::snprintf(number, sizeof number, "%u", nominator);
  if (gid <= RBAC_UDROLE_BASE) {
    trace::caller(trace::Caller::kBuiltIn, role, gid, nullptr);
    return builtin_check(pdb->db, role, family, number, &ctx);
  }
  trace::caller(trace::Caller::kUserDefined, role, gid, nullptr);
  return udrole_check(pdb->db, gid, family, number, ctx.mode_str);
}

}  // namespace
}  // namespace snmp

extern "C" RBAC_EXPORT int rbac_snmp_check(const char *family, unsigned nominator, int mode,
                                           int shortcut) noexcept {
  trace::call("rbac_snmp_check", family, nullptr);
  trace::Decision d = snmp::check(family, nominator, mode, shortcut);
  trace::result("rbac_snmp_check", d.code, d.reason);
  return d.code;
}

// Whether the caller's role may read or write one SNMP object.
//
// An object (family, nominator) maps through table snmp to a managed-object class and property;
// a built-in role is judged by its own column of mof, a user-defined role by its column of
// udrole in the dynamic database, read under the lock order.  Nothing is printed.
#include <cstdio>

#include "authz/authz.h"
#include "introspect/introspect.h"
#include "snmp/snmp.h"

namespace snmp {
namespace {

constexpr unsigned kRead = 1;

// Role ids whose reads are granted at once when the agent asks for the shortcut.
bool read_shortcut(int shortcut, unsigned mode, int gid) {
  return shortcut == 1 && mode == kRead && (gid == 600 || gid == 0);
}

// The role's column fills the %s of the built-in statement; the nominator is placed as its decimal
// text, as the object's rows store it.
constexpr char kBuiltin[] =
    "SELECT Class,Property,%s FROM mof,snmp WHERE Family=? AND Nominator IN (?, '') AND "
    "Class=MOF_Class AND Property=MOF_Property ORDER BY Nominator LIMIT 1;";
constexpr char kObject[] =
    "SELECT MOF_Class,MOF_Property FROM snmp WHERE Family=? AND Nominator IN (?, '') "
    "ORDER BY Nominator LIMIT 1;";
constexpr char kUdroleCell[] = "SELECT %s from udrole where Class=? and Property=?";

int builtin_check(sqlite3 *conn, const char *role, const char *family, const char *nominator,
                  rbac_class_ctx *ctx) {
  // The role name becomes a column name: anything but a plain identifier could rewrite the query.
  if (!schema::is_plain_identifier(role)) return RBAC_EDB;
  int rc = db::exec(conn, rbac_class_cb, ctx, nullptr, {kBuiltin, role}, {family, nominator});
  return rc != SQLITE_OK ? RBAC_EDB : ctx->result;
}

int udrole_check(sqlite3 *conn, int gid, const char *family, const char *nominator, const char *letters) {
  char column[20];
  std::snprintf(column, sizeof column, "Role%d", gid - RBAC_UDROLE_BASE);
  db::Table object;
  if (db::get_table(conn, object, nullptr, {kObject}, {family, nominator}) != SQLITE_OK) return RBAC_EDB;
  if (object.rows() == 0) return 0;  // an object snmp does not list is permitted

  db::DynamicReadLock lock;
  if (!lock.held()) return RBAC_ELOCK;
  rbac_db_t *pdb = rbac_get_dyn_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  db::Table cell;
  int rc =
      db::get_table(pdb->dyn_db, cell, nullptr, {kUdroleCell, column}, {object.at(0, 0), object.at(0, 1)});
  lock.release();
  if (rc != SQLITE_OK) return RBAC_EDB;
  if (cell.rows() == 0) return 0;  // a class and property without a udrole row are permitted
  return schema::cell_grants(cell.at(0, 0), letters) ? 0 : RBAC_EDENIED;
}

}  // namespace
}  // namespace snmp

extern "C" RBAC_EXPORT int rbac_snmp_check(const char *family, unsigned nominator, int mode,
                                           int shortcut) noexcept {
  rbac_db_t *pdb = rbac_get_db();
  if (pdb == nullptr) return RBAC_ENOCONN;
  if (family == nullptr) return RBAC_EINVAL;
  auto umode = static_cast<unsigned>(mode);
  if (umode - 1u > 1u) return RBAC_EINVAL;
  rbac_class_ctx ctx{0, rbac_mode_str(umode)};
  const char *role = geps_role();
  if (schema::is_empty(role)) return RBAC_ENOROLE;
  int gid = rbac_role_gid(role);
  if (snmp::read_shortcut(shortcut, umode, gid)) return 0;
  char number[16];
  std::snprintf(number, sizeof number, "%u", nominator);
  if (gid <= RBAC_UDROLE_BASE) return snmp::builtin_check(pdb->db, role, family, number, &ctx);
  return snmp::udrole_check(pdb->db, gid, family, number, ctx.mode_str);
}

/*
 * Builds two small databases for the fuzz targets in a directory private to this process. The
 * first write_databases call enters that directory through enter_private_root, then writes both
 * files at the library's fixed paths, so it must come before the first check; later calls return
 * at once. A failure to create the directory or write a database aborts, and a normal exit removes
 * the directory.
 */
#include "fuzz_db.h"

#include <ftw.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "db/db.h"
#include "schema.h"

namespace rbac_fuzz {

namespace {

// The shipped tables, with mof's role columns Root, fabadmin and basicuser, udrole's Role1, and
// snmp's Nominator declared TEXT.
std::string static_sql() {
  rbac_test::Schema s = rbac_test::Schema::static_db()
                            .roles("mof", {"Root", "fabadmin", "basicuser"})
                            .column_type("snmp", "Nominator", "TEXT");
  // The values follow this column list by position. The last row of cli holds quotes in its
  // command, option, class and property, the latter two matched by a row of mof, and NULL in its
  // last eleven columns.
  return s.sql() +
         s.insert("cli", {"Command_Name", "Option", "MOF_Class", "MOF_Property", "Requested_Access_Mode",
                          "RBAC_Privileged_Mode", "Remote_Domain_Execution", "Analytics_Mode_Available",
                          "AD_Type", "VF_Type", "CONTEXT_Type", "AG_Available", "Help", "Hidden",
                          "Functional_Area", "Standby_Available", "Platform_Type", "Version"}) +
         R"sql(
 ('portshow','','Port','','O','N','Allowed','Available','Allowed','ALL_SWITCHES','PERMIT_BOTH_CONTEXT','Y','Show ports','N','PortConfig','Y','all','1'),
 ('portshow','-a','Port','','O','Y','Allowed','Available','SwitchMember','ALL_SWITCHES','VF_CONTEXT','N','Show all','N','PortConfig','Y','all','1'),
 ('zonecfg','','Zone','Member','M','Y','Denied','Available','AD0Only','DEFAULT_SWITCH_ONLY','CHASSIS_CONTEXT','Y','Zones','N','Zoning','Y','all','1'),
 ('it''s','x''y','Quote''s','p''q','OM','Y','Allowed',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL);
)sql" + s.insert("mof") +
         "('Port','','OM','OM','O'),('Zone','Member','OM','M','N'),('Quote''s','p''q','OM','OM','O');" +
         s.insert("snmp") + "('portTable','','Port','','VF_CONTEXT','Allowed','SwitchMember');";
}

std::string dynamic_sql() {
  rbac_test::Schema s = rbac_test::Schema::dynamic_db().roles("udrole", {"Role1"});
  return s.sql() + s.insert("udrole") + "('p','Port','','1','O'),('z','Zone','Member','2','OM');";
}

// Empty until enter_private_root has filled it, which remove_root and a second call rely on.
char g_root[4096];

int remove_entry(const char *path, const struct stat *, int, struct FTW *) { return std::remove(path); }

void remove_root() {
  // FTW_DEPTH hands over a directory after its contents, since only an empty one can be removed;
  // FTW_PHYS keeps the walk from following links.
  if (g_root[0] != '\0') nftw(g_root, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

void mkdirs(const std::string &dir) {
  std::string partial;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    partial += dir[i];
    // For /a/b this makes /a/ at i = 2 and /a/b at i = 3; i > 0 skips the root.
    if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) mkdir(partial.c_str(), 0777);
  }
}

void make_dir_of(const char *path) {
  std::string p(path);
  mkdirs(p.substr(0, p.rfind('/')));
}

void write(const char *path, const std::string &sql) {
  unlink(path);
  sqlite3 *conn = nullptr;
  if (sqlite3_open(path, &conn) != SQLITE_OK ||
      sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot write %s\n", path);
    std::abort();
  }
  sqlite3_close(conn);
}

}  // namespace

void enter_private_root() {
  if (g_root[0] != '\0') return;
  if (db::paths::kStaticDb[0] == '/') {
    std::fprintf(stderr, "this fuzz build keeps absolute fixed paths: workers would share them\n");
    std::abort();
  }
  mkdirs(RBAC_FUZZ_SCRATCH);
  int n = std::snprintf(g_root, sizeof g_root, "%s/worker.XXXXXX", RBAC_FUZZ_SCRATCH);
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof g_root || mkdtemp(g_root) == nullptr ||
      chdir(g_root) != 0) {
    std::fprintf(stderr, "cannot make a private directory under %s\n", RBAC_FUZZ_SCRATCH);
    std::abort();
  }
  std::atexit(remove_root);
  // These paths are relative, so they land in the new directory only after the chdir above.
  make_dir_of(db::paths::kStaticDb);
  make_dir_of(db::paths::kDynamicDb);
  make_dir_of(db::paths::kLockFile);
  make_dir_of(db::paths::kAgMarker);
}

void write_databases() {
  static bool done = false;
  if (done) return;
  done = true;
  enter_private_root();
  write(db::paths::kStaticDb, static_sql());
  write(db::paths::kDynamicDb, dynamic_sql());
}

// Returns n texts, empty where the data runs out, so callers may index them all; n must be at
// least 1. The last text keeps further NUL bytes: a, NUL, b, NUL, c with n = 2 gives a, then b NUL
// c.
std::vector<std::string> split(const uint8_t *data, std::size_t size, std::size_t n) {
  std::vector<std::string> parts(n);
  std::size_t k = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\0' && k + 1 < n) {
      ++k;
      continue;
    }
    parts[k].push_back(static_cast<char>(data[i]));
  }
  return parts;
}

// Standard error is left as it is, so failure messages still appear.
void silence_stdout() {
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
}

}  // namespace rbac_fuzz

#include "bench_support.h"

#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "db/db.h"

namespace rbac_bench {

void make_path_dirs() {
  for (const char *p : {db::paths::kStaticDb, db::paths::kLockFile}) {
    std::string dir(p);
    dir = dir.substr(0, dir.rfind('/'));
    std::string partial;
    for (std::size_t i = 0; i < dir.size(); ++i) {
      partial += dir[i];
      if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) mkdir(partial.c_str(), 0777);
    }
  }
}

void write_database(const std::string &path, const std::string &sql) {
  make_path_dirs();
  unlink(path.c_str());
  sqlite3 *conn = nullptr;
  char *err = nullptr;
  if (sqlite3_open(path.c_str(), &conn) != SQLITE_OK ||
      sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
    std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), err ? err : sqlite3_errmsg(conn));
    std::exit(2);
  }
  sqlite3_close(conn);
}

}  // namespace rbac_bench

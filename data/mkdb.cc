// rbac_mkdb OUT SQL...: builds a fresh SQLite database at OUT from SQL files, run in order.
// The database is written beside OUT and renamed onto it only when every statement succeeded, so a
// failed build never leaves a half-written database where the library or the tool would read it.
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool read_file(const char *path, std::string *text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  *text = all.str();
  return !in.bad();
}

int build(const std::string &tmp, int nfiles, char **files) {
  sqlite3 *conn = nullptr;
  if (sqlite3_open_v2(tmp.c_str(), &conn, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "rbac_mkdb: cannot create %s: %s\n", tmp.c_str(), sqlite3_errmsg(conn));
    sqlite3_close(conn);
    return 1;
  }
  int status = 0;
  for (int i = 0; i < nfiles && status == 0; ++i) {
    std::string sql;
    if (!read_file(files[i], &sql)) {
      std::fprintf(stderr, "rbac_mkdb: cannot read %s\n", files[i]);
      status = 1;
      break;
    }
    char *err = nullptr;
    if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "rbac_mkdb: %s: %s\n", files[i], err ? err : sqlite3_errmsg(conn));
      status = 1;
    }
    sqlite3_free(err);
  }
  if (sqlite3_close(conn) != SQLITE_OK) status = 1;
  return status;
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: rbac_mkdb OUT SQL...\n");
    return 2;
  }
  std::string out = argv[1];
  std::string tmp = out + ".tmp";
  unlink(tmp.c_str());
  int status = build(tmp, argc - 2, argv + 2);
  if (status == 0 && std::rename(tmp.c_str(), out.c_str()) != 0) {
    std::perror(("rbac_mkdb: " + out).c_str());
    status = 1;
  }
  if (status != 0) unlink(tmp.c_str());
  return status;
}

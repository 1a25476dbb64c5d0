// The other processes of the update test.
//   update_helper ask <fd>            asks the questions as a fresh process; writes the answers to <fd>
//   update_helper hold                holds the lock file (a whole-file write lock) until stdin ends
//   update_helper change <way> <v>    changes both databases to version <v> the way an administrator
//                                     would, or for a way "group_...", the group file to version
//                                     <v> (update_test::group_text); exits 0 when done
// What the library prints goes to /dev/null; failures are reported on standard error, exit 1.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "db/db.h"
#include "update_questions.h"

namespace {

[[noreturn]] void fail(const std::string &why) {
  std::fprintf(stderr, "update_helper: %s\n", why.c_str());
  std::exit(1);
}

void run_sql(const std::string &path, const std::string &sql, bool create) {
  sqlite3 *conn = nullptr;
  int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
  if (sqlite3_open_v2(path.c_str(), &conn, flags, nullptr) != SQLITE_OK) fail("cannot open " + path);
  sqlite3_busy_timeout(conn, 10000);
  char *err = nullptr;
  if (sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) fail(path + ": " + (err ? err : "?"));
  if (sqlite3_close(conn) != SQLITE_OK) fail("cannot close " + path);
}

// A fresh file at `path` holding `sql`.
void write_fresh(const std::string &path, const std::string &sql) {
  unlink(path.c_str());
  run_sql(path, sql, true);
}

std::vector<char> read_file(const std::string &path) {
  std::vector<char> bytes;
  FILE *f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) fail("cannot read " + path);
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.insert(bytes.end(), buf, buf + n);
  std::fclose(f);
  return bytes;
}

// Writes version `sql` over the bytes of the database at `path`, in place (same inode), keeping
// its size and its modification time, and with SQLite's change counters as they were: nothing
// SQLite itself looks at says that the file changed.  The file system stamps writes with a clock
// that ticks every few milliseconds; the rewrite waits for one tick after the file's last change,
// so that it is a rewrite within the same second, not within the same tick, of the last one.
void rewrite_same_size(const std::string &path, const std::string &sql) {
  std::string scratch = path + ".image";
  write_fresh(scratch, sql);
  std::vector<char> image = read_file(scratch);
  unlink(scratch.c_str());
  std::vector<char> old = read_file(path);
  if (image.size() != old.size()) fail("the new version's size differs: " + std::to_string(image.size()) +
                                       " against " + std::to_string(old.size()));
  if (image.size() < 100) fail("not a database: " + path);
  // Change counter, page count, freelist (24..39); version-valid-for and SQLite version (92..99).
  std::memcpy(image.data() + 24, old.data() + 24, 16);
  std::memcpy(image.data() + 92, old.data() + 92, 8);
  struct stat st;
  if (stat(path.c_str(), &st) != 0) fail("cannot stat " + path);
  for (;;) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)) break;
  }
  int fd = open(path.c_str(), O_WRONLY);
  if (fd < 0) fail("cannot open " + path + " for writing");
  if (pwrite(fd, image.data(), image.size(), 0) != static_cast<ssize_t>(image.size())) fail("short write");
  const struct timespec times[2] = {st.st_atim, st.st_mtim};
  if (futimens(fd, times) != 0) fail("cannot restore the time of " + path);
  close(fd);
}

void write_all_at(int fd, const std::string &text, const std::string &path) {
  if (pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size())) fail("short write to " + path);
}

// The group file to version `v`: in place (same inode), renamed over, in place keeping its size
// and its times (within the same second: only the change time moves), or in place just now.  All
// but the last date the file long ago, so that the group cache trusts it at once.
void change_group_file(const std::string &way, int v) {
  const std::string path = db::paths::kGroupFile, text = update_test::group_text(v);
  const struct timespec past[2] = {{time(nullptr) - 1000, 0}, {time(nullptr) - 1000, 0}};
  if (way == "group_in_place" || way == "group_now") {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("cannot write " + path);
    write_all_at(fd, text, path);
    if (way == "group_in_place" && futimens(fd, past) != 0) fail("cannot date " + path);
    close(fd);
  } else if (way == "group_rename") {
    std::string tmp = path + ".new";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) fail("cannot write " + tmp);
    write_all_at(fd, text, tmp);
    if (futimens(fd, past) != 0) fail("cannot date " + tmp);
    close(fd);
    if (rename(tmp.c_str(), path.c_str()) != 0) fail("cannot rename over " + path);
  } else if (way == "group_same_size") {
    struct stat st;
    if (stat(path.c_str(), &st) != 0) fail("cannot stat " + path);
    if (static_cast<std::size_t>(st.st_size) != text.size()) fail("the group file's new version's size differs");
    // One tick of the file system's clock past the last change, as for the databases.
    for (;;) {
      struct timespec now;
      clock_gettime(CLOCK_REALTIME_COARSE, &now);
      if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec)) break;
    }
    int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0) fail("cannot open " + path + " for writing");
    write_all_at(fd, text, path);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    if (futimens(fd, times) != 0) fail("cannot restore the time of " + path);
    close(fd);
  } else {
    fail("unknown way " + way);
  }
}

void change(const std::string &way, int v) {
  if (way.rfind("group_", 0) == 0) {
    change_group_file(way, v);
    return;
  }
  if (way == "delete") {
    for (const char *path : {db::paths::kStaticDb, db::paths::kDynamicDb})
      if (unlink(path) != 0) fail(std::string("cannot delete ") + path);
    return;
  }
  if (v < 0) fail("no version " + std::to_string(v));
  struct Db {
    std::string path, sql, update;
  };
  const Db dbs[] = {{db::paths::kStaticDb, update_test::static_sql(v), update_test::static_update_sql(v)},
                    {db::paths::kDynamicDb, update_test::dynamic_sql(v), update_test::dynamic_update_sql(v)}};
  if (way == "in_place_under_lock" || way == "wal_in_place") {
    int fd = rbac_db_lock(1);
    if (fd < 0) fail("cannot take the lock");
    for (const Db &d : dbs) run_sql(d.path, d.update, false);
    rbac_db_unlock(fd);
  } else if (way == "to_wal") {
    int fd = rbac_db_lock(1);
    if (fd < 0) fail("cannot take the lock");
    for (const Db &d : dbs) run_sql(d.path, "PRAGMA journal_mode=WAL;" + d.update, false);
    rbac_db_unlock(fd);
  } else if (way == "rename") {
    for (const Db &d : dbs) {
      write_fresh(d.path + ".new", d.sql);
      if (rename((d.path + ".new").c_str(), d.path.c_str()) != 0) fail("cannot rename over " + d.path);
    }
  } else if (way == "delete_and_recreate") {
    for (const Db &d : dbs) write_fresh(d.path, d.sql);
  } else if (way == "rewrite_same_size") {
    for (const Db &d : dbs) rewrite_same_size(d.path, d.sql);
  } else {
    fail("unknown way " + way);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc == 3 && std::strcmp(argv[1], "ask") == 0) {
    int out = std::atoi(argv[2]);
    int null = open("/dev/null", O_WRONLY);
    if (null < 0 || dup2(null, STDOUT_FILENO) < 0) fail("cannot silence standard output");
    std::string answers = update_test::ask_questions();
    if (write(out, answers.data(), answers.size()) != static_cast<ssize_t>(answers.size())) fail("short write");
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "hold") == 0) {
    // A peer that locks the whole lock file for writing and keeps it until its standard input
    // ends; 'H' on standard output once it holds the lock.
    int fd = open(db::paths::kLockFile, O_RDWR | O_CLOEXEC);
    if (fd < 0) fail("cannot open the lock file");
    struct flock fl {};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLKW, &fl) != 0) fail("cannot lock the lock file");
    if (write(STDOUT_FILENO, "H", 1) != 1) fail("cannot report");
    char c;
    while (read(STDIN_FILENO, &c, 1) > 0) {
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "change") == 0) {
    change(argv[2], std::atoi(argv[3]));
    return 0;
  }
  fail("usage: update_helper ask <fd> | change <way> <version>");
}

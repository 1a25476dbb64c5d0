/*
 * Puts files, connections and the simulated platform into a known state around each test, and
 * gives tests ways to observe output, query rows, descriptors and locks. A derived fixture runs
 * RbacTest::SetUp first and writes its databases afterwards, because the base deletes them.
 * Writing a database replaces the file, so a connection opened earlier keeps seeing the old one
 * until rbac_close. The scoped classes save process-wide state on construction and put it back on
 * destruction.
 */
#include "fixture.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace rbac_test {

namespace {
// Creates each level in turn: "/a/b" makes "/a/" and then "/a/b", with the leading slash skipped.
// Errors are ignored, since a level often exists already.
void mkdirs(const std::string &dir) {
  std::string partial;
  for (std::size_t i = 0; i < dir.size(); ++i) {
    partial += dir[i];
    if ((dir[i] == '/' && i > 0) || i + 1 == dir.size()) mkdir(partial.c_str(), 0777);
  }
}
std::string dirname_of(const std::string &path) { return path.substr(0, path.rfind('/')); }
}  // namespace

void make_path_dirs() {
  mkdirs(dirname_of(db::paths::kStaticDb));
  mkdirs(dirname_of(db::paths::kLockFile));
  mkdirs(dirname_of(db::paths::kAgMarker));
}

void remove_file(const std::string &path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) ADD_FAILURE() << "cannot remove " << path;
}

// A failed ASSERT leaves only this helper; the failure is recorded, but the calling test runs on.
void write_database(const std::string &path, const std::string &sql) {
  remove_file(path);
  sqlite3 *conn = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &conn), SQLITE_OK) << path;
  char *err = nullptr;
  int rc = sqlite3_exec(conn, sql.c_str(), nullptr, nullptr, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << "\nin: " << sql;
  sqlite3_free(err);
  sqlite3_close(conn);
}

Output capture(const std::function<void()> &run) {
  // Text buffered before the run must reach the real streams now, or it would be flushed into the
  // temporary files.
  std::fflush(stdout);
  std::fflush(stderr);
  FILE *out = std::tmpfile(), *err = std::tmpfile();
  int saved_out = dup(STDOUT_FILENO), saved_err = dup(STDERR_FILENO);
  dup2(fileno(out), STDOUT_FILENO);
  dup2(fileno(err), STDERR_FILENO);
  run();
  // Flushed while the descriptors still point at the temporary files; after the restore this text
  // would escape the capture.
  std::fflush(stdout);
  std::fflush(stderr);
  dup2(saved_out, STDOUT_FILENO);
  dup2(saved_err, STDERR_FILENO);
  close(saved_out);
  close(saved_err);
  auto slurp = [](FILE *f) {
    std::string text;
    std::rewind(f);
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
    std::fclose(f);
    return text;
  };
  Output o;
  o.out = slurp(out);
  o.err = slurp(err);
  return o;
}

std::vector<std::vector<std::string>> rows_of(sqlite3 *conn, const std::string &sql) {
  std::vector<std::vector<std::string>> rows;
  auto cb = [](void *ctx, int ncol, char **val, char **) -> int {
    auto *out = static_cast<std::vector<std::vector<std::string>> *>(ctx);
    if (val == nullptr) {
      out->push_back({"<no row>"});
      return 0;
    }
    std::vector<std::string> row;
    for (int i = 0; i < ncol; ++i) row.push_back(val[i] ? val[i] : "NULL");
    out->push_back(row);
    return 0;
  };
  char *err = nullptr;
  int rc = sqlite3_exec(conn, sql.c_str(), cb, &rows, &err);
  EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "");
  sqlite3_free(err);
  return rows;
}

int open_descriptors_of(const std::string &path) {
  char want[PATH_MAX];
  if (realpath(path.c_str(), want) == nullptr) return 0;
  int n = 0;
  DIR *d = opendir("/proc/self/fd");
  if (d == nullptr) return -1;
  while (struct dirent *e = readdir(d)) {
    std::string link = std::string("/proc/self/fd/") + e->d_name;
    char target[PATH_MAX];
    ssize_t len = readlink(link.c_str(), target, sizeof target - 1);
    if (len <= 0) continue;
    // readlink() does not terminate the text, which is why one byte of the buffer was kept free.
    target[len] = '\0';
    n += (std::string(target) == want);
  }
  closedir(d);
  return n;
}

::testing::AssertionResult lock_released() {
  int fd = open(db::paths::kLockFile, O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0 && errno == ENOENT) return ::testing::AssertionSuccess() << "no lock file";
  if (fd < 0) return ::testing::AssertionFailure() << "cannot open the lock file: errno " << errno;
  struct flock look = {};
  // A write lock conflicts with both read and write locks, and the zero length covers the file to
  // its end, so one query finds any holder.
  look.l_type = F_WRLCK;
  look.l_whence = SEEK_SET;
  int rc = fcntl(fd, F_OFD_GETLK, &look);
  // Closed before the count below, which would otherwise include this descriptor.
  close(fd);
  if (rc != 0) return ::testing::AssertionFailure() << "F_OFD_GETLK failed: errno " << errno;
  if (look.l_type != F_UNLCK)
    return ::testing::AssertionFailure() << "a lock is still held from byte " << look.l_start;
  int kept = open_descriptors_of(db::paths::kLockFile);
  if (kept > 1) return ::testing::AssertionFailure() << kept << " descriptors of the lock file are open";
  return ::testing::AssertionSuccess();
}

const char *helper_program() { return RBAC_TEST_HELPER; }

void RbacTest::SetUp() {
  make_path_dirs();
  rbac_close();
  remove_file(db::paths::kStaticDb);
  remove_file(db::paths::kDynamicDb);
  remove_file(db::paths::kLockFile);
  kestos_sim::reset();
}

void RbacTest::TearDown() {
  rbac_close();
  remove_file(db::paths::kLockFile);
}

ScopedEnv::ScopedEnv(const char *name, const char *value) : name_(name) {
  const char *old = std::getenv(name);
  // Remembers whether the variable existed, so that one set to empty text is not unset on restore.
  had_ = old != nullptr;
  if (had_) old_ = old;
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
}

ScopedEnv::~ScopedEnv() {
  if (had_)
    setenv(name_.c_str(), old_.c_str(), 1);
  else
    unsetenv(name_.c_str());
}

ScopedUids::ScopedUids(uid_t ruid, uid_t euid) {
  getresuid(&ruid_, &euid_, &suid_);
  // The -1 leaves the saved id as it is.
  EXPECT_EQ(setresuid(ruid, euid, static_cast<uid_t>(-1)), 0)
      << "uid_wrapper must be preloaded (UID_WRAPPER=1)";
}

ScopedUids::~ScopedUids() {
  // Back through 0 so any combination can be restored.
  setresuid(0, 0, 0);
  setresuid(ruid_, euid_, suid_);
}

}  // namespace rbac_test

// Test fixture and helpers shared by every test binary.
//
// RbacTest writes the static and dynamic databases of one test into the relocated paths, resets
// the simulated platform, and closes the thread's connections before and after each test.
#ifndef RBAC_TESTS_SUPPORT_FIXTURE_H
#define RBAC_TESTS_SUPPORT_FIXTURE_H

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "db/db.h"
#include "kestos_sim.h"
#include "schema.h"

namespace rbac_test {

// Names a parameterised case by its `name` field, so a failure reads as a sentence.
template <class Case>
std::string case_name(const ::testing::TestParamInfo<Case> &p) {
  return p.param.name;
}

// Runs `sql` (any number of statements) against a fresh database file at `path`; fails the test
// on an SQLite error.
void write_database(const std::string &path, const std::string &sql);
void remove_file(const std::string &path);
// Creates the directories of the relocated fixed paths.
void make_path_dirs();

// What a piece of code wrote on standard output and standard error.
struct Output {
  std::string out, err;
};
Output capture(const std::function<void()> &run);

// Rows a callback saw: each row as its values ("NULL" for null), or {"<no row>"} for the
// empty-result call.
std::vector<std::vector<std::string>> rows_of(sqlite3 *conn, const std::string &sql);

// Open descriptors of this process whose target is `path`.
int open_descriptors_of(const std::string &path);

// Success when no process holds a record lock on any byte of the lock file (asked through a
// descriptor of its own, so this process's locks count too) and this process keeps at most one
// descriptor of it (the one a thread keeps between its locked reads).
::testing::AssertionResult lock_released();

// The path of the process helper (prints its arguments, environment and signal mask).
const char *helper_program();

class RbacTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  void write_static(const std::string &sql) { write_database(db::paths::kStaticDb, sql); }
  void write_dynamic(const std::string &sql) { write_database(db::paths::kDynamicDb, sql); }
  static void set_role(const char *role) {
    kestos_sim::update([role](kestos_sim::State &s) {
      if (role)
        s.role = role;
      else
        s.role.reset();
    });
  }
};

// Sets an environment variable for the scope (unsets it for a null value), restoring it after.
class ScopedEnv {
 public:
  ScopedEnv(const char *name, const char *value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv &) = delete;
  ScopedEnv &operator=(const ScopedEnv &) = delete;

 private:
  std::string name_, old_;
  bool had_;
};

// Fakes the real and effective user ids for the scope (uid_wrapper is preloaded in tests).
class ScopedUids {
 public:
  ScopedUids(uid_t ruid, uid_t euid);
  ~ScopedUids();

 private:
  uid_t ruid_, euid_, suid_;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_FIXTURE_H

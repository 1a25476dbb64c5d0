// Fixture of the context tests: a `cli` table holding the attribute columns and one more, the statements the
// thread's static connection runs, and the platform calls a piece of code made.
#ifndef RBAC_TESTS_CONTEXT_CONTEXT_FIXTURE_H
#define RBAC_TESTS_CONTEXT_CONTEXT_FIXTURE_H

#include <initializer_list>
#include <string>
#include <vector>

#include "fixture.h"
#include "statement_log.h"

namespace context_test {

// One row of `cli`; a null pointer stores NULL.  `oxli` is the column kOxliColumn.
struct CliRow {
  const char *cmd, *opt;
  const char *ad = "N/A", *vf = "N/A", *ctx = "N/A", *ag = "N", *oxli = "N";
};

inline constexpr const char *kOxliColumn = "Oxli_Ready";

// The SQL literal of `text`: NULL, or the text in single quotes with quotes doubled.
std::string literal(const char *text);

// The statements a connection runs while the log lives, with their values in place.
using rbac_test::StatementLog;

class ContextTest : public rbac_test::RbacTest {
 protected:
  // A fresh static database; the thread's connection is closed first, so the next lookup opens
  // the new file rather than reading the old one.
  void write_static(const std::string &sql) {
    rbac_close();
    RbacTest::write_static(sql);
  }
  // The shipped static tables, cli with the caller-named column kOxliColumn at its end.
  static rbac_test::Schema schema() { return rbac_test::Schema::static_db().add_column("cli", kOxliColumn); }
  // The shipped static tables, cli without any attribute column: every lookup's statement fails.
  static rbac_test::Schema schema_without_attributes() {
    return rbac_test::Schema::static_db().only_columns("cli", {"Command_Name", "Option"});
  }
  // A fresh static database (schema()) whose `cli` holds `rows`.
  void write_cli(std::initializer_list<CliRow> rows);
  void write_cli(const std::vector<CliRow> &rows);
  // Replaces the static database by a directory, so no thread can open it.
  void make_static_unopenable();
  void TearDown() override;

 private:
  bool unopenable_ = false;
};

// What the code printed and which platform calls it made (only those, from an empty log).
struct Run {
  rbac_test::Output output;
  int rc;
  std::vector<std::string> calls;
};
template <class F>
Run run(F f) {
  kestos_sim::clear_calls();
  int rc = 0;
  rbac_test::Output out = rbac_test::capture([&] { rc = f(); });
  return Run{out, rc, kestos_sim::call_names()};
}

using Names = std::vector<std::string>;

}  // namespace context_test

#endif  // RBAC_TESTS_CONTEXT_CONTEXT_FIXTURE_H

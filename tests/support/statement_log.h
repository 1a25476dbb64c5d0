// The statement texts that one of the library's connections runs while a StatementLog is in scope,
// so tests can compare the statements a call builds character for character.
#ifndef RBAC_TESTS_SUPPORT_STATEMENT_LOG_H
#define RBAC_TESTS_SUPPORT_STATEMENT_LOG_H

#include <sqlite3.h>

#include <string>
#include <vector>

namespace rbac_test {

class StatementLog {
 public:
  explicit StatementLog(sqlite3 *conn) : conn_(conn) {
    sqlite3_trace_v2(conn_, SQLITE_TRACE_STMT, &StatementLog::record, this);
  }
  ~StatementLog() { sqlite3_trace_v2(conn_, 0, nullptr, nullptr); }
  StatementLog(const StatementLog &) = delete;
  StatementLog &operator=(const StatementLog &) = delete;
  const std::vector<std::string> &texts() const { return texts_; }

 private:
  static int record(unsigned, void *self, void *, void *sql) {
    static_cast<StatementLog *>(self)->texts_.emplace_back(static_cast<const char *>(sql));
    return 0;
  }
  sqlite3 *conn_;
  std::vector<std::string> texts_;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_STATEMENT_LOG_H

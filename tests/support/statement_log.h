// The statement texts that one of the library's connections runs while a StatementLog is in scope,
// with their bound values in place, so tests can compare the statements a call runs character for
// character.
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
  // The statement with its bound values in place, as the text would read had they been quoted in.
  static int record(unsigned, void *self, void *stmt, void *) {
    char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
    static_cast<StatementLog *>(self)->texts_.emplace_back(sql != nullptr ? sql : "<no text>");
    sqlite3_free(sql);
    return 0;
  }
  sqlite3 *conn_;
  std::vector<std::string> texts_;
};

}  // namespace rbac_test

#endif  // RBAC_TESTS_SUPPORT_STATEMENT_LOG_H

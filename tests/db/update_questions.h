// The databases and questions of the update test, shared by the test and its helper program.
#ifndef RBAC_TESTS_DB_UPDATE_QUESTIONS_H
#define RBAC_TESTS_DB_UPDATE_QUESTIONS_H

#include <string>

namespace update_test {

// Complete contents of the static and dynamic databases in version `v`.  Every version has the
// same rows and texts of the same lengths, so that written afresh they have the same size;
// versions 0 to 15 all answer differently.
std::string static_sql(int v);
std::string dynamic_sql(int v);
// Statements that turn a database of any version into version `v` in place.
std::string static_update_sql(int v);
std::string dynamic_update_sql(int v);

// Asks the fixed set of questions on the calling thread, as a built-in and as a user-defined
// role: built-in command and option checks, the user-defined-role check, SNMP, the class check,
// the listings and a whole help walk.  One line per answer ("family role result ...").  Never
// closes the thread's connections.
std::string ask_questions();

}  // namespace update_test

#endif  // RBAC_TESTS_DB_UPDATE_QUESTIONS_H

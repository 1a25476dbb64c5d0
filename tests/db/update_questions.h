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

// The group file in version `g`: bit 0 swaps the group ids of udr_first and udr_second (701 and
// 702), bit 1 changes fabadmin's members for others of the same length, bit 2 gives fabadmin a
// members' line over 64 KiB.  Versions differing in bit 0 or 1 alone have the same size.
std::string group_text(int g);

// Asks the fixed set of questions on the calling thread, as a built-in role and as two
// user-defined roles (their columns follow their group ids: Role1 for 701, Role2 for 702;
// udr_first's elevations fail, so that its grants print): each role's group id, built-in command
// and option checks, the user-defined-role check, SNMP, the class check, the listings and a
// whole help walk.  One
// line per answer ("family role result ..."), each followed by what the question printed and the
// platform calls it made.  Never closes the thread's connections.
std::string ask_questions();

}  // namespace update_test

#endif  // RBAC_TESTS_DB_UPDATE_QUESTIONS_H

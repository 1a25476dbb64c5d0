// The two databases of the library: the static one (cli, mof, snmp, shipped read-only) and the
// dynamic one (udrole, written by the administrators' tools).  One name for them everywhere: the
// connection a thread opens, and the database a traced row was read from.
#ifndef RBAC_DB_DATABASE_H
#define RBAC_DB_DATABASE_H

#include <cstdint>

namespace db {

enum class Database : uint8_t { kStatic, kDynamic };

}  // namespace db

#endif  // RBAC_DB_DATABASE_H

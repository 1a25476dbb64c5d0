// What the database-access subsystem offers the rest of the library, one header per concern:
//   db/paths.h           the fixed paths and the databases this copy opens
//   db/report.h          the assertion report and the printed lines
//   db/platform_calls.h  the traced wrappers of every platform call
//   db/schema.h          the schema's names and encodings, and the context values
//   db/statement.h       the one statement helper (texts, values, statements, result tables)
//   db/connection.h      the per-thread connections and the file identity check
//   db/lock.h            the file lock and the lock order of the dynamic database
// Other subsystems include this header only; a file inside src/db may include just the parts it uses.
#ifndef RBAC_DB_DB_H
#define RBAC_DB_DB_H

#include "db/connection.h"
#include "db/lock.h"
#include "db/paths.h"
#include "db/platform_calls.h"
#include "db/report.h"
#include "db/schema.h"
#include "db/statement.h"

#endif  // RBAC_DB_DB_H

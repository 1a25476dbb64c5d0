// The setter that only the copy of the library embedded in the rbac tool has (src/db/paths.cc
// compiled with RBAC_EMBEDDED_COPY).  librbac has no such function: nothing at run time may move
// its databases.
#ifndef RBAC_DB_EMBEDDED_H
#define RBAC_DB_EMBEDDED_H

namespace db::embedded {

// Points this copy at other database files (a null path keeps that database where it is), and
// closes the calling thread's connections so that its next question opens the new files: one
// thread may ask of one pair of databases, then of another.  Not for use while other threads ask
// (their open connections keep their files; the paths are not guarded).  From then on
// db::paths::redirected() is true unless both are the fixed paths, and a grant reports its
// elevation to the trace instead of performing it.
void set_databases(const char *static_path, const char *dynamic_path);

}  // namespace db::embedded

#endif  // RBAC_DB_EMBEDDED_H

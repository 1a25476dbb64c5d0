// Shared set-up for benchmarks: databases written into the relocated paths.
#ifndef RBAC_BENCH_SUPPORT_H
#define RBAC_BENCH_SUPPORT_H

#include <string>

namespace rbac_bench {

// Writes a fresh database at `path` from `sql`; aborts the benchmark binary on an error.
void write_database(const std::string &path, const std::string &sql);
// Creates the directories of the relocated fixed paths.
void make_path_dirs();

}  // namespace rbac_bench

#endif

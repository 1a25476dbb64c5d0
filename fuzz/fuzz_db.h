// Shared set-up of the fuzz targets: a small permission database at the relocated paths, and a
// way to cut one input into several texts.
#ifndef RBAC_FUZZ_FUZZ_DB_H
#define RBAC_FUZZ_FUZZ_DB_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rbac_fuzz {

// Writes the databases once per process.
void write_databases();
// The input cut at NUL bytes into at most `n` texts (missing ones are empty).
std::vector<std::string> split(const uint8_t *data, std::size_t size, std::size_t n);

}  // namespace rbac_fuzz

#endif

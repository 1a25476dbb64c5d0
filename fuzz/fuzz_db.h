// Shared set-up of the fuzz targets: a private directory per process that the library's fixed
// paths resolve into, a small fixed permission database, and a way to cut one input into texts.
//
// The fuzz build compiles the fixed paths relative to the working directory (prefix "."), and
// each fuzzing process, libFuzzer's parallel workers included, moves into a directory of its own
// before anything else: workers never share database or lock files.  Nothing at run time changes
// the paths themselves; a build for anything but fuzzing keeps them absolute.
#ifndef RBAC_FUZZ_FUZZ_DB_H
#define RBAC_FUZZ_FUZZ_DB_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rbac_fuzz {

// Creates this process's directory under the build tree's scratch directory, moves into it and
// creates the directories of the fixed paths; removed again at exit.  Aborts when the build does
// not resolve the fixed paths relative to the working directory.  Idempotent.
void enter_private_root();
// Writes the fixed databases once per process (in the private directory).
void write_databases();
// The input cut at NUL bytes into at most `n` texts (missing ones are empty).
std::vector<std::string> split(const uint8_t *data, std::size_t size, std::size_t n);
// Sends standard output (the library's refusal lines) to /dev/null for the rest of the run.
void silence_stdout();

}  // namespace rbac_fuzz

#endif

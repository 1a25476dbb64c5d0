#!/usr/bin/env bash
# The project's one test command: configures, builds and tests the development preset, the
# sanitizer preset and the fuzz preset (a short run of every fuzz target).  Exits non-zero when
# anything fails.  Pass preset names to run only those.
set -euo pipefail
cd "$(dirname "$0")"
presets=("$@")
[ ${#presets[@]} -gt 0 ] || presets=(dev asan fuzz)
jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== ${preset}: configure"
  cmake --preset "$preset"
  echo "=== ${preset}: build"
  cmake --build --preset "$preset" -j "$jobs"
  echo "=== ${preset}: test"
  ctest --preset "$preset" -j "$jobs"
done

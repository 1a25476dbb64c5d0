#!/usr/bin/env bash
# The project's one test command: configures, builds and tests
#   dev          the development preset
#   asan         the AddressSanitizer and UndefinedBehaviorSanitizer preset
#   tsan         the ThreadSanitizer preset (the threaded tests)
#   fuzz         the fuzz preset (a short run of every fuzz target)
#   plain-gcc    the plain default configuration a packager types (no preset, Release), with g++
#   plain-clang  the same with clang
# Exits non-zero when anything fails.  Pass names to run only those.
set -euo pipefail
cd "$(dirname "$0")"
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(dev asan tsan fuzz plain-gcc plain-clang)
jobs=$(nproc)

# Runs a command with /etc seen through a private overlay, in a private mount namespace, where
# the machine allows it: a plain build keeps the production paths, and its tests then write the
# databases under /etc/kestos, which must not touch the real /etc.  Elsewhere (no namespaces) the
# command runs as it is, on a machine that is only there for the run.
with_private_etc() {
  local scratch status=0
  scratch=$(mktemp -d)
  if [ "$(id -u)" = 0 ] && unshare --mount --propagation private \
       sh -c 'mount -t tmpfs tmpfs "$1" && mkdir "$1/upper" "$1/work" &&
              mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/upper,workdir=$1/work" /etc' \
       probe "$scratch" 2>/dev/null; then
    unshare --mount --propagation private bash -c '
      set -e
      mount -t tmpfs tmpfs "$1"
      mkdir "$1/upper" "$1/work"
      mount -t overlay overlay -o "lowerdir=/etc,upperdir=$1/upper,workdir=$1/work" /etc
      shift
      exec "$@"' with_private_etc "$scratch" "$@" || status=$?
    rmdir "$scratch"
    return "$status"
  fi
  rmdir "$scratch"
  echo "note: no private mount namespace here; the tests use /etc/kestos and /tmp as they are"
  "$@"
}

for config in "${configs[@]}"; do
  case "$config" in
    plain-gcc | plain-clang)
      dir=build/$config
      if [ "$config" = plain-gcc ]; then cc=gcc cxx=g++; else cc=clang-14 cxx=clang++-14; fi
      echo "=== ${config}: configure"
      cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx"
      echo "=== ${config}: build"
      cmake --build "$dir" -j "$jobs"
      echo "=== ${config}: test"
      with_private_etc ctest --test-dir "$dir" -j "$jobs" --output-on-failure
      ;;
    *)
      echo "=== ${config}: configure"
      cmake --preset "$config"
      echo "=== ${config}: build"
      cmake --build --preset "$config" -j "$jobs"
      echo "=== ${config}: test"
      ctest --preset "$config" -j "$jobs"
      ;;
  esac
done

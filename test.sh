#!/usr/bin/env bash
# The project's one test command: configures, builds and tests
#   dev          the development preset
#   asan         the AddressSanitizer and UndefinedBehaviorSanitizer preset
#   tsan         the ThreadSanitizer preset (the threaded tests)
#   fuzz         the fuzz preset (a short run of every fuzz target)
#   plain-gcc    the plain default configuration a packager types (no preset, Release), with g++;
#                as root its tests run twice: as root with sentinels at the production databases,
#                which must stay unchanged, and as the unprivileged user nobody
#   plain-clang  the same with clang (as root: the run with sentinels only)
# Exits non-zero when anything fails.  Pass names to run only those.
set -euo pipefail
cd "$(dirname "$0")"
configs=("$@")
[ ${#configs[@]} -gt 0 ] || configs=(dev asan tsan fuzz plain-gcc plain-clang)
jobs=$(nproc)

# The plain builds' tests never touch the production paths: every test runs over a copy of the
# library whose fixed paths lie under the build tree.  As root, they run with sentinel files at
# the production databases (made only where nothing is, removed afterwards only if made here),
# which must come out byte for byte as they went in; nothing may appear at the production lock
# file or access-gateway markers either.
production_dbs=(/etc/kestos/rbac/db /etc/kestos/rbac/dynamic)
made_here=()
made_dirs=()
remove_sentinels() {
  local f d
  for f in "${made_here[@]}"; do rm -f "$f"; done
  for ((d = ${#made_dirs[@]} - 1; d >= 0; d--)); do rmdir "${made_dirs[d]}" 2>/dev/null || true; done
  made_here=()
  made_dirs=()
}
trap remove_sentinels EXIT

# with_sentinels COMMAND...: runs COMMAND (as root) with the production paths watched.
with_sentinels() {
  local before after status=0 f d
  for d in /etc/kestos /etc/kestos/rbac; do
    [ -d "$d" ] || { mkdir "$d"; made_dirs+=("$d"); }
  done
  for f in "${production_dbs[@]}"; do
    if [ ! -e "$f" ]; then
      printf 'sentinel: %s must never be written by a test\n' "$f" >"$f"
      made_here+=("$f")
    fi
  done
  before=$(sha256sum "${production_dbs[@]}"; ls -d /tmp/.__rbacdblock /etc/kestos/ag_platform* 2>/dev/null || true)
  "$@" || status=$?
  after=$(sha256sum "${production_dbs[@]}" 2>&1; ls -d /tmp/.__rbacdblock /etc/kestos/ag_platform* 2>/dev/null || true)
  remove_sentinels
  if [ "$before" != "$after" ]; then
    echo "the tests changed the production paths:"
    diff <(echo "$before") <(echo "$after") || true
    return 1
  fi
  echo "the production paths are as they were: ${production_dbs[*]}"
  return "$status"
}

# as_unprivileged DIR COMMAND...: runs COMMAND as the user nobody with the build tree DIR made
# theirs for the run (and given back afterwards).  The source tree must be readable by everyone.
as_unprivileged() {
  local dir=$1 owner status=0
  shift
  if ! setpriv --reuid=65534 --regid=65534 --clear-groups test -r "$PWD/tests/CMakeLists.txt"; then
    echo "the user nobody cannot read $PWD: the unprivileged run needs a source tree everyone can read"
    return 1
  fi
  owner=$(stat -c %u:%g "$dir")
  chown -R 65534:65534 "$dir"
  setpriv --reuid=65534 --regid=65534 --clear-groups env HOME=/nonexistent "$@" || status=$?
  chown -R "$owner" "$dir"
  return "$status"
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
      if [ "$(id -u)" = 0 ]; then
        echo "=== ${config}: test (as root, sentinels at the production databases)"
        with_sentinels ctest --test-dir "$dir" -j "$jobs" --output-on-failure
        if [ "$config" = plain-gcc ]; then
          echo "=== ${config}: test (as the unprivileged user nobody)"
          as_unprivileged "$dir" ctest --test-dir "$dir" -j "$jobs" --output-on-failure
        fi
      else
        echo "=== ${config}: test (as $(id -un))"
        ctest --test-dir "$dir" -j "$jobs" --output-on-failure
      fi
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

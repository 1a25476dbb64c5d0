#!/bin/sh
# install_test.sh BUILD SOURCE LIBDIR CC CMAKE TOOL PLATFORM SIM_LINKED SANITIZED: installs BUILD
# into a temporary prefix, checks the installed layout, then builds and runs a tiny C consumer
# against the installed tree twice, through the CMake package and through pkg-config.
#   TOOL        1: the build installs the rbac tool, which must run from the installed tree
#   PLATFORM    the build tree's simulated platform, which the consumer links where a program on
#               the switch links the switch's libraries
#   SIM_LINKED  1: a development build, whose library is linked to the simulator; 0: the
#               production library, which needs nothing but SQLite and the C and C++ runtimes
#   SANITIZED   1: a sanitizer build, whose library may also need the sanitizer's runtime
# Whatever the build, no simulator library is installed and the installed files name none.
set -eu
build=$1
src=$2
libdir=$3
cc=$4
cmake=$5
tool=$6
platform=$7
sim_linked=$8
sanitized=$9
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

fail() {
  echo "install_test: $*"
  exit 1
}

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" || { cat "$tmp/install.log"; fail "install failed"; }

for f in include/rbac.h "$libdir/librbac.so.1.0.0" "$libdir/pkgconfig/rbac.pc" "$libdir/cmake/rbac/rbacConfig.cmake" \
  "$libdir/cmake/rbac/rbacConfigVersion.cmake" "$libdir/cmake/rbac/rbacTargets.cmake" share/man/man1/rbac.1 \
  share/man/man3/librbac.3 share/man/man3/rbac_init.3 share/man/man3/rbac_db_unlock.3 \
  share/doc/librbac/examples/sample/static.sql share/doc/librbac/examples/sample/group; do
  [ -f "$prefix/$f" ] || fail "missing $f"
done
# The SONAME links: librbac.so -> librbac.so.1 -> librbac.so.1.0.0.
[ "$(readlink "$prefix/$libdir/librbac.so.1")" = librbac.so.1.0.0 ] || fail "librbac.so.1 is not a link to librbac.so.1.0.0"
[ "$(readlink "$prefix/$libdir/librbac.so")" = librbac.so.1 ] || fail "librbac.so is not a link to librbac.so.1"
readelf -d "$prefix/$libdir/librbac.so.1.0.0" | grep -q 'SONAME.*\[librbac\.so\.1\]' || fail "no SONAME librbac.so.1"
grep -qx '.so man3/librbac.3' "$prefix/share/man/man3/rbac_init.3" || fail "rbac_init.3 does not point at librbac.3"

# No simulator is installed, and nothing installed to link or load names it.
found=$(find "$prefix" -name '*kestos_sim*')
[ -z "$found" ] || fail "a simulator library is installed: $found"
if grep -rl kestos_sim "$prefix/$libdir/pkgconfig" "$prefix/$libdir/cmake"; then
  fail "the installed package files name the simulator"
fi

# What the library needs at load time: SQLite and the C and C++ runtimes (a development build's
# library also the simulator, a sanitizer build's the sanitizer's runtime).
lib=$prefix/$libdir/librbac.so.1.0.0
allowed='libsqlite3\.so\.0|libc\.so\.6|libstdc\+\+\.so\.6|libm\.so\.6|libgcc_s\.so\.1|libpthread\.so\.0|ld-linux-x86-64\.so\.2'
[ "$sim_linked" = 1 ] && allowed="$allowed|libkestos_sim\.so"
[ "$sanitized" = 1 ] && allowed="$allowed|lib(a|ub|t)san\.so\.[0-9]+"
needed=$(readelf -d "$lib" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
[ -n "$needed" ] || fail "readelf shows no NEEDED entry of $lib"
for n in $needed; do
  echo "$n" | grep -Eqx "$allowed" || fail "the installed librbac.so needs $n"
done
echo "$needed" | grep -qx 'libsqlite3\.so\.0' || fail "the installed librbac.so does not need SQLite"
if [ "$sim_linked" = 0 ]; then
  # The production library: the platform's calls are left for the switch's libraries, and it
  # carries no search path of its own.
  undefined=$(nm -D --undefined-only "$lib" | awk '{ print $2 }')
  for sym in geps_role scf_get_vf secAcctDbLock zorv_setuid; do
    echo "$undefined" | grep -qx "$sym" || fail "the installed librbac.so does not leave $sym to the platform"
  done
  if nm -D --defined-only "$lib" | grep -q 'kestos_sim'; then fail "the installed librbac.so defines simulator symbols"; fi
  if readelf -d "$lib" | grep -Eq '\((RUNPATH|RPATH)\)'; then fail "the installed librbac.so carries a search path"; fi
fi

if [ "$tool" = 1 ]; then
  [ -x "$prefix/bin/rbac" ] || fail "missing bin/rbac"
  # Shell completion where bash-completion and zsh look.
  [ -f "$prefix/share/bash-completion/completions/rbac" ] || fail "missing the bash completion"
  ls "$prefix"/share/zsh/*/_rbac >/dev/null 2>&1 || fail "missing the zsh completion"
  out=$("$prefix/bin/rbac" --version) || fail "the installed rbac does not run"
  [ "$out" = "rbac 1.0.0" ] || fail "rbac --version printed '$out'"
  # It carries its simulator inside: it needs no simulator library, and no search path of it leads
  # into the build tree.
  if readelf -d "$prefix/bin/rbac" | grep -q 'NEEDED.*kestos_sim'; then fail "the installed rbac needs a simulator library"; fi
  if readelf -d "$prefix/bin/rbac" | grep -E '\((RUNPATH|RPATH)\)' | grep -qF "$build"; then
    fail "the installed rbac searches the build tree for libraries"
  fi
  # When it needs the library, it finds the installed one, not the build tree's.
  if readelf -d "$prefix/bin/rbac" | grep -q 'NEEDED.*\[librbac\.so\.1\]'; then
    loaded=$(ldd "$prefix/bin/rbac" | awk '$1 == "librbac.so.1" { print $3 }')
    [ -n "$loaded" ] && [ "$(readlink -f "$loaded")" = "$(readlink -f "$prefix/$libdir/librbac.so.1")" ] ||
      fail "the installed rbac loads '$loaded', not the installed library"
  fi
  # Pointed at other databases, with the switch's groups from a file, it answers as the sample
  # build does, user-defined roles included: it locks a private lock file (in a directory of its
  # own under TMPDIR, removed at exit), not the library's fixed one.
  if [ -x "$build/rbac-sample" ]; then
    sample_db=$build/sample/root/etc/kestos/rbac
    mkdir "$tmp/lockdir"
    for question in "check --role netops zone-list" "check --role netops zone-define" \
      "check --role storageops zone-define --option --add-member" "who zone-define" "who zone-list" \
      "matrix --area Zoning" "matrix --area Zoning --options --format csv"; do
      # shellcheck disable=SC2086
      want=$(status=0; "$build/rbac-sample" $question 2>&1 || status=$?; echo "exit $status")
      # shellcheck disable=SC2086
      have=$(status=0; TMPDIR=$tmp/lockdir "$prefix/bin/rbac" $question --group "$src/data/sample/group" \
        --static "$sample_db/db" --dynamic "$sample_db/dynamic" 2>&1 || status=$?; echo "exit $status")
      [ "$have" = "$want" ] || fail "the installed rbac answers '$question' otherwise than rbac-sample:
$have
--- rbac-sample:
$want"
      echo "$have" | grep -q ELOCK && fail "the installed rbac could not lock for '$question'"
      [ -z "$(ls -A "$tmp/lockdir")" ] || fail "the installed rbac left its lock behind: $(ls -A "$tmp/lockdir")"
    done
  fi
fi

# A development build's installed library needs the simulator, which is not installed: the
# consumers find it in the build tree.
if [ "$sim_linked" = 1 ]; then
  LD_LIBRARY_PATH=$(dirname "$platform")${LD_LIBRARY_PATH:+:$LD_LIBRARY_PATH}
  export LD_LIBRARY_PATH
fi

# Through the CMake package.
"$cmake" -S "$src/tests/tool/consumer" -B "$tmp/consumer-cmake" -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_COMPILER="$cc" \
  -DRBAC_CONSUMER_PLATFORM="$platform" \
  >"$tmp/configure.log" 2>&1 || { cat "$tmp/configure.log"; fail "the consumer does not configure"; }
"$cmake" --build "$tmp/consumer-cmake" >"$tmp/build.log" 2>&1 || { cat "$tmp/build.log"; fail "the consumer does not build"; }
out=$("$tmp/consumer-cmake/consumer") || fail "the CMake consumer failed"
[ "$out" = "consumer: ok" ] || fail "the CMake consumer printed '$out'"

# Through pkg-config.
PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
export PKG_CONFIG_PATH
flags=$(pkg-config --cflags rbac) || fail "pkg-config does not know rbac"
libs=$(pkg-config --libs rbac)
[ "$(pkg-config --modversion rbac)" = 1.0.0 ] || fail "rbac.pc has the wrong version"
# shellcheck disable=SC2086
"$cc" -std=c99 -pedantic -Wall -Wextra -Werror $flags "$src/tests/tool/consumer/consumer.c" -o "$tmp/consumer-pc" \
  $libs "$platform" "-Wl,-rpath,$prefix/$libdir:$(dirname "$platform")" || fail "the consumer does not build with pkg-config"
out=$("$tmp/consumer-pc") || fail "the pkg-config consumer failed"
[ "$out" = "consumer: ok" ] || fail "the pkg-config consumer printed '$out'"
echo "install_test: installed layout, CMake package and pkg-config file work"

#!/usr/bin/env bash
# fuzz/run.sh MINUTES [TARGET...]: a long fuzzing run.  Builds the fuzz preset, then runs each
# target (default: fuzz_library fuzz_command fuzz_texts) for MINUTES minutes with parallel workers
# (FUZZ_JOBS, default the number of processors; each worker has its own databases), going on
# after a crash so that one fault does not end the run.  What the run finds is merged, minimised,
# into the target's corpus in the source tree (fuzz/corpus/<target>, to be committed); crashing
# inputs go to build/fuzz/fuzz/artifacts.  Ends with the coverage of the library's exported
# functions over the corpus, and exits non-zero when any target crashed.
set -euo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 1 ] && [[ "$1" =~ ^[0-9]+$ ]] || { echo "usage: fuzz/run.sh MINUTES [TARGET...]" >&2; exit 2; }
minutes=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_library fuzz_command fuzz_texts)
jobs=${FUZZ_JOBS:-$(nproc)}
root=$PWD
bin=$root/build/fuzz/fuzz
artifacts=$bin/artifacts

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs" --target "${targets[@]}"

# As the CTest runs have it: the test group database, and the sanitizers' settings.
export LD_PRELOAD=/usr/lib/x86_64-linux-gnu/libnss_wrapper.so
export NSS_WRAPPER_GROUP=$root/tests/support/group NSS_WRAPPER_PASSWD=$root/tests/support/passwd
export NSS_WRAPPER_DISABLE_DEEPBIND=1
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

crashed=0
for target in "${targets[@]}"; do
  corpus=$root/fuzz/corpus/$target
  found=$bin/found-$target
  mkdir -p "$corpus" "$found" "$artifacts"
  rm -rf "$bin/workers"
  before=$(ls "$artifacts" | wc -l)
  echo "=== $target: $minutes minute(s), $jobs workers"
  # Paths are absolute: each worker moves into a directory of its own before it reads them.
  "$bin/$target" -fork="$jobs" -ignore_crashes=1 -max_total_time=$((minutes * 60)) -max_len=600 \
    -artifact_prefix="$artifacts/" "$found" "$corpus" 2>&1 | grep -v 'NEW_FUNC' || true
  after=$(ls "$artifacts" | wc -l)
  if [ "$after" -gt "$before" ]; then
    echo "$target: $((after - before)) crashing input(s) in $artifacts"
    crashed=1
  fi
  echo "=== $target: merging what was found into $corpus"
  "$bin/$target" -merge=1 -max_len=600 -artifact_prefix="$artifacts/" "$corpus" "$found" 2>&1 | tail -1 || true
  rm -rf "$found" "$bin/workers"

  echo "=== $target: exported functions reached by the corpus (edges covered / edges)"
  "$bin/$target" -runs=0 -print_coverage=1 -max_len=600 "$corpus" 2>&1 |
    awk -v header="$root/include/rbac.h" '
      BEGIN {
        while ((getline line < header) > 0) {
          if (line ~ /^#/) continue
          while (match(line, /RBAC_EXPORT [^(]*\(/)) {
            decl = substr(line, RSTART, RLENGTH - 1)
            sub(/.*[ *]/, "", decl)
            exported[decl] = 1
            line = substr(line, RSTART + RLENGTH)
          }
        }
      }
      /^(COVERED|UNCOVERED)_FUNC:/ {
        name = ""
        for (i = 1; i <= NF; i++) if ($i in exported) name = $i
        if (name == "") next
        edges = ""
        for (i = 1; i < NF; i++) if ($i == "edges:") edges = $(i + 1)
        seen[name] = ($1 == "COVERED_FUNC:") ? edges : "not reached"
      }
      END {
        for (name in exported)
          printf "  %-32s %s\n", name, (name in seen) ? seen[name] : "not reached"
      }' | sort >"$bin/coverage-$target.txt"
  cat "$bin/coverage-$target.txt"
  echo "  $(grep -vc 'not reached' "$bin/coverage-$target.txt") of $(wc -l <"$bin/coverage-$target.txt") exported functions reached"
  echo "=== $target: edges covered in each source file of the library"
  "$bin/$target" -runs=0 -print_coverage=1 -max_len=600 "$corpus" 2>&1 |
    awk -v src="$root/src/" '
      /^(COVERED|UNCOVERED)_FUNC:/ {
        file = $NF
        sub(/:[0-9]+$/, "", file)
        if (index(file, src) != 1) next
        file = substr(file, length(src) + 1)
        for (i = 1; i < NF; i++) if ($i == "edges:") split($(i + 1), e, "/")
        covered[file] += e[1]; total[file] += e[2]
      }
      END { for (f in total) printf "  %-28s %5d / %5d\n", f, covered[f], total[f] }' | sort
done
rm -rf "$bin/workers"
exit "$crashed"

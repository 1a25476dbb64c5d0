#!/bin/sh
# interleave.sh BEFORE AFTER [ROUNDS]: runs two builds of a benchmark binary in turn, ROUNDS times
# each (default 10), and prints for each benchmark the median of its time divided by the time of
# the first benchmark (the baseline) of the same run, for both builds, and after/before.  Ratios
# against a baseline measured in the same run, taken in interleaved runs, cancel out most of the
# machine's drift between the two builds.
set -eu
before=$1
after=$2
rounds=${3:-10}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
  for side in before after; do
    eval bin=\$$side
    "$bin" --benchmark_format=csv --benchmark_min_time=0.5 2>/dev/null | grep '^"BM_' >>"$tmp/$side.csv"
  done
  i=$((i + 1))
done
# name,iterations,real_time,cpu_time,...: ratio of each row's cpu_time to the run's first row.
ratios() {
  awk -F, -v rows="$(grep -c . "$1")" -v rounds="$rounds" '
    { per = rows / rounds; r = int((NR - 1) / per); k = (NR - 1) % per
      if (k == 0) base = $4
      name[k] = $1; v[k, r] = $4 / base }
    END { for (k = 0; k < per; k++) {
            n = 0; for (r = 0; r < rounds; r++) a[n++] = v[k, r]
            for (x = 0; x < n; x++) for (y = x + 1; y < n; y++) if (a[y] < a[x]) { t = a[x]; a[x] = a[y]; a[y] = t }
            med = n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2
            gsub(/"/, "", name[k]); printf "%s %.4f\n", name[k], med } }' "$1"
}
ratios "$tmp/before.csv" | sort >"$tmp/before.txt"
ratios "$tmp/after.csv" | sort >"$tmp/after.txt"
printf '%-28s %10s %10s %12s\n' benchmark before after after/before
join "$tmp/before.txt" "$tmp/after.txt" | awk '{ printf "%-28s %10.4f %10.4f %12.4f\n", $1, $2, $3, $3 / $2 }'

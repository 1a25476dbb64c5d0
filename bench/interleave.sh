#!/bin/sh
# interleave.sh BEFORE AFTER [ROUNDS [MEASURED LIMIT]]: runs two builds of rbac_bench in turn,
# ROUNDS times each (default 6), over two benchmarks (default BM_CommandCheck and its limit
# BM_CommandJoinPrepared), and prints the ratio MEASURED / LIMIT of each run (medians of the
# run's repetitions), the median of those ratios for each build, and after/before.  The limit is
# measured in the same run as the figure; interleaving the two builds cancels most of the
# machine's drift between them.
set -eu
before=$1
after=$2
rounds=${3:-6}
measured=${4:-BM_CommandCheck}
limit=${5:-BM_CommandJoinPrepared}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
i=0
while [ "$i" -lt "$rounds" ]; do
  for side in before after; do
    eval bin=\$$side
    # The program's table comes coloured whatever it is asked; the colours are taken out first.
    "$bin" --benchmark_filter="^($measured|$limit)\$" 2>/dev/null | sed 's/\x1b\[[0-9;]*m//g' |
      awk -v m="${measured}_median" -v l="${limit}_median" '
        $1 == m { mt = $2 } $1 == l { lt = $2 }
        END { if (mt == "" || lt == "") exit 1; printf "%.4f\n", mt / lt }' >>"$tmp/$side"
  done
  i=$((i + 1))
done
median() { sort -n "$1" | awk '{ a[n++] = $1 } END { print n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2 }'; }
b=$(median "$tmp/before")
a=$(median "$tmp/after")
echo "$measured / $limit, each run:"
paste "$tmp/before" "$tmp/after" | awk '{ printf "  before %s  after %s\n", $1, $2 }'
awk -v b="$b" -v a="$a" 'BEGIN { printf "median: before %.4f  after %.4f  after/before %.4f\n", b, a, a / b }'

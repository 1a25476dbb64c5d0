#!/bin/sh
# tool_diff.sh LAUNCHER MKDB SAMPLE_DIR [ROUNDS]: the rbac tool's figures on databases of 5,410 cli
# rows (the sample's 541 rows and nine renamed copies of them): `matrix --options` of one side and
# `diff` of two sides (the second with a help text, an area, a REST flag and an access cell
# changed), each run ROUNDS times (default 3) in turn; prints the median of each and the ratio
# diff / matrix, measured in the same run.  LAUNCHER is the build's rbac-sample, MKDB its
# rbac_mkdb, SAMPLE_DIR data/sample.
set -eu
launcher=$1
mkdb=$2
sample=$3
rounds=${4:-3}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

cat >"$tmp/scale.sql" <<'SQL'
-- Nine more copies of every cli row, command names suffixed, each copy's rows together.
CREATE TEMP TABLE copies (n INTEGER);
INSERT INTO copies VALUES (1), (2), (3), (4), (5), (6), (7), (8), (9);
INSERT INTO cli SELECT Command_Name || '-' || n, Option, MOF_Class, MOF_Property, Requested_Access_Mode,
  RBAC_Privileged_Mode, Remote_Domain_Execution, Analytics_Mode_Available, AD_Type, VF_Type, CONTEXT_Type,
  AG_Available, REST_Available, Standby_Available, Platform_Type, Version, Hidden, Functional_Area, Help
  FROM cli, copies ORDER BY n, cli.ROWID;
SQL
cat >"$tmp/change.sql" <<'SQL'
UPDATE cli SET Help = 'Define a zone (changed)' WHERE Command_Name = 'zone-define' AND Option = '';
UPDATE cli SET Functional_Area = 'Diagnostics' WHERE Command_Name = 'zone-list-3';
UPDATE cli SET REST_Available = 'N' WHERE Command_Name = 'port-enable-7';
UPDATE mof SET auditor = 'I' WHERE Class = 'ZoneDatabase' AND Property = '';
SQL
mkdir "$tmp/old" "$tmp/new"
"$mkdb" "$tmp/old/db" "$sample/static.sql" "$tmp/scale.sql"
"$mkdb" "$tmp/old/dynamic" "$sample/dynamic.sql"
"$mkdb" "$tmp/new/db" "$sample/static.sql" "$tmp/scale.sql" "$tmp/change.sql"
"$mkdb" "$tmp/new/dynamic" "$sample/dynamic.sql"
rows=$(sqlite3 "$tmp/old/db" 'SELECT count(*) FROM cli;' 2>/dev/null || echo "?")

now() { date +%s.%N; }
# time_of FILE COMMAND...: appends the seconds COMMAND took to FILE; its output is dropped, and
# an exit status above 1 (no answer) stops the benchmark.
time_of() {
  out=$1
  shift
  start=$(now)
  status=0
  "$@" >/dev/null 2>"$tmp/err" || status=$?
  end=$(now)
  if [ "$status" -gt 1 ]; then
    echo "tool_diff.sh: $* ended with status $status:" >&2
    cat "$tmp/err" >&2
    exit 1
  fi
  echo "$start $end" | awk '{ printf "%.3f\n", $2 - $1 }' >>"$out"
}
i=0
while [ "$i" -lt "$rounds" ]; do
  time_of "$tmp/matrix" "$launcher" matrix --options --csv --static "$tmp/old/db" --dynamic "$tmp/old/dynamic"
  time_of "$tmp/diff" "$launcher" diff "$tmp/old" "$tmp/new"
  i=$((i + 1))
done
median() { sort -n "$1" | awk '{ a[n++] = $1 } END { print n % 2 ? a[int(n / 2)] : (a[n / 2 - 1] + a[n / 2]) / 2 }'; }
m=$(median "$tmp/matrix")
d=$(median "$tmp/diff")
echo "cli rows per side:        $rows"
echo "cores available:          $(nproc 2>/dev/null || echo "?")"
echo "matrix --options, 1 side: ${m} s (median of $rounds)"
echo "diff, 2 sides:            ${d} s (median of $rounds)"
echo "$d $m" | awk '{ printf "ratio diff / matrix:      %.2f (goal: at most 2)\n", $1 / $2 }'

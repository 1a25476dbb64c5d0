#!/bin/sh
# hostile_inputs_test.sh TOOL STATIC DYNAMIC SQLITE3
# Points each subcommand that reads databases at each hostile input of the table below and checks
# that it is refused (exit 2, with the reason named) or answered, that nothing in the input's
# directory changed (the listing and every file's bytes), and that no run hangs: each run is bounded
# by `timeout`, and a run that timeout ended fails the test.  STATIC and DYNAMIC are the sample
# databases; SQLITE3 is the sqlite3 shell, used only to build the inputs.
set -u -f   # no pathname expansion: the inputs' names hold '?' on purpose
tool=$1 sample_static=$2 sample_dynamic=$3 sqlite3=$4
limit=60   # seconds; the safety net, never what ends a passing run
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAIL: $*"
  failed=1
}

# ---- The inputs: $tmp/in/NAME/db (the static database to read), each with a sample dynamic ----
new_input() {
  mkdir -p "$tmp/in/$1"
  cp "$sample_dynamic" "$tmp/in/$1/dynamic"
}
sql() { "$sqlite3" -batch "$@" >/dev/null || { echo "cannot build an input: $sqlite3 $*"; exit 2; }; }

new_input regular
cp "$sample_static" "$tmp/in/regular/db"

new_input fifo
mkfifo "$tmp/in/fifo/db"

new_input directory
mkdir "$tmp/in/directory/db"

new_input device

new_input link-to-db
ln -s ../regular/db "$tmp/in/link-to-db/db"

new_input link-to-fifo
ln -s ../fifo/db "$tmp/in/link-to-fifo/db"

# cli an endlessly recursive view over the real rows.
new_input endless-view
cp "$sample_static" "$tmp/in/endless-view/db"
sql "$tmp/in/endless-view/db" "ALTER TABLE cli RENAME TO cli_rows;
  CREATE VIEW cli AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)
  SELECT c.* FROM r, cli_rows AS c;"

# mof an endless view: cli stays a table, so the help walk's join runs without end.
new_input endless-mof
cp "$sample_static" "$tmp/in/endless-mof/db"
sql "$tmp/in/endless-mof/db" "ALTER TABLE mof RENAME TO mof_rows;
  CREATE VIEW mof AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r)
  SELECT m.* FROM r, mof_rows AS m;"

# A hot journal: the pair as a writer left it when it died inside a transaction that had already
# spilled pages into the database file.
new_input hot-journal
cp "$sample_static" "$tmp/work.db"
"$sqlite3" -batch "$tmp/work.db" >/dev/null <<EOF || { echo "cannot build an input: hot journal"; exit 2; }
PRAGMA journal_mode=DELETE;
PRAGMA cache_size=2;
BEGIN;
UPDATE cli SET Help = Help || ' (changed by a writer that died)';
.system cp "$tmp/work.db" "$tmp/in/hot-journal/db"
.system cp "$tmp/work.db-journal" "$tmp/in/hot-journal/db-journal"
ROLLBACK;
EOF
[ -s "$tmp/in/hot-journal/db-journal" ] || { echo "cannot build an input: no journal"; exit 2; }
# The fixture is what it claims: an ordinary read-write open of a copy rolls the journal back.
mkdir "$tmp/control" && cp "$tmp/in/hot-journal/db" "$tmp/in/hot-journal/db-journal" "$tmp/control/"
sql "$tmp/control/db" "SELECT count(*) FROM cli;"
if [ -e "$tmp/control/db-journal" ] || cmp -s "$tmp/control/db" "$tmp/in/hot-journal/db"; then
  echo "cannot build an input: the journal is not hot"
  exit 2
fi

new_input wal
cp "$sample_static" "$tmp/in/wal/db"
sql "$tmp/in/wal/db" "PRAGMA journal_mode=WAL;"
[ ! -e "$tmp/in/wal/db-wal" ] || { echo "cannot build an input: -wal left"; exit 2; }

new_input trigger
cp "$sample_static" "$tmp/in/trigger/db"
sql "$tmp/in/trigger/db" "CREATE TABLE seen (what TEXT);
  CREATE TRIGGER cli_seen AFTER UPDATE ON cli BEGIN INSERT INTO seen VALUES (old.Command_Name); END;
  CREATE TRIGGER mof_seen AFTER DELETE ON mof BEGIN DELETE FROM cli; END;"

new_input sparse
truncate -s 10G "$tmp/in/sparse/db"

# '?', '#' and '%' are part of the name, never the start of URI parameters.
new_input odd-name
cp "$sample_static" "$tmp/in/odd-name/db?mode=rwc&immutable=0#x%41"

# The new side of diff and the cases of test, apart from the inputs.
mkdir "$tmp/new" && cp "$sample_static" "$tmp/new/db" && cp "$sample_dynamic" "$tmp/new/dynamic"
printf 'root | check zone-define | yes\n' >"$tmp/cases.rbt"

# ---- The table ---------------------------------------------------------------------------------
# INPUT  FILE (the static database, in the input's directory unless absolute)  EXPECTED:
# "answered" (any status but 2), "refused PATTERN" (status 2 with PATTERN, an extended regular
# expression, on standard error), or "either PATTERN" (answered, or refused saying PATTERN).  The
# hot journal's database is read as the file stands: the dead writer had already changed pages of
# it, so a question that reads them finds it damaged.
cat >"$tmp/table" <<'EOF'
regular       db                             answered
fifo          db                             refused is a FIFO, not a regular file
directory     db                             refused is a directory, not a regular file
device        /dev/zero                      refused is a character device, not a regular file
link-to-db    db                             answered
link-to-fifo  db                             refused is a FIFO, not a regular file
endless-view  db                             refused stopped after 100000000 steps|has a cli view, not a table
endless-mof   db                             refused stopped after 100000000 steps|failed statement
hot-journal   db                             either malformed|is damaged
wal           db                             answered
trigger       db                             answered
sparse        db                             refused file is not a database
odd-name      db?mode=rwc&immutable=0#x%41   answered
EOF

# The subcommands, each with the words that point it at $db and $dyn.
cat >"$tmp/subcommands" <<'EOF'
check     check --static $db --dynamic $dyn --role root zone-define
explain   explain --static $db --dynamic $dyn --role root zone-define
who       who --static $db --dynamic $dyn zone-define
matrix    matrix --static $db --dynamic $dyn --area Zoning
lint      lint --static $db --dynamic $dyn
commands  commands --json --static $db --dynamic $dyn --role root
diff      diff --old-static $db --old-dynamic $dyn --new-static $new/db --new-dynamic $new/dynamic
test      test --static $db --dynamic $dyn $cases
EOF

# The directory as it stands: names, types, sizes, link targets and the bytes of every regular file
# (the sparse file by its size alone: reading 10 GB is what must not happen).
snapshot() {
  (cd "$1" && for f in $(ls -A | sort); do
    if [ -h "$f" ]; then
      echo "$f -> $(readlink "$f")"
    elif [ -f "$f" ] && [ "$(stat -c %s "$f")" -lt 1000000000 ]; then
      echo "$f $(stat -c %s "$f") $(cksum <"$f")"
    else
      echo "$f $(stat -c '%F %s' "$f")"
    fi
  done)
}

static_of() {
  case $2 in
    /*) echo "$2" ;;
    *) echo "$tmp/in/$1/$2" ;;
  esac
}

while read -r input file expected pattern; do
  in=$tmp/in/$input
  while read -r sub words; do
    db=$(static_of "$input" "$file") dyn=$in/dynamic new=$tmp/new cases=$tmp/cases.rbt
    before=$(snapshot "$in")
    new_before=$(snapshot "$tmp/new")
    eval "set -- $words"
    timeout -k 5 "$limit" "$tool" "$@" >"$tmp/out" 2>"$tmp/err"
    status=$?
    after=$(snapshot "$in")
    what="$sub on $input"
    if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
      fail "$what: still running after $limit seconds"
    elif [ "$expected" = answered ] && [ "$status" -eq 2 ]; then
      fail "$what: not answered (status 2): $(head -n 3 "$tmp/err")"
    elif [ "$expected" = refused ] && [ "$status" -ne 2 ]; then
      fail "$what: not refused (status $status)"
    elif [ "$expected" != answered ] && [ "$status" -eq 2 ] && ! grep -Eq "$pattern" "$tmp/err"; then
      fail "$what: refused without saying \"$pattern\": $(head -n 3 "$tmp/err")"
    fi
    [ "$before" = "$after" ] || fail "$what: the input's directory changed:
$(printf '%s\n' "$before" >"$tmp/b"; printf '%s\n' "$after" >"$tmp/a"; diff "$tmp/b" "$tmp/a")"
    [ "$new_before" = "$(snapshot "$tmp/new")" ] || fail "$what: diff's new side changed"
    # commands must never claim a complete listing it could not walk.
    if [ "$sub" = commands ] && [ "$status" -eq 2 ] && grep -q '"complete": true' "$tmp/out"; then
      fail "$what: reports a complete listing"
    fi
  done <"$tmp/subcommands"
done <"$tmp/table"

# The answers through links and odd names are those of the file itself.
while read -r input file expected pattern; do
  [ "$expected" = answered ] || continue
  timeout -k 5 "$limit" "$tool" check --static "$(static_of "$input" "$file")" --dynamic "$tmp/in/$input/dynamic" \
    --role root zone-define >"$tmp/out" 2>&1
  status=$?
  [ "$status" -eq 0 ] || fail "check on $input: status $status, not yes: $(head -n 3 "$tmp/out")"
done <"$tmp/table"


# ---- --junit FILE: written whole, a symbolic link there replaced, never followed ----------------
mkdir "$tmp/report"
printf 'precious\n' >"$tmp/report/victim"
ln -s victim "$tmp/report/results.xml"
timeout -k 5 "$limit" "$tool" test --junit "$tmp/report/results.xml" "$tmp/cases.rbt" >/dev/null 2>"$tmp/err"
status=$?
[ "$status" -eq 0 ] || fail "test --junit: status $status: $(head -n 3 "$tmp/err")"
[ "$(cat "$tmp/report/victim")" = precious ] || fail "test --junit wrote through the symbolic link"
[ -f "$tmp/report/results.xml" ] && [ ! -h "$tmp/report/results.xml" ] ||
  fail "test --junit did not replace the link with a file"
grep -Eq '<testsuites name="rbac test" tests="1" failures="0" time="[0-9]+\.[0-9]{6}">' "$tmp/report/results.xml" ||
  fail "test --junit: not the report: $(head -n 3 "$tmp/report/results.xml")"
[ "$(ls -A "$tmp/report" | sort | tr '\n' ' ')" = "results.xml victim " ] ||
  fail "test --junit left other files: $(ls -A "$tmp/report")"
# A report that cannot be written leaves nothing behind and names the file.
mkdir "$tmp/report/locked" && chmod 500 "$tmp/report/locked"
if [ "$(id -u)" -ne 0 ]; then
  "$tool" test --junit "$tmp/report/locked/results.xml" "$tmp/cases.rbt" >/dev/null 2>"$tmp/err"
  status=$?
  [ "$status" -eq 2 ] && grep -q 'cannot write ".*locked/results.xml": Permission denied' "$tmp/err" ||
    fail "test --junit into a locked directory: status $status: $(cat "$tmp/err")"
  [ -z "$(ls -A "$tmp/report/locked")" ] || fail "test --junit left a file in the locked directory"
fi
chmod 700 "$tmp/report/locked"

[ "$failed" -eq 0 ] && echo "every hostile input refused or answered, nothing changed, no hang"
exit "$failed"

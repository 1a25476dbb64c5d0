#!/bin/sh
# dump_load_test.sh TOOL SAMPLE_LAUNCHER MKDB SAMPLE_DIR ODD_DIR SAMPLE_DB_DIR
# The programs end to end: the shipped text is exactly what the sample's SQL builds and what the
# build made of it; `dump` of a `load` of a `dump` is byte-identical and `rbac diff` finds no
# change, for the sample and for a copy with odd values; load and dump never write through a
# symbolic link, and a refused text leaves the databases that were there as they were.
set -u
tool=$1 sample=$2 mkdb=$3 sample_dir=$4 odd_dir=$5 sample_db=$6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# The shipped text against the SQL it mirrors and the databases the build made from it.
mkdir "$tmp/sql"
"$mkdb" "$tmp/sql/db" "$sample_dir/static.sql" && "$mkdb" "$tmp/sql/dynamic" "$sample_dir/dynamic.sql" ||
  fail "the sample's SQL does not build"
"$tool" dump --static "$tmp/sql/db" --dynamic "$tmp/sql/dynamic" >"$tmp/sql.dump" || fail "dump of the SQL's databases"
cmp -s "$tmp/sql.dump" "$sample_dir/permissions.dump" ||
  fail "data/sample/permissions.dump is not what static.sql and dynamic.sql build (rebuild it with rbac dump)"
"$tool" dump --static "$sample_db/db" --dynamic "$sample_db/dynamic" >"$tmp/built.dump" || fail "dump of the built sample"
cmp -s "$tmp/built.dump" "$sample_dir/permissions.dump" || fail "the built sample does not dump as its text"

# The round trip, for the sample and for the sample with odd values.
mkdir "$tmp/odd"
"$mkdb" "$tmp/odd/db" "$sample_dir/static.sql" "$odd_dir/odd_static.sql" &&
  "$mkdb" "$tmp/odd/dynamic" "$sample_dir/dynamic.sql" "$odd_dir/odd_dynamic.sql" || fail "the odd SQL does not build"
for side in sql odd; do
  "$tool" dump --static "$tmp/$side/db" --dynamic "$tmp/$side/dynamic" --output "$tmp/$side.first" ||
    fail "$side: dump"
  "$tool" load "$tmp/$side.first" --output "$tmp/$side.loaded" || fail "$side: load"
  "$tool" dump --static "$tmp/$side.loaded/db" --dynamic "$tmp/$side.loaded/dynamic" >"$tmp/$side.second" ||
    fail "$side: dump of the loaded databases"
  cmp "$tmp/$side.first" "$tmp/$side.second" || fail "$side: dump of load of dump differs"
  "$sample" diff "$tmp/$side" "$tmp/$side.loaded" >"$tmp/$side.diff" 2>&1
  status=$?
  [ $status -eq 0 ] && [ "$(tail -n 1 "$tmp/$side.diff")" = "no changes" ] ||
    { cat "$tmp/$side.diff"; fail "$side: rbac diff finds a change (status $status)"; }
done

# A symbolic link at an output path is replaced; what it points to is left alone.
mkdir "$tmp/links"
printf 'keep\n' >"$tmp/victim"
ln -s "$tmp/victim" "$tmp/links/db"
ln -s "$tmp/victim" "$tmp/links/text"
"$tool" load "$tmp/sql.first" --output "$tmp/links" || fail "load over a link"
"$tool" dump --static "$tmp/links/db" --dynamic "$tmp/links/dynamic" --output "$tmp/links/text" || fail "dump over a link"
[ "$(cat "$tmp/victim")" = keep ] || fail "a link's target was written"
[ -f "$tmp/links/db" ] && [ ! -L "$tmp/links/db" ] || fail "load left the link at db"
[ ! -L "$tmp/links/text" ] && cmp -s "$tmp/links/text" "$tmp/sql.first" || fail "dump --output did not replace the link"
# --output naming a directory: the text goes to DIR/permissions.dump.
"$tool" dump --static "$tmp/links/db" --dynamic "$tmp/links/dynamic" --output "$tmp/links" &&
  cmp -s "$tmp/links/permissions.dump" "$tmp/sql.first" || fail "dump --output DIR"

# A refused text changes nothing and leaves nothing behind.
cp "$tmp/links/db" "$tmp/db.before"
ls -A "$tmp/links" >"$tmp/names.before"
for text in attach trigger malformed; do
  "$tool" load "$odd_dir/$text.dump" --output "$tmp/links" 2>/dev/null
  [ $? -eq 2 ] || fail "$text: load did not refuse with status 2"
done
cmp -s "$tmp/links/db" "$tmp/db.before" || fail "a refused load changed the database there"
ls -A "$tmp/links" | cmp -s - "$tmp/names.before" || fail "a refused load left a file behind"
[ ! -e "$odd_dir/elsewhere" ] && [ ! -e elsewhere ] || fail "a text's ATTACH made a database"
# A directory where one database goes: refused before either file is put in place.
mkdir -p "$tmp/blocked/dynamic"
"$tool" load "$tmp/sql.first" --output "$tmp/blocked" 2>/dev/null
[ $? -eq 2 ] && [ ! -e "$tmp/blocked/db" ] || fail "load with a directory at dynamic put the static database in place"

[ $failures -eq 0 ] || exit 1
echo "dump and load: all checks passed"

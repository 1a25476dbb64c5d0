#!/bin/sh
# check_exports.sh LIBRARY HEADER VERSION_SCRIPT: the library's dynamic symbols are exactly the
# functions that the header declares with RBAC_EXPORT, the version script's global list names
# exactly those functions (no pattern, no other name), and the library carries a SONAME.  Each
# comparison runs both ways: a name on one side only fails it.
set -eu
lib=$1
header=$2
map=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

nm -D --defined-only "$lib" | awk '$2 != "A" { print $3 }' | sed 's/@.*//' | sort -u >"$tmp/exported"
# Declarations may span lines: join the header, then take the name before "(" of each RBAC_EXPORT.
grep -v '^#' "$header" | tr '\n' ' ' | grep -o 'RBAC_EXPORT[^;(]*(' | sed 's/($//; s/.*[ *]//' | sort -u >"$tmp/declared"
[ -s "$tmp/declared" ] || { echo "no declarations found in $header"; exit 1; }
# The version script's entries between "global:" and "local:", comments dropped, one a line.
sed 's,/\*.*\*/,,g' "$map" | awk '/global:/ { on = 1; next } /local:/ { on = 0 } on' | tr -d ' \t;' |
  grep -v '^$' | sort >"$tmp/listed"

status=0
if ! diff -u "$tmp/declared" "$tmp/exported"; then
  echo "exported symbols differ from the header's declarations (- declared only, + exported only)"
  status=1
fi
if ! diff -u "$tmp/declared" "$tmp/listed"; then
  echo "the version script's global names differ from the header's declarations (- declared only, + listed only)"
  status=1
fi
if grep -q '[*?[]' "$tmp/listed"; then
  echo "the version script exports by pattern; list every name"
  status=1
fi
readelf -d "$lib" | grep -q 'SONAME.*librbac\.so\.[0-9]' || { echo "no SONAME"; status=1; }
[ "$status" -eq 0 ] || exit 1
echo "exports match: $(wc -l <"$tmp/declared") functions, listed by name in $(basename "$map")"

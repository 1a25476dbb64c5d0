#!/bin/sh
# check_exports.sh LIBRARY HEADER: the library's dynamic symbols are exactly the functions that
# the header declares with RBAC_EXPORT, and the library carries a SONAME.
set -eu
lib=$1
header=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

nm -D --defined-only "$lib" | awk '$2 != "A" { print $3 }' | sed 's/@.*//' | sort -u >"$tmp/exported"
# Declarations may span lines: join the header, then take the name before "(" of each RBAC_EXPORT.
grep -v '^#' "$header" | tr '\n' ' ' | grep -o 'RBAC_EXPORT[^;(]*(' | sed 's/($//; s/.*[ *]//' | sort -u >"$tmp/declared"

if ! diff -u "$tmp/declared" "$tmp/exported"; then
  echo "exported symbols differ from the header's declarations (- declared only, + exported only)"
  exit 1
fi
[ -s "$tmp/declared" ] || { echo "no declarations found in $header"; exit 1; }
readelf -d "$lib" | grep -q 'SONAME.*librbac\.so\.[0-9]' || { echo "no SONAME"; exit 1; }
echo "exports match: $(wc -l <"$tmp/declared") functions"

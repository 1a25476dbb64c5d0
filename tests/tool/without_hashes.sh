#!/bin/sh
# without_hashes.sh COMMAND [ARG...]: runs COMMAND with its exit status, each SHA-256 on its
# standard output (64 hexadecimal digits) written as @SHA256@: the files' hashes depend on the
# SQLite that built them, the rest of the output does not.  tool_diff_hashes checks the hashes.
set -u
tmp=$(mktemp)
trap 'rm -f "$tmp"' EXIT
"$@" >"$tmp"
status=$?
sed 's/[0-9a-f]\{64\}/@SHA256@/g' "$tmp"
exit $status

#!/bin/sh
# diff_hashes_test.sh LAUNCHER OLD NEW: the header of `rbac diff --json OLD NEW` names each file
# with the SHA-256 that sha256sum computes for it.
set -u
launcher=$1
old=$2
new=$3
doc=$("$launcher" diff --json "$old" "$new")
failed=0
for f in "$old/db" "$old/dynamic" "$new/db" "$new/dynamic"; do
  want=$(sha256sum "$f" | cut -d' ' -f1)
  if ! printf '%s\n' "$doc" | grep -q "\"sha256\": \"$want\""; then
    echo "FAILED: no sha256 $want for $f in the diff's header"
    failed=1
  fi
done
[ $failed -eq 0 ] && echo "ok: four hashes as sha256sum has them"
exit $failed

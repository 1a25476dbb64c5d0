#!/bin/sh
# --group stands in for the system's groups even where nsswitch.conf names files alone, the case in
# which the library reads the group file itself instead of asking the C library: the tool's copy of
# the library must still ask the lookups the tool defines.  Writes the tests' relocated
# nsswitch.conf and group file (under the rbac_paths lock) and puts back what was there.
# Usage: group_file_over_files_test.sh TOOL ROOT SAMPLE_DB_DIR SAMPLE_GROUP
set -u
tool=$1 root=$2 sample=$3 group=$4
nss=$root/etc/nsswitch.conf grp=$root/etc/group
work=$(mktemp -d) || exit 1
keep() { if [ -e "$1" ]; then cp -p "$1" "$work/$(basename "$1").kept"; fi; }
put_back() {
  for f in "$nss" "$grp"; do
    if [ -e "$work/$(basename "$f").kept" ]; then cp -p "$work/$(basename "$f").kept" "$f"; else rm -f "$f"; fi
  done
  rm -rf "$work"
}
keep "$nss"; keep "$grp"
trap put_back EXIT
mkdir -p "$root/etc"

ask() {
  "$tool" check --static "$sample/db" --dynamic "$sample/dynamic" --group "$group" "$@" \
    >"$work/out" 2>&1
  echo "status=$?" >>"$work/out"
  cat "$work/out"
}
fail=0
# The system's group file names none of the sample's roles; nsswitch.conf names files alone.
printf 'group: files\n' >"$nss"
printf 'staff:x:50:\n' >"$grp"
for q in "--role zoneadmin zone-define --option --add-member" "--role netops zone-define" \
         "--role auditor zone-define"; do
  # shellcheck disable=SC2086
  over_files=$(ask $q)
  rm -f "$nss"
  # shellcheck disable=SC2086
  through_libc=$(ask $q)
  printf 'group: files\n' >"$nss"
  if [ "$over_files" != "$through_libc" ]; then
    echo "FAIL: $q: with nsswitch.conf naming files alone:"; echo "$over_files"
    echo "without it:"; echo "$through_libc"
    fail=1
  fi
  case "$through_libc" in
    *"has no group"*) echo "FAIL: $q: the group file was not used: $through_libc"; fail=1 ;;
  esac
done
[ $fail -eq 0 ] && echo "ok: --group answers alike whatever nsswitch.conf names"
exit $fail

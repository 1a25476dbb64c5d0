#!/bin/sh
# run_case.sh STATUS EXPECTED [NAME=VALUE...] -- COMMAND [ARG...]
# Runs COMMAND and passes when its exit status is STATUS, its standard output equals the file
# EXPECTED.out and its standard error equals EXPECTED.err (or is empty when there is no such file),
# after every @NAME@ in the expected files is replaced by VALUE.  A missing EXPECTED.out means no
# output.
set -u
want_status=$1
expected=$2
shift 2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
: >"$tmp/subst"
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
  printf '%s\n' "$1" >>"$tmp/subst"
  shift
done
[ $# -gt 1 ] || { echo "run_case.sh: no command after --" >&2; exit 2; }
shift

"$@" >"$tmp/out" 2>"$tmp/err"
status=$?

# expand FILE: the expected text with the substitutions made, in $tmp/want.
expand() {
  if [ -f "$1" ]; then cp "$1" "$tmp/want"; else : >"$tmp/want"; fi
  while IFS= read -r pair; do
    RC_NAME="@${pair%%=*}@" RC_VALUE="${pair#*=}" awk '{
      name = ENVIRON["RC_NAME"]; value = ENVIRON["RC_VALUE"]; out = ""
      while ((i = index($0, name)) > 0) { out = out substr($0, 1, i - 1) value; $0 = substr($0, i + length(name)) }
      print out $0
    }' "$tmp/want" >"$tmp/next" && mv "$tmp/next" "$tmp/want"
  done <"$tmp/subst"
}

# RBAC_UPDATE_EXPECTED=1: write what the command printed as the expected files (each VALUE
# turned back into its @NAME@), for a developer to review, instead of comparing.
if [ -n "${RBAC_UPDATE_EXPECTED:-}" ]; then
  unexpand() {
    cp "$1" "$tmp/have"
    while IFS= read -r pair; do
      RC_NAME="@${pair%%=*}@" RC_VALUE="${pair#*=}" awk '{
        name = ENVIRON["RC_NAME"]; value = ENVIRON["RC_VALUE"]; out = ""
        while ((i = index($0, value)) > 0) { out = out substr($0, 1, i - 1) name; $0 = substr($0, i + length(value)) }
        print out $0
      }' "$tmp/have" >"$tmp/next" && mv "$tmp/next" "$tmp/have"
    done <"$tmp/subst"
    cp "$tmp/have" "$2"
  }
  unexpand "$tmp/out" "$expected.out"
  if [ -s "$tmp/err" ]; then unexpand "$tmp/err" "$expected.err"; else rm -f "$expected.err"; fi
  [ -s "$expected.out" ] || rm -f "$expected.out"
  echo "wrote $expected.out/.err (exit status $status, expected $want_status)"
  [ "$status" = "$want_status" ]
  exit $?
fi

failed=0
expand "$expected.out"
if ! diff -u "$tmp/want" "$tmp/out" >"$tmp/diff"; then
  echo "standard output differs from $expected.out (- expected, + actual):"
  cat "$tmp/diff"
  failed=1
fi
expand "$expected.err"
if ! diff -u "$tmp/want" "$tmp/err" >"$tmp/diff"; then
  echo "standard error differs from $expected.err (- expected, + actual):"
  cat "$tmp/diff"
  failed=1
fi
if [ "$status" != "$want_status" ]; then
  echo "exit status $status, expected $want_status"
  failed=1
fi
[ $failed -eq 0 ] && echo "ok: $*"
exit $failed

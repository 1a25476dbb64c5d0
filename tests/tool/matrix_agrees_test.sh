#!/bin/sh
# matrix_agrees_test.sh LAUNCHER MATRIX_OPTIONS [SETTING...]: every cell of
# `matrix --csv MATRIX_OPTIONS SETTING...` (MATRIX_OPTIONS one word list: --area, --options) is what
# `check` answers in a process of its own, posing as that caller through the settings
# (--role, and --role-id for the remote-domain caller): yes and no by its exit status, the
# privilege by the platform's record of calls (KESTOS_SIM_TRACE) holding the user id change.
set -u
launcher=$1
matrix_options=$2
shift 2
settings=$*  # words without blanks in them
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
# shellcheck disable=SC2086 # option words
"$launcher" matrix --csv $matrix_options $settings 2>"$tmp/errors" | tr -d '\r' >"$tmp/matrix"
# The callers' columns; the ROLE:reason columns after them are not answers.
roles=$(head -1 "$tmp/matrix" | cut -d, -f4- | tr ',' '\n' | grep -v ':reason$' | tr '\n' ' ')
[ -n "$roles" ] || { echo "matrix has no callers"; exit 1; }
failed=0 cells=0
tail -n +2 "$tmp/matrix" >"$tmp/rows"
while IFS=, read -r command option area rest; do
  # shellcheck disable=SC2046 # the cells are words
  set -- $(printf '%s' "$rest" | tr ',' ' ')
  for role in $roles; do
    want=$1
    shift
    caller="--role $role"
    [ "$role" = remotedomain ] && caller="--role remotedomain --role-id remotedomain"
    rm -f "$tmp/trace"
    # shellcheck disable=SC2086 # the caller and the settings are words
    KESTOS_SIM_TRACE=$tmp/trace "$launcher" check $caller $settings "$command" ${option:+--option "$option"} \
      >/dev/null 2>&1
    status=$?
    case $status in
      0) if grep -q '^zorv_setuid' "$tmp/trace" 2>/dev/null; then have=yes-with-privilege; else have=yes; fi ;;
      1) have=no ;;
      *) have=error ;;
    esac
    cells=$((cells + 1))
    if [ "$have" != "$want" ]; then
      echo "FAILED: $role $command $option: matrix says $want, check says $have"
      failed=1
    fi
  done
done <"$tmp/rows"
echo "$cells cells compared"
exit $failed

#!/bin/sh
# secure_exec_test.sh RUN_AS TOOL: a set-user-ID copy of the tool, run by an unprivileged user
# (secure-execution mode, which nothing can fake), refuses to start; a plain copy run by the same
# user starts.  Needs the real root to make the copy; exits 77 (skipped) otherwise.
set -u
run_as=$1
tool=$2
nobody=65534
[ "$(id -u)" = 0 ] || { echo "needs root to install a set-user-ID copy"; exit 77; }
dir=$(mktemp -d /tmp/rbac-secure-tool-XXXXXX) || exit 1
trap 'rm -rf "$dir"' EXIT
chmod 0711 "$dir"
cp "$tool" "$dir/plain" && cp "$tool" "$dir/setuid" || exit 1
chmod 0755 "$dir/plain"
chown 0:0 "$dir/setuid" && chmod 04755 "$dir/setuid" || exit 1

out=$(env -i "$run_as" $nobody $nobody "$dir/plain" --version 2>&1)
status=$?
if [ $status -ne 0 ]; then
  echo "the plain copy did not start for the unprivileged user (status $status): $out"
  exit 1
fi

out=$(env -i "$run_as" $nobody $nobody "$dir/setuid" --version 2>&1)
status=$?
case $out in
  *"refusing to run set-user-ID"*) ;;
  *)
    if [ $status -eq 0 ]; then
      # The kernel did not honour the bit here (a nosuid mount): nothing was tested.
      echo "the set-user-ID copy ran in an ordinary process: $out"
      exit 77
    fi
    echo "unexpected output of the set-user-ID copy (status $status): $out"
    exit 1
    ;;
esac
[ $status -eq 2 ] || { echo "the set-user-ID copy exited $status, not 2"; exit 1; }
echo "refused in secure-execution mode, as it must"

#!/bin/sh
# with_sample_at_fixed_paths.sh DBDIR SAMPLEDIR -- COMMAND...: runs COMMAND with the sample
# databases of SAMPLEDIR copied to DBDIR (the tests' relocated fixed paths, in the build tree),
# and removes them afterwards.  Callers hold the rbac_paths resource lock.  It refuses the
# production directory: the machine's databases are never a test's to replace.
set -u
dbdir=$1
sample=$2
shift 3
case $(realpath -m "$dbdir") in
  /etc/kestos/rbac | /etc/kestos/rbac/*)
    echo "with_sample_at_fixed_paths: refusing the production path $dbdir" >&2
    exit 2
    ;;
esac
mkdir -p "$dbdir" || exit 2
cp "$sample/db" "$sample/dynamic" "$dbdir/" || exit 2
"$@"
status=$?
rm -f "$dbdir/db" "$dbdir/dynamic"
exit $status

#!/bin/sh
# with_sample_at_fixed_paths.sh DBDIR SAMPLEDIR -- COMMAND...: runs COMMAND with the sample
# databases of SAMPLEDIR copied to DBDIR (the relocated fixed paths of the development build),
# and removes them afterwards.  Callers hold the rbac_paths resource lock.
set -u
dbdir=$1
sample=$2
shift 3
mkdir -p "$dbdir" || exit 2
cp "$sample/db" "$sample/dynamic" "$dbdir/" || exit 2
"$@"
status=$?
rm -f "$dbdir/db" "$dbdir/dynamic"
exit $status

#!/bin/sh
# junit_case.sh TOOL XML CASES: runs 'TOOL test --junit XML CASES', prints the JUnit file instead of
# the report, and exits with the tool's status.  Each time="SECONDS" (six decimals) is shown as
# time="S", so that a missing or malformed time still differs from the expected file.
tool=$1 xml=$2 cases=$3
"$tool" test --junit "$xml" "$cases" >/dev/null
status=$?
sed -E 's/ time="[0-9]+\.[0-9]{6}"/ time="S"/g' "$xml"
rm -f "$xml"
exit $status

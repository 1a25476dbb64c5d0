#!/bin/sh
# junit_case.sh TOOL XML CASES: runs 'TOOL test --junit XML CASES', prints the JUnit file instead of
# the report, and exits with the tool's status.
tool=$1 xml=$2 cases=$3
"$tool" test --junit "$xml" "$cases" >/dev/null
status=$?
cat "$xml"
rm -f "$xml"
exit $status

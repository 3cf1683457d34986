#!/usr/bin/env bash
# test-output.sh NAME LOG: what the test NAME wrote, and how it ended ("(Test Failed.)"), as a
# CTest log (Testing/Temporary/LastTest.log) keeps them.
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 NAME LOG" >&2; exit 2; }
awk -v name="$1" '
    /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); mine = ($0 == name); next }
    mine && /^Output:$/ { getline; output = 1; next }
    output && /^<end of output>$/ { output = 0; result = 1; next }
    output { print }
    result && /^Test / && !/^Test time/ { print "(" $0 ")"; result = 0; mine = 0 }
' "$2"

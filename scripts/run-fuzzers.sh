#!/usr/bin/env bash
# run-fuzzers.sh RUNS: runs every fuzz target of the fuzz preset for RUNS executions, starting
# from the seeds the tests wrote. Any crash, leak or sanitizer report fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
bin=build/fuzz/bin
seeds=build/fuzz-seeds
shopt -s nullglob
for fuzzer in "$bin"/*_fuzzer; do
    name=$(basename "$fuzzer" _fuzzer)
    work=build/fuzz-work/$name
    mkdir -p "$work" "$seeds/$name"
    echo "-- $name: $runs runs"
    "$fuzzer" -runs="$runs" -max_len=65536 -print_final_stats=1 \
        -artifact_prefix="build/fuzz-work/$name-" "$work" "$seeds/$name" \
        2> "build/fuzz-work/$name.log" || { tail -50 "build/fuzz-work/$name.log"; exit 1; }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz-work/$name.log" || true
done

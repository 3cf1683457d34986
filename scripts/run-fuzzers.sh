#!/usr/bin/env bash
# run-fuzzers.sh RUNS [TARGET...]: runs every fuzz target of the fuzz preset (or the ones named,
# "state_file" for state_file_fuzzer) for RUNS executions, starting from the seeds the tests
# wrote and what earlier runs found. Any crash, leak or sanitizer report fails the script.
# Inputs may be as long as the largest save state (Genesis Plus GX's, 0xFD000 bytes, in
# RetroArch's blocks) with room to spare, so that whole states are mutated too; MAX_LEN changes it.
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20000}
shift || true
max_len=${MAX_LEN:-1048576}
bin=build/fuzz/bin
seeds=build/fuzz-seeds
shopt -s nullglob
fuzzers=("$bin"/*_fuzzer)
if (($# > 0)); then
    fuzzers=()
    for name in "$@"; do fuzzers+=("$bin/${name}_fuzzer"); done
fi
for fuzzer in "${fuzzers[@]}"; do
    name=$(basename "$fuzzer" _fuzzer)
    work=build/fuzz-work/$name
    mkdir -p "$work" "$seeds/$name"
    echo "-- $name: $runs runs"
    "$fuzzer" -runs="$runs" -max_len="$max_len" -print_final_stats=1 \
        -artifact_prefix="build/fuzz-work/$name-" "$work" "$seeds/$name" \
        2> "build/fuzz-work/$name.log" || { tail -50 "build/fuzz-work/$name.log"; exit 1; }
    grep -E "stat::number_of_executed_units|stat::peak_rss_mb" "build/fuzz-work/$name.log" || true
done

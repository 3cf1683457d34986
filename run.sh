#!/usr/bin/env bash
# Builds the ripper in release and makes the sample save states beside it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release

bin=build/release/bin
echo
echo "Built the ripper core and libVexbit.so in $bin."
echo "Sample save states of our own art, one per kind, and an MMD file for the CD kind:"
ls -1 "$bin"/sample-*

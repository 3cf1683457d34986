#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the release build first (with the 32-bit
# Vexbit.dll and libVexbit32.so, never skipped here) and its Debian package, then the core again
# under AddressSanitizer + UndefinedBehaviorSanitizer (any report fails the run), the fuzz
# targets briefly, and last the Windows programs: the 64-bit build with its tests under Wine
# (ripper-cli.exe compared with the release build's ripper-cli, the window ripper.exe on a virtual
# display) and its zip, and the 32-bit build, linked only, and its zip.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"

jobs=$(nproc)

echo "== release build and tests"
cmake --preset release -DVEXBIT_I386_REQUIRED=ON >/dev/null
cmake --build --preset release -j "$jobs"
ctest --preset release -j "$jobs"

echo "== the Debian package of the release build"
scripts/test-package.sh build/release

echo "== core tests under the address and undefined-behaviour sanitizers"
cmake --preset asan >/dev/null
cmake --build --preset asan -j "$jobs"
ctest --preset asan -j "$jobs" -L core

echo "== fuzz targets, a short fixed run each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "$jobs"
scripts/run-fuzzers.sh 20000

echo "== Windows: the 64-bit build, its tests under Wine and its zip; the 32-bit build linked, its zip"
windows_start=$(date +%s)
cmake --preset windows-x64 >/dev/null
cmake --build --preset windows-x64 -j "$jobs"
# A test that fails is run once more: Wine on a loaded machine now and then fails to start a
# program at all. A test that really fails, fails twice; one that needed its second try is listed
# at the end with what its first try said, so that none fails now and then unseen.
retried=build/windows-x64/needed-a-second-try.log
: > "$retried"
if ! ctest --preset windows-x64 -j "$jobs"; then
    temporary=build/windows-x64/Testing/Temporary
    cp "$temporary/LastTest.log" build/windows-x64/first-try.log
    mapfile -t failed < <(cut -d: -f2- "$temporary/LastTestsFailed.log")
    ctest --preset windows-x64 -j "$jobs" --rerun-failed
    for name in "${failed[@]}"; do
        echo "-- $name, its first try (the last 40 lines it wrote):"
        scripts/test-output.sh "$name" build/windows-x64/first-try.log | tail -n 40
    done > "$retried"
fi
scripts/test-windows-zip.sh build/windows-x64
cmake --preset windows-x86 >/dev/null
cmake --build --preset windows-x86 -j "$jobs"
scripts/test-windows-zip.sh build/windows-x86
echo "== the Windows part took $(($(date +%s) - windows_start)) s"

if [ -s "$retried" ]; then
    echo "== Windows tests that passed only at their second try"
    cat "$retried"
fi
echo "== all tests passed"

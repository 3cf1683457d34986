#!/usr/bin/env bash
# Makes the zip of a Windows build with cpack and checks what it holds: ripper.exe,
# ripper-cli.exe and Vexbit.dll for the build's machine, with their version resources and
# ripper.exe's icon, the samples and the readme, in one folder. Where the build runs its programs (64-bit, under Wine), ripper-cli.exe is run from the
# unpacked zip too, and must rip the Sonic CD sample with the zip's own Vexbit.dll, and ripper.exe
# must start and keep running on a virtual display.
# Usage: scripts/test-windows-zip.sh BUILD_FOLDER   (build/windows-x64 or build/windows-x86, built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:?usage: scripts/test-windows-zip.sh BUILD_FOLDER}

failures=0
fail() {
    echo "test-windows-zip: $*" >&2
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -f "$build"/packages/*.zip
if ! cpack --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "test-windows-zip: cpack failed" >&2
    exit 1
fi
zips=("$build"/packages/*.zip)
if [ ${#zips[@]} -ne 1 ] || [ ! -f "${zips[0]}" ]; then
    echo "test-windows-zip: cpack should write one .zip into $build/packages: ${zips[*]}" >&2
    exit 1
fi
zip=$(realpath "${zips[0]}")
top=$(basename "$zip" .zip)
echo "== $zip"
case "$top" in
    *-windows-x64) machine=x86-64 ;;
    *-windows-x86) machine=i386 ;;
    *) fail "the zip's name $top names no Windows machine"; machine=unknown ;;
esac

listing=$(cmake -E tar tf "$zip")
expected=(ripper.exe ripper-cli.exe Vexbit.dll README.txt sample-sonic1.gs0 sample-sonic2.gs0
          sample-sonic3.gs0 sample-crackers.gs0 sample-cd.gs0 sample-cd.mmd
          kinds/sonic1-two-eight.toml kinds/sonic3-proto-1103.toml)
for name in "${expected[@]}"; do
    grep -qxF "$top/$name" <<<"$listing" || fail "the zip lacks $top/$name"
done
stray=$(grep -v '/$' <<<"$listing" | grep -vxF -f <(printf "$top/%s\n" "${expected[@]}") || true)
[ -z "$stray" ] || fail "the zip holds more: $stray"

(cd "$scratch" && cmake -E tar xf "$zip")
root=$scratch/$top
for name in ripper.exe ripper-cli.exe Vexbit.dll; do
    [ -f "$root/$name" ] || continue
    format=$(objdump -f "$root/$name" 2>/dev/null | sed -n 's/.*file format //p' || true)
    case "$machine:$format" in
        x86-64:pei-x86-64 | i386:pei-i386) ;;
        *) fail "$name is '$format', not a program for $machine" ;;
    esac
done
grep -q $'\r$' "$root/README.txt" || fail "README.txt has no Windows line ends"

# The resources, read back from the zip's files by the machine's resource compiler: each file's
# version resource names the product, the version the zip is named after and what the file is,
# and ripper.exe's icon has the window icon's pictures at 16, 32, 48 and 256 pixels, 32 bits a
# pixel (the pictures themselves are checked by the window's test).
case "$machine" in
    i386) windres=i686-w64-mingw32-windres ;;
    *) windres=x86_64-w64-mingw32-windres ;;
esac
version=${top#kestova-ripper-}
version=${version%-windows-*}
for name in ripper.exe ripper-cli.exe Vexbit.dll; do
    [ -f "$root/$name" ] || continue
    if ! "$windres" -i "$root/$name" -O rc -o "$scratch/$name.rc" 2>"$scratch/windres.err"; then
        fail "$name: its resources cannot be read: $(cat "$scratch/windres.err")"
        continue
    fi
    rc=$scratch/$name.rc
    for value in "\"ProductName\", \"Kestova Ripping Tool\"" "\"ProductVersion\", \"$version\"" \
        "\"FileVersion\", \"$version\"" "\"OriginalFilename\", \"$name\""; do
        grep -qF "VALUE $value" "$rc" || fail "$name: its version resource lacks $value"
    done
    description=$(sed -n 's/^ *VALUE "FileDescription", "\(.*\)"$/\1/p' "$rc")
    [ -n "$description" ] || fail "$name: its version resource describes nothing"
    echo "$name: \"$description\", version $version"
done
if [ -f "$root/ripper.exe" ]; then
    # One group of icons; its elements as "width height colours pad", planes, bits, ...
    icons=$(sed -n '/RT_GROUP_ICON/,/^END/p' "$scratch/ripper.exe.rc" |
        sed -n 's/^ *"\\\([0-7]*\)\\[0-7]*\\[0-7]*\\[0-7]*", *1, *\([0-9]*\),.*/\1:\2/p' |
        while IFS=: read -r side bits; do echo "$((8#$side)):$bits"; done | tr '\n' ' ')
    [ "$icons" = "16:32 32:32 48:32 0:32 " ] ||
        fail "ripper.exe's icon has the pictures '$icons', not 16, 32, 48 and 256 (0) at 32 bits"
fi

# The programs from the zip, as a user runs them: the Sonic CD sample ripped with the zip's DLL.
if [ -x "$build/wine-run" ]; then
    out=$scratch/out
    if "$build/wine-run" "$root/ripper-cli.exe" --kind cd --mmd "$root/sample-cd.mmd" \
        --out "$out" "$root/sample-cd.gs0" >"$scratch/rip.out" 2>"$scratch/rip.err"; then
        for sheet in tiles16x16.bmp tiles256x256_1.bmp tiles256x256_2.bmp; do
            [ -f "$out/$sheet" ] || fail "the zip's ripper-cli.exe wrote no $sheet"
        done
        if grep -q "could not be used" "$scratch/rip.err"; then
            fail "the zip's ripper-cli.exe did not use its Vexbit.dll: $(cat "$scratch/rip.err")"
        fi
    else
        cat "$scratch/rip.err" >&2
        fail "the zip's ripper-cli.exe failed to rip the Sonic CD sample"
    fi
    # The window program starts from the zip (its manifest and its DLLs are found) and keeps
    # running, its load dialog open, until it is stopped: status 124 is timeout's.
    # The build's Wine server is stopped before and after: a desktop that a server started with
    # no display keeps would draw nowhere, and one started on the virtual display would outlive it.
    if command -v xvfb-run >/dev/null; then
        wineserver=$(sed -n 's/^RIPPER_WINESERVER:FILEPATH=//p' "$build/CMakeCache.txt")
        stop_wine() {
            WINEPREFIX=$(realpath "$build/wine") "$wineserver" -k >/dev/null 2>&1 || true
            WINEPREFIX=$(realpath "$build/wine") "$wineserver" -w >/dev/null 2>&1 || true
        }
        stop_wine
        status=0
        xvfb-run --auto-servernum timeout -k 2 5 "$build/wine-run" "$root/ripper.exe" \
            >"$scratch/ripper.log" 2>&1 || status=$?
        stop_wine
        if [ "$status" -ne 124 ]; then
            cat "$scratch/ripper.log" >&2
            fail "the zip's ripper.exe ended by itself with status $status"
        fi
    fi
fi

if [ "$failures" -ne 0 ]; then
    echo "test-windows-zip: $failures check(s) failed" >&2
    exit 1
fi
echo "test-windows-zip: $top: all checks passed"

#!/usr/bin/env bash
# Makes the Debian package of a build with cpack and checks it as a user gets it: its control
# data, what it holds, and the programs run from a copy unpacked with dpkg -x (no install, no
# root needed), which must find libVexbit.so the way the installed programs do.
# Usage: scripts/test-package.sh [BUILD_FOLDER]   (default build/release, already built)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}

failures=0
fail() {
    echo "test-package: $*" >&2
    failures=$((failures + 1))
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

rm -f "$build"/packages/*.deb
if ! cpack --config "$build/CPackConfig.cmake" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log" >&2
    echo "test-package: cpack failed" >&2
    exit 1
fi
debs=("$build"/packages/*.deb)
if [ ${#debs[@]} -ne 1 ] || [ ! -f "${debs[0]}" ]; then
    echo "test-package: cpack should write one .deb into $build/packages: ${debs[*]}" >&2
    exit 1
fi
deb=${debs[0]}
echo "== $deb"

# ---- control data
info=$(dpkg-deb -I "$deb")
field() { sed -n "s/^ $1: //p" <<<"$info"; }
expect_field() {
    [ "$(field "$1")" = "$2" ] || fail "$1 is '$(field "$1")', not '$2'"
}
expect_field Package kestova-ripper
expect_field Maintainer "Kestova <kestova@example.org>"
expect_field Section graphics
expect_field Architecture "$(dpkg --print-architecture)"
version=$(field Version)
[ -n "$version" ] || fail "the package has no version"
depends=$(field Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/, */\n/g' <<<"$depends")
# What the programs link (found by dpkg-shlibdeps) and the form font.
for package in libc6 libstdc++6 libqt6widgets6 libqt6gui6 libisal2 fonts-liberation2; do
    grep -qxF "$package" <<<"$depends_names" || fail "Depends lacks $package: $depends"
done

# ---- contents
listing=$(dpkg-deb -c "$deb" | awk '{print $6}')
lib=usr/lib/kestova-ripper
samples=usr/share/kestova-ripper/samples
sample_names=(sample-sonic1.gs0 sample-sonic2.gs0 sample-sonic3.gs0 sample-crackers.gs0
              sample-cd.gs0 sample-cd.mmd)
icon_sizes=(16 32 48 64 128 256)
expected=(usr/bin/ripper usr/bin/ripper-cli "$lib/ripper" "$lib/ripper-cli" "$lib/libVexbit.so"
          usr/share/applications/kestova-ripper.desktop usr/share/man/man1/ripper-cli.1.gz
          usr/share/man/man1/ripper.1.gz usr/share/doc/kestova-ripper/copyright
          usr/share/doc/kestova-ripper/README.md usr/share/doc/kestova-ripper/changelog.gz)
for name in "${sample_names[@]}"; do expected+=("$samples/$name" "$lib/$name"); done
expected+=("$lib/kinds/sonic1-two-eight.toml" "$lib/kinds/sonic3-proto-1103.toml")
for size in "${icon_sizes[@]}"; do
    expected+=("usr/share/icons/hicolor/${size}x${size}/apps/kestova-ripper.png")
done
for path in "${expected[@]}"; do
    grep -qxF "./$path" <<<"$listing" || fail "the package lacks /$path"
done
# Nothing but the tool's own folders and the shared ones it belongs in.
stray=$(grep -v '/$' <<<"$listing" | grep -Ev '^\./usr/(bin/|lib/kestova-ripper/|share/(applications|doc/kestova-ripper|icons/hicolor|kestova-ripper|man/man1)/)' || true)
[ -z "$stray" ] || fail "the package holds files outside its folders: $stray"

# ---- the unpacked package
root=$scratch/root
dpkg -x "$deb" "$root"

# Links must be relative, or they would leave the unpacked copy (and break in any other root).
for link in usr/bin/ripper usr/bin/ripper-cli "${sample_names[@]/#/$lib/}"; do
    target=$(readlink "$root/$link" || true)
    if [ -z "$target" ] || [ "${target#/}" != "$target" ]; then
        fail "/$link is no relative link: '$target'"
    elif [ ! -f "$root/$link" ]; then
        fail "/$link points at nothing: $target"
    fi
done

desktop=$root/usr/share/applications/kestova-ripper.desktop
# Without the hint that Graphics and Development are two main categories: the tool is both.
desktop-file-validate --no-hints "$desktop" || fail "the desktop entry is not valid"
for line in "Name=Kestova Ripping Tool" "Exec=ripper" "Icon=kestova-ripper" \
            "Categories=Graphics;Development;"; do
    grep -qxF "$line" "$desktop" || fail "the desktop entry lacks $line"
done

# Each icon is a PNG file of its folder's size (width and height open the IHDR chunk), in RGBA
# (colour type 6, the IHDR's tenth byte), so that its cut corners are transparent.
for size in "${icon_sizes[@]}"; do
    icon=$root/usr/share/icons/hicolor/${size}x${size}/apps/kestova-ripper.png
    [ -f "$icon" ] || continue
    signature=$(od -An -tx1 -N8 "$icon" | tr -d ' \n')
    dimensions=$(od -An -tx1 -j16 -N8 "$icon" | tr -d ' \n')
    [ "$signature" = 89504e470d0a1a0a ] || fail "$icon is no PNG file"
    [ "$dimensions" = "$(printf '%08x%08x' "$size" "$size")" ] ||
        fail "$icon is not ${size}x${size} (IHDR $dimensions)"
    [ "$(od -An -tx1 -j25 -N1 "$icon" | tr -d ' \n')" = 06 ] || fail "$icon has no alpha"
done

man=$root/usr/share/man/man1/ripper-cli.1.gz
if gzip -t "$man" 2>/dev/null; then
    page=$(gzip -dc "$man")
    grep -q "^\.TH RIPPER-CLI \"1\" .*\"ripper-cli $version\"" <<<"$page" ||
        fail "the manual page's title line does not name ripper-cli $version"
    for section in NAME SYNOPSIS OPTIONS EXAMPLES; do
        grep -q "^\.SH $section" <<<"$page" || fail "the manual page has no $section section"
    done
    grep -q -- '-\\-mmd' <<<"$page" || fail "the manual page does not describe --mmd"
else
    fail "$man is no gzip file"
fi

# ---- the installed programs, through their links in /usr/bin, with no library path
cli=$root/usr/bin/ripper-cli
if help=$(env -u LD_LIBRARY_PATH "$cli" --help); then
    grep -q "^Usage: ripper-cli" <<<"$help" || fail "ripper-cli --help shows no usage line"
else
    fail "ripper-cli --help failed"
fi
cli_version=$(env -u LD_LIBRARY_PATH "$cli" --version || true)
[ "$cli_version" = "ripper-cli $version" ] ||
    fail "ripper-cli --version says '$cli_version', the package is $version"

# A Sonic CD rip: the save state from the shared folder, the MMD file through its link beside
# the programs. The dynamic loader's log names the libVexbit.so that was loaded.
out=$scratch/out
status=0
(cd "$scratch" && env -u LD_LIBRARY_PATH LD_DEBUG=files LD_DEBUG_OUTPUT="$scratch/loader" \
    "$cli" --kind cd --mmd "$root/$lib/sample-cd.mmd" --out "$out" \
    "$root/$samples/sample-cd.gs0" >"$scratch/rip.out" 2>"$scratch/rip.err") || status=$?
if [ "$status" -ne 0 ]; then
    cat "$scratch/rip.err" >&2
    fail "the rip of the installed Sonic CD sample ended with status $status"
fi
if grep -q "could not be used" "$scratch/rip.err"; then
    fail "the installed ripper-cli did not use libVexbit.so: $(cat "$scratch/rip.err")"
fi
grep -qF "file=$root/$lib/libVexbit.so " "$scratch"/loader.* 2>/dev/null ||
    fail "ripper-cli did not load libVexbit.so from /$lib"
for sheet in tiles16x16.bmp:785718 tiles256x256_1.bmp:12582966 tiles256x256_2.bmp:12582966; do
    file=${sheet%%:*}
    size=${sheet##*:}
    if [ ! -f "$out/$file" ]; then
        fail "the rip wrote no $file"
    elif [ "$(stat -c %s "$out/$file")" -ne "$size" ]; then
        fail "$file has $(stat -c %s "$out/$file") bytes, not $size"
    fi
    grep -qxF "$out/$file" "$scratch/rip.out" || fail "ripper-cli did not print $out/$file"
done

# The shipped kind files are found beside the installed programs.
env -u LD_LIBRARY_PATH "$cli" kinds >"$scratch/kinds.out" 2>"$scratch/kinds.err" ||
    fail "ripper-cli kinds failed: $(cat "$scratch/kinds.err")"
for shipped in 'sonic1-two-eight: "Sonic 1 Two-Eight Save State"' \
               'sonic3-proto-1103: "Sonic 3 Prototype Save State"'; do
    file=${shipped%%:*}.toml
    grep -qF "$shipped ($root/$lib/kinds/$file)" "$scratch/kinds.out" ||
        fail "ripper-cli kinds does not list the shipped $file: $(cat "$scratch/kinds.out")"
done

# The window program starts (its libraries and Qt's plugins are found) and keeps running until
# it is stopped: status 124 is timeout's.
status=0
env -u LD_LIBRARY_PATH QT_QPA_PLATFORM=offscreen timeout -k 2 5 "$root/usr/bin/ripper" \
    >"$scratch/ripper.log" 2>&1 || status=$?
if [ "$status" -ne 124 ]; then
    cat "$scratch/ripper.log" >&2
    fail "the installed ripper ended by itself with status $status"
fi

if [ "$failures" -ne 0 ]; then
    echo "test-package: $failures check(s) failed" >&2
    exit 1
fi
echo "test-package: kestova-ripper $version: all checks passed"

#!/bin/bash
# The PNG files of the samples' rips against what `optipng -o2` makes of the same pictures: each
# file's size, optipng's, and the ratio, the largest ratios last, then the totals. Prints figures
# and judges nothing.
#
#   bench/png-sizes.sh BIN_FOLDER      (the folder of ripper-cli and the samples)
set -euo pipefail
bin=$(cd "${1:?usage: png-sizes.sh BIN_FOLDER}" && pwd)
command -v optipng >/dev/null || { echo "optipng is needed (Debian's optipng)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for kind in sonic1 sonic2 sonic3 crackers cd; do
    state=$bin/sample-$kind.gs0
    mmd=()
    [ $kind = cd ] && mmd=(--mmd "$bin/sample-cd.mmd")
    rip() { "$bin/ripper-cli" "$@" --out "$work/$kind-$run" "$state" >/dev/null 2>&1 || true; }
    run=plain rip --kind $kind "${mmd[@]}" --format png
    run=complete rip --kind $kind "${mmd[@]}" --format png --complete --columns 16 --patterns --palette
    run=high rip --kind $kind "${mmd[@]}" --format png --transparent --priority high
    [ $kind != crackers ] && run=level rip level --kind $kind "${mmd[@]}" --format png
done

total=0 totalOpt=0
for file in "$work"/*/*.png; do
    optipng -quiet -o2 -out "$work/opt.png" "$file"
    size=$(stat -c %s "$file") opt=$(stat -c %s "$work/opt.png")
    rm -f "$work/opt.png"
    total=$((total + size)) totalOpt=$((totalOpt + opt))
    printf '%s %d %d %s\n' "${file#$work/}" "$size" "$opt" "$(awk "BEGIN {printf \"%.3f\", $size / $opt}")"
done | sort -k4 -n | tee "$work/rows"
awk '{n++; s += $2; o += $3} END {printf "%d files: %d bytes, optipng -o2 %d, %.3f\n", n, s, o, s / o}' \
    "$work/rows"

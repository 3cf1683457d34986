#!/usr/bin/env bash
# Rips every sample with two builds of ripper-cli, in every format and with every option that
# changes what is drawn, and compares what they wrote: every file byte for byte, but for PNG
# files, whose deflated bytes and row filters may differ between encoders, the chunks other than
# IDAT byte for byte and the pixel rows, inflated and unfiltered. For a change meant to leave the
# outputs as they were.
#
#   bench/same-outputs.sh OLD_BIN NEW_BIN     (folders holding ripper-cli and the samples)
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 OLD_BIN NEW_BIN" >&2; exit 2; }
old=$1 new=$2
samples=$new
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

same_png() {
    python3 - "$1" "$2" <<'EOF'
import struct, sys, zlib
def read(path):
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", path
    chunks, idat, at = [], b"", 8
    while at < len(data):
        length, = struct.unpack(">I", data[at:at + 4])
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + length]
        check, = struct.unpack(">I", data[at + 8 + length:at + 12 + length])
        assert check == zlib.crc32(kind + body), path
        if kind == b"IDAT":
            idat += body
        else:
            chunks.append((kind, body))
        at += 12 + length
    return chunks, unfilter(chunks, zlib.decompress(idat))
def unfilter(chunks, data):
    # The pixel rows without their filters (8-bit indexed: one byte a pixel).
    width, = struct.unpack(">I", dict(chunks)[b"IHDR"][:4])
    stride = width + 1
    if all(data[y] == 0 for y in range(0, len(data), stride)):
        return b"".join(data[y + 1:y + stride] for y in range(0, len(data), stride))
    rows, above = [], bytes(width)
    for y in range(0, len(data), stride):
        kind, row = data[y], bytearray(data[y + 1:y + stride])
        for x in range(width):
            a = row[x - 1] if x else 0
            b, c = above[x], (above[x - 1] if x else 0)
            if kind == 1: row[x] = (row[x] + a) & 255
            elif kind == 2: row[x] = (row[x] + b) & 255
            elif kind == 3: row[x] = (row[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                row[x] = (row[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(bytes(row))
        above = row
    return b"".join(rows)
sys.exit(0 if read(sys.argv[1]) == read(sys.argv[2]) else 1)
EOF
}

checked=0 failed=0
compare() {  # the two output folders of one command
    local a=$1 b=$2 name
    if [ "$(cd "$a" && ls)" != "$(cd "$b" && ls)" ]; then
        echo "DIFFERENT FILES: $a $b" >&2
        failed=$((failed + 1))
        return
    fi
    for file in "$a"/*; do
        name=$(basename "$file")
        checked=$((checked + 1))
        if [[ $name == *.png ]]; then
            same_png "$file" "$b/$name" && continue
        else
            cmp -s "$file" "$b/$name" && continue
        fi
        echo "DIFFERENT: $name ($a)" >&2
        failed=$((failed + 1))
    done
}

run=0
both() {  # ripper-cli arguments before --out; the state's path last
    run=$((run + 1))
    local state=${*: -1} args=("${@:1:$#-1}")
    "$old/ripper-cli" "${args[@]}" --out "$work/old$run" "$state" >/dev/null 2>&1
    "$new/ripper-cli" "${args[@]}" --out "$work/new$run" "$state" >/dev/null 2>&1
    compare "$work/old$run" "$work/new$run"
    rm -rf "$work/old$run" "$work/new$run"
}

for kind in sonic1 sonic2 sonic3 crackers cd; do
    state=$samples/sample-$kind.gs0
    mmd=()
    [ $kind = cd ] && mmd=(--mmd "$samples/sample-cd.mmd")
    for format in bmp png; do
        both --kind $kind "${mmd[@]}" --format $format --patterns --palette "$state"
        both --kind $kind "${mmd[@]}" --format $format --complete --columns 8 "$state"
        both --kind $kind "${mmd[@]}" --format $format --priority low "$state"
        both --kind $kind "${mmd[@]}" --format $format --priority high --complete "$state"
        if [ $kind != crackers ]; then
            both level --kind $kind "${mmd[@]}" --format $format "$state"
        fi
    done
    both --kind $kind "${mmd[@]}" --format png --transparent --patterns "$state"
done
echo "$checked files compared, $failed different"
[ $failed -eq 0 ]

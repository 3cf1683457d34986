#!/usr/bin/env bash
# The cost of reading hostile save states, whole processes measured from outside: for each case,
# the peak memory and the time of `ripper-cli info` with two builds side by side, and what each
# said. Every case is a file of at most 8 MB (the most the tool reads) that is cheap to write and
# costly to read if the reader keeps what it passes over or trusts what a file says of itself.
#
#   bench/hostile-states.sh OLD_BIN NEW_BIN     (folders holding ripper-cli)
set -euo pipefail

[ $# -eq 2 ] || { echo "usage: $0 OLD_BIN NEW_BIN" >&2; exit 2; }
old=$1 new=$2
fixtures=$(cd "$(dirname "$0")/../tests/savestate/fixtures" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PYTHON'
import gzip, struct, sys, zlib
work = sys.argv[1]
MB8 = 8 << 20

def write(name, data):
    open(f"{work}/{name}", "wb").write(data)

def mednafen(sections):
    body = b"".join(name.ljust(32, b"\0") + struct.pack("<I", len(data)) + data
                    for name, data in sections)
    header = b"MDFNSVST" + bytes(12) + struct.pack("<III", 32 + len(body), 0, 0)
    return header + body

def fill(unit, room):
    return unit * (room // len(unit))

# Many variables: one-letter names, no data (6 bytes each), in one section.
write("mednafen-many-variables.mc0",
      gzip.compress(mednafen([(b"MAIN", fill(b"\x01x\0\0\0\0", MB8 - 100))]), 9))
# Many sections, each empty (36 bytes each).
write("mednafen-many-sections.mc0",
      gzip.compress(mednafen([(b"S%d" % (n % 1000), b"") for n in range(MB8 // 36 - 2)]), 9))
# Long names: variables of 255-character names and no data.
write("mednafen-long-names.mc0",
      gzip.compress(mednafen([(b"MAIN", fill(b"\xff" + b"n" * 255 + b"\0\0\0\0", MB8 - 100))]), 9))
# BlastEm: sections of an unknown id and no data (6 bytes each), not compressed.
write("blastem-many-sections.state", b"BLSTSZ\x01\x07" + fill(struct.pack(">HI", 99, 0), MB8 - 16))
# RetroArch blocks of no data (8 bytes each), gzip'ed.
write("retroarch-many-blocks.state",
      gzip.compress(b"RASTATE\x01" + fill(b"ACHV\0\0\0\0", MB8 - 16) + b"END \0\0\0\0", 9))
# rzip of one-byte chunks, each its own zlib stream.
total = 400_000
chunk = zlib.compress(b"\0", 9)
write("rzip-tiny-chunks.state", b"#RZIPv\x01#" + struct.pack("<IQ", 1, total) +
      (struct.pack("<I", len(chunk)) + chunk) * total)
# gzip three deep around 8 MB of zeros, and four deep.
nested = bytes(MB8)
for depth in range(1, 5):
    nested = gzip.compress(nested, 9)
    if depth >= 3:
        write(f"gzip-{depth}-deep.mc0", nested)
# 256 MB of zeros in gzip.
z = zlib.compressobj(9, zlib.DEFLATED, 31)
block = bytes(1 << 20)
write("gzip-bomb.mc0", b"".join(z.compress(block) for _ in range(256)) + z.flush())
PYTHON
gunzip -c "$fixtures/genplus.gpgx.gz" > "$work/reference-genplus.gpgx"
cp "$fixtures/mednafen.mc0" "$work/reference-mednafen.mc0"

printf '%-30s %9s %12s %12s %9s %9s  %s\n' case "file KB" "old peak MB" "new peak MB" "old s" "new s" "new says"
for file in "$work"/*; do
    name=$(basename "$file")
    row=()
    for bin in "$old" "$new"; do
        /usr/bin/time -f '%M %e' -o "$work/.time" "$bin/ripper-cli" info "$file" \
            > /dev/null 2> "$work/.err" || true
        read -r kb seconds < <(tail -1 "$work/.time")
        row+=("$(awk -v kb="$kb" 'BEGIN { printf "%.1f", kb / 1024 }')" "$seconds")
    done
    said=$(sed -e 's/^ripper-cli: [^:]*: //' "$work/.err" | head -1 | cut -c1-90)
    printf '%-30s %9d %12s %12s %9s %9s  %s\n' "$name" $(( $(stat -c %s "$file") / 1024 )) \
        "${row[0]}" "${row[2]}" "${row[1]}" "${row[3]}" "${said:-(read)}"
done

#!/usr/bin/env bash
# build-rom.sh OUT [SOURCE.s [ASSEMBLER OPTION...]]: assembles SOURCE.s (test_rom.s beside this
# script by default) into the Mega Drive ROM image OUT, with the header's checksum filled in (some
# emulators warn about a wrong one, and a real console's boot code of the later models checks
# it). The options go to the assembler, e.g. --defsym H32=1. Needs Debian's
# binutils-m68k-linux-gnu.
set -euo pipefail
[ $# -ge 1 ] || { echo "usage: $0 OUT.bin [SOURCE.s [ASSEMBLER OPTION...]]" >&2; exit 2; }
out=$1
here=$(cd "$(dirname "$0")" && pwd)
source=${2:-$here/test_rom.s}
shift $(($# >= 2 ? 2 : 1))

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

m68k-linux-gnu-as -m68000 "$@" -o "$scratch/rom.o" "$source"
m68k-linux-gnu-ld --oformat binary -Ttext=0 -e _start -o "$scratch/rom.bin" "$scratch/rom.o"

# The checksum is the 16-bit sum of the big-endian words from 0x200 to the end of the ROM.
sum=$(od -An -v -j 512 -t u2 --endian=big "$scratch/rom.bin" |
    awk '{ for (i = 1; i <= NF; i++) s = (s + $i) % 65536 } END { print s + 0 }')
printf '%b' "\\x$(printf %02x $((sum >> 8)))\\x$(printf %02x $((sum & 255)))" |
    dd of="$scratch/rom.bin" bs=1 seek=$((0x18E)) conv=notrunc status=none

mv "$scratch/rom.bin" "$out"

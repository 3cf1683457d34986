#!/usr/bin/env bash
# make-emulator-states.sh CORE.so [OUT_DIR]: runs the test ROM in BlastEm, Mednafen, RetroArch
# and a bare libretro host on a virtual display and keeps the save states they write, so that
# the readers are tested on what the real emulators write rather than on what we think they do.
#
# CORE.so is an already built Genesis Plus GX libretro core (Debian packages none). OUT_DIR
# defaults to tests/savestate/fixtures. The ROM is assembled afresh into OUT_DIR/test-rom.bin
# first, so the states always belong to the ROM beside them. Every emulator runs with a HOME of
# its own in a scratch folder: no configuration of the user's is read or changed.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

# Positions in BlastEm's pause menu, relative to its 800x600 window: the menu is drawn the same
# way each time, and only a click reaches it.
blastem_exit_x=405
blastem_exit_y=494

wait_for_file() {
    local path=$1 tries=${2:-100}
    while [ ! -s "$path" ] && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    [ -s "$path" ]
}

wait_for_exit() {
    local pid=$1 tries=${2:-100}
    while kill -0 "$pid" 2>/dev/null && [ "$tries" -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    ! kill -0 "$pid" 2>/dev/null
}

# The parts below run inside xvfb-run, each with its own HOME set by the caller.

on_display_blastem() {
    local format=$1 out=$2 rom=$HOME/test-rom.bin
    mkdir -p "$HOME/.config/blastem"
    sed -e 's/^\(\s*\)gl on/\1gl off/' -e "s/^\(\s*\)state_format .*/\1state_format $format/" \
        /etc/blastem/default.cfg >"$HOME/.config/blastem/blastem.cfg"
    [ -z "${BLASTEM_EXTRA_CONFIG:-}" ] || cat "$BLASTEM_EXTRA_CONFIG" >>"$HOME/.config/blastem/blastem.cfg"

    SDL_AUDIODRIVER=dummy /usr/games/blastem "$rom" >"$HOME/blastem.log" 2>&1 &
    local pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --class blastem | head -1)
    sleep 2
    xdotool windowfocus "$window"
    sleep 0.3
    xdotool key grave
    local state=$HOME/.local/share/blastem/test-rom/quicksave.state
    [ "$format" = gst ] && state=${state%.state}.gst
    wait_for_file "$state" || { echo "BlastEm wrote no $state" >&2; kill "$pid"; return 1; }
    sleep 1

    # A gst state's last part reaches the disk only when BlastEm exits, so leave the proper way.
    xdotool key Escape
    sleep 1
    eval "$(xdotool getwindowgeometry --shell "$window")"
    xdotool mousemove $((X + blastem_exit_x)) $((Y + blastem_exit_y - 4))
    sleep 0.3
    xdotool mousemove $((X + blastem_exit_x)) $((Y + blastem_exit_y))
    sleep 0.3
    xdotool mousedown 1
    sleep 0.2
    xdotool mouseup 1
    wait_for_exit "$pid" || { echo "BlastEm did not leave through its menu" >&2; kill "$pid"; return 1; }
    cp "$state" "$out"
}

on_display_mednafen() {
    local kind=$1 out=$2 options=()
    case $kind in
        slot) ;;
        raw) options=(-filesys.state_comp_level -1) ;;
        autosave) options=(-autosave 1) ;;
    esac
    /usr/games/mednafen -force_module md -video.driver sdl -sound 0 "${options[@]}" \
        "$HOME/test-rom.bin" >"$HOME/mednafen.log" 2>&1 &
    local pid=$!
    # Mednafen names a state after the ROM's file name and MD5.
    local md5 state
    md5=$(md5sum "$HOME/test-rom.bin" | cut -d" " -f1)
    state=$HOME/.mednafen/mcs/test-rom.$md5.mc0
    [ "$kind" = autosave ] && state=${state%.mc0}.mca
    sleep 3
    if [ "$kind" != autosave ]; then
        xdotool key F5
        wait_for_file "$state" || { echo "Mednafen wrote no $state" >&2; kill "$pid"; return 1; }
        sleep 1
    fi
    xdotool key Escape
    wait_for_exit "$pid" || { echo "Mednafen did not exit" >&2; kill "$pid"; return 1; }
    [ -s "$state" ] || { echo "Mednafen wrote no $state" >&2; return 1; }
    cp "$state" "$out"
}

if [ "${1:-}" = --on-display ]; then
    shift
    "on_display_$1" "${@:2}"
    exit
fi

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
    echo "usage: $0 CORE.so [OUT_DIR]" >&2
    exit 2
fi
core=$(realpath "$1")
out=$(realpath "${2:-$repo/tests/savestate/fixtures}")
[ -f "$core" ] || { echo "$0: $core: no such core" >&2; exit 1; }
mkdir -p "$out"

"$repo/scripts/install-deps.sh" binutils-m68k-linux-gnu blastem mednafen retroarch \
    libretro-core-info xvfb xdotool gcc libc6-dev zlib1g-dev

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$here/build-rom.sh" "$out/test-rom.bin"

new_home() {
    local home=$scratch/$1
    mkdir -p "$home"
    cp "$out/test-rom.bin" "$home/test-rom.bin"
    echo "$home"
}

on_display() {
    local name=$1
    shift
    HOME=$(new_home "$name") xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$here/make-emulator-states.sh" --on-display "$@"
}

failed=()
run() {
    local name=$1
    shift
    echo "-- $name"
    "$@" || failed+=("$name")
}

run blastem.state on_display blastem-native blastem native "$scratch/blastem.state"
run blastem.gst on_display blastem-gst blastem gst "$scratch/blastem.gst"
run mednafen.mc0 on_display mednafen-slot mednafen slot "$scratch/mednafen.mc0"
run mednafen-raw.mc0 on_display mednafen-raw mednafen raw "$scratch/mednafen-raw.mc0"
run mednafen.mca on_display mednafen-autosave mednafen autosave "$scratch/mednafen.mca"

retroarch_state() {
    local compression=$1 target=$2
    local home
    home=$(new_home "retroarch-$compression")
    mkdir -p "$home/cores" "$home/states" "$home/saves" "$home/system"
    # RetroArch allows save states only for a core it has an info file for, found by the core's
    # name in its cores folder.
    cp "$core" "$home/cores/genesis_plus_gx_libretro.so"
    cat >"$home/retroarch.cfg" <<EOF
video_driver = "null"
audio_driver = "null"
input_driver = "null"
menu_driver = "null"
stdin_cmd_enable = "true"
network_cmd_enable = "false"
config_save_on_exit = "false"
quit_press_twice = "false"
savestate_auto_save = "false"
savestate_auto_load = "false"
savestate_file_compression = "$compression"
libretro_directory = "$home/cores"
libretro_info_path = "/usr/share/libretro/info"
savestate_directory = "$home/states"
savefile_directory = "$home/saves"
system_directory = "$home/system"
EOF
    # Sent too early, SAVE_STATE is refused while the core is still starting.
    (
        sleep 4
        echo SAVE_STATE
        sleep 2
        echo QUIT
    ) | HOME=$home timeout 60 retroarch --config "$home/retroarch.cfg" --verbose \
        -L "$home/cores/genesis_plus_gx_libretro.so" "$home/test-rom.bin" >"$home/log.txt" 2>&1 ||
        { echo "RetroArch failed; its log is in $home/log.txt" >&2; return 1; }
    grep "Saving state" "$home/log.txt" || true
    [ -s "$home/states/test-rom.state" ] || { echo "RetroArch wrote no state" >&2; return 1; }
    cp "$home/states/test-rom.state" "$target"
}

run retroarch.state retroarch_state true "$scratch/retroarch.state"
run retroarch-raw.state retroarch_state false "$scratch/retroarch-raw.state"

bare_core_state() {
    local home
    home=$(new_home libretro-host)
    cc -std=c11 -O2 -Wall -Wextra -o "$home/libretro_host" "$here/libretro_host.c" -ldl -lz
    LIBRETRO_HOST_DIR=$home "$home/libretro_host" "$core" "$home/test-rom.bin" "$1" 120
}

run genplus.gpgx bare_core_state "$scratch/genplus.gpgx"

# Large states go in gzip'ed; -n keeps the name and time out, so the same state gives the same
# bytes.
for state in "$scratch"/*.state "$scratch"/*.gst "$scratch"/*.mc0 "$scratch"/*.mca \
    "$scratch"/*.gpgx; do
    [ -e "$state" ] || continue
    name=$(basename "$state")
    rm -f "$out/$name" "$out/$name.gz"
    if [ "$(stat -c %s "$state")" -gt 300000 ]; then
        gzip -9 -n -c "$state" >"$out/$name.gz"
        echo "$out/$name.gz"
    else
        cp "$state" "$out/$name"
        echo "$out/$name"
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "$0: no state from: ${failed[*]}" >&2
    exit 1
fi

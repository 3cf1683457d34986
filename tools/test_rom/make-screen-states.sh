#!/usr/bin/env bash
# make-screen-states.sh CORE.so [OUT_DIR]: runs the screen test ROM (screen_rom.s, in its H40 and
# its H32 form) in BlastEm, Mednafen, and RetroArch and a bare libretro host with the Genesis Plus
# GX core, on a virtual display, and keeps each emulator's save state together with the screenshot the
# emulator itself took of the same screen, so that the screen drawn from a state can be compared
# with what the emulator showed.
#
# CORE.so is an already built Genesis Plus GX libretro core. OUT_DIR defaults to
# tests/savestate/screen_fixtures. The ROMs are assembled afresh into OUT_DIR first. Every
# emulator runs with a HOME of its own in a scratch folder: no configuration of the user's is read
# or changed. The ROM draws one still screen and then only waits, so a state and a screenshot
# taken a moment apart show the same frame.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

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

# The parts below run inside xvfb-run, each with its own HOME set by the caller; ROM is the ROM's
# name without .bin, in HOME.

on_display_blastem() {
    local rom=$1 state_out=$2 screen_out=$3
    mkdir -p "$HOME/.config/blastem" "$HOME/shots"
    sed -e 's/^\(\s*\)gl on/\1gl off/' -e "s/^\(\s*\)state_format .*/\1state_format native/" \
        -e "s|^\(\s*\)screenshot_path .*|\1screenshot_path $HOME/shots|" \
        /etc/blastem/default.cfg >"$HOME/.config/blastem/blastem.cfg"

    SDL_AUDIODRIVER=dummy /usr/games/blastem "$HOME/$rom.bin" >"$HOME/blastem.log" 2>&1 &
    local pid=$!
    local window
    window=$(timeout 20 xdotool search --sync --onlyvisible --class blastem | head -1)
    sleep 2
    xdotool windowfocus "$window"
    sleep 0.3
    xdotool key grave
    local state=$HOME/.local/share/blastem/$rom/quicksave.state
    wait_for_file "$state" || { echo "BlastEm wrote no $state" >&2; kill "$pid"; return 1; }
    sleep 0.5
    xdotool key p
    local tries=100
    while [ -z "$(ls "$HOME/shots")" ] && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    sleep 1
    kill "$pid"
    wait_for_exit "$pid" || kill -9 "$pid"
    local shot
    shot=$(find "$HOME/shots" -name '*.png' | head -1)
    [ -n "$shot" ] || { echo "BlastEm took no screenshot" >&2; return 1; }
    cp "$state" "$state_out"
    cp "$shot" "$screen_out"
}

on_display_mednafen() {
    local rom=$1 state_out=$2 screen_out=$3
    /usr/games/mednafen -force_module md -video.driver sdl -sound 0 "$HOME/$rom.bin" \
        >"$HOME/mednafen.log" 2>&1 &
    local pid=$!
    local md5 state
    md5=$(md5sum "$HOME/$rom.bin" | cut -d" " -f1)
    state=$HOME/.mednafen/mcs/$rom.$md5.mc0
    sleep 3
    xdotool key F5
    wait_for_file "$state" || { echo "Mednafen wrote no $state" >&2; kill "$pid"; return 1; }
    xdotool key F9
    local tries=100
    while [ -z "$(ls "$HOME/.mednafen/snaps" 2>/dev/null)" ] && [ $tries -gt 0 ]; do
        sleep 0.1
        tries=$((tries - 1))
    done
    sleep 1
    xdotool key Escape
    wait_for_exit "$pid" || { echo "Mednafen did not exit" >&2; kill "$pid"; return 1; }
    local shot
    shot=$(find "$HOME/.mednafen/snaps" -name '*.png' 2>/dev/null | head -1)
    [ -n "$shot" ] || { echo "Mednafen took no screenshot" >&2; return 1; }
    cp "$state" "$state_out"
    cp "$shot" "$screen_out"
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
out=$(realpath "${2:-$repo/tests/savestate/screen_fixtures}")
[ -f "$core" ] || { echo "$0: $core: no such core" >&2; exit 1; }
mkdir -p "$out"

"$repo/scripts/install-deps.sh" binutils-m68k-linux-gnu blastem mednafen retroarch \
    libretro-core-info dbus xvfb xdotool gcc libc6-dev zlib1g-dev

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

"$here/build-rom.sh" "$out/screen-h40.bin" "$here/screen_rom.s"
"$here/build-rom.sh" "$out/screen-h32.bin" "$here/screen_rom.s" --defsym H32=1

new_home() {
    local home=$scratch/$1 rom=$2
    mkdir -p "$home"
    cp "$out/$rom.bin" "$home/$rom.bin"
    echo "$home"
}

on_display() {
    local name=$1 rom=$2
    shift 2
    HOME=$(new_home "$name" "$rom") xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$here/make-screen-states.sh" --on-display "$1" "$rom" "${@:2}"
}

failed=()
run() {
    local name=$1
    shift
    echo "-- $name"
    "$@" || failed+=("$name")
}

bare_core() {
    local rom=$1 state_out=$2 screen_out=$3
    local home
    home=$(new_home "libretro-$rom" "$rom")
    cc -std=c11 -O2 -Wall -Wextra -o "$home/libretro_host" "$here/libretro_host.c" -ldl -lz
    LIBRETRO_HOST_DIR=$home LIBRETRO_HOST_SCREEN=$screen_out \
        "$home/libretro_host" "$core" "$home/$rom.bin" "$state_out" 120
}

# RetroArch with the same core, its state in the rzip container it writes by default. Its
# screenshot needs a video driver that keeps the frame, so it runs with SDL on the virtual display.
retroarch_state() {
    local rom=$1 state_out=$2 screen_out=$3
    local home
    home=$(new_home "retroarch-$rom" "$rom")
    mkdir -p "$home/cores" "$home/states" "$home/saves" "$home/system" "$home/shots"
    # RetroArch allows save states only for a core it has an info file for, found by the core's
    # name in its cores folder.
    cp "$core" "$home/cores/genesis_plus_gx_libretro.so"
    cat >"$home/retroarch.cfg" <<EOF
video_driver = "sdl2"
audio_driver = "null"
input_driver = "null"
menu_driver = "null"
stdin_cmd_enable = "true"
network_cmd_enable = "false"
config_save_on_exit = "false"
quit_press_twice = "false"
savestate_auto_save = "false"
savestate_auto_load = "false"
savestate_file_compression = "true"
auto_screenshot_filename = "false"
video_gpu_screenshot = "false"
libretro_directory = "$home/cores"
libretro_info_path = "/usr/share/libretro/info"
savestate_directory = "$home/states"
savefile_directory = "$home/saves"
system_directory = "$home/system"
screenshot_directory = "$home/shots"
EOF
    # Sent too early, SAVE_STATE is refused while the core is still starting.
    (
        sleep 5
        echo SAVE_STATE
        sleep 1
        echo SCREENSHOT
        sleep 2
        echo QUIT
    ) | HOME=$home timeout 60 xvfb-run -a -s "-screen 0 1280x1024x24" dbus-run-session \
        retroarch --config "$home/retroarch.cfg" --verbose \
        -L "$home/cores/genesis_plus_gx_libretro.so" "$home/$rom.bin" >"$home/log.txt" 2>&1 ||
        { echo "RetroArch failed; its log is in $home/log.txt" >&2; return 1; }
    [ -s "$home/states/$rom.state" ] || { echo "RetroArch wrote no state" >&2; return 1; }
    [ -s "$home/shots/$rom.png" ] || { echo "RetroArch took no screenshot" >&2; return 1; }
    cp "$home/states/$rom.state" "$state_out"
    cp "$home/shots/$rom.png" "$screen_out"
}

for mode in h40 h32; do
    rom=screen-$mode
    run "blastem $mode" on_display "blastem-$mode" "$rom" blastem \
        "$scratch/blastem-$mode.state" "$scratch/blastem-$mode.png"
    run "mednafen $mode" on_display "mednafen-$mode" "$rom" mednafen \
        "$scratch/mednafen-$mode.mc0" "$scratch/mednafen-$mode.png"
    run "genplus $mode" bare_core "$rom" "$scratch/genplus-$mode.gpgx" "$scratch/genplus-$mode.png"
    run "retroarch $mode" retroarch_state "$rom" "$scratch/retroarch-$mode.state" \
        "$scratch/retroarch-$mode.png"
done

# States over 100 KB go in gzip'ed (-n keeps the name and time out, so the same state gives the
# same bytes); the screenshots as the emulators wrote them.
for file in "$scratch"/*.state "$scratch"/*.mc0 "$scratch"/*.gpgx "$scratch"/*.png; do
    [ -e "$file" ] || continue
    name=$(basename "$file")
    rm -f "$out/$name" "$out/$name.gz"
    if [ "${name%.png}" = "$name" ] && [ "$(stat -c %s "$file")" -gt 100000 ]; then
        gzip -9 -n -c "$file" >"$out/$name.gz"
        echo "$out/$name.gz"
    else
        cp "$file" "$out/$name"
        echo "$out/$name"
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "$0: nothing from: ${failed[*]}" >&2
    exit 1
fi

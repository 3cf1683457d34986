#!/usr/bin/env bash
# Installs what is missing, builds in release and opens the ripper window. Without a display
# (no DISPLAY or WAYLAND_DISPLAY) it rips each bundled sample save state with ripper-cli into
# out/<kind>/ instead and says where the pictures are.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/packages.sh
scripts/install-deps.sh "${BUILD_PACKAGES[@]}"

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)"
bin=build/release/bin

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$bin/ripper"
fi

echo
echo "No display: ripping the bundled sample save states with ripper-cli."
for kind in sonic1 sonic2 sonic3 crackers cd; do
    args=(--kind "$kind" --out "out/$kind")
    [ "$kind" = cd ] && args+=(--mmd "$bin/sample-cd.mmd")
    "$bin/ripper-cli" "${args[@]}" "$bin/sample-$kind.gs0"
done
echo
echo "The tile sheets are in $(pwd)/out/<kind>/ (24-bit BMP files)."

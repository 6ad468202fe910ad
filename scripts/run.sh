#!/usr/bin/env bash
# Installs what is missing, builds Leafcraft and starts it. Without a display
# (a server or a container) it starts under a virtual X server, Xvfb.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$root/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build "$root/build/release" --target leafcraft

program="$root/build/release/src/ui/leafcraft"
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    exec "$program"
fi
echo "No display found: starting Leafcraft under Xvfb."
exec xvfb-run -a -s "-screen 0 1024x768x24" "$program"

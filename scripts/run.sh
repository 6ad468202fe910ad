#!/usr/bin/env bash
# Installs what is missing, builds Leafcraft and starts it. Without a display
# (a server or a container) it starts it under a virtual X server, Xvfb, and
# saves pictures of that screen for you to look at (scripts/headless.sh).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$root/build/release"
program="$build/src/ui/leafcraft"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    bash "$root/scripts/setup.sh" run
    headless=false
else
    bash "$root/scripts/setup.sh" run headless
    headless=true
fi
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
# The program and its manual page: all that `cmake --install` takes from the build.
cmake --build "$build" --target leafcraft_shipped -j "$(nproc)"

if ! "$headless"; then
    exec "$program"
fi

# On a virtual screen, with pictures of it to look at; nothing stays behind.
exec bash "$root/scripts/headless.sh" "$program"

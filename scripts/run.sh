#!/usr/bin/env bash
# Installs what is missing, builds Leafcraft and starts it. Without a display
# (a server or a container) it starts it under a virtual X server, Xvfb, and
# saves pictures of that screen for you to look at.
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
cmake --build "$build" --target leafcraft -j "$(nproc)"

if ! "$headless"; then
    exec "$program"
fi

# On the virtual screen: start the program, save a picture of the screen, and
# save a fresh one whenever Enter is pressed, until the program ends.
screen_size=1024x768
# In a folder of its own that only this user may enter: a fixed name in a
# shared temporary folder could be a link another user planted.
pictures="$(mktemp -d "${TMPDIR:-/tmp}/leafcraft-screen.XXXXXX")"
picture="$pictures/screen.png"
echo "No display found: starting Leafcraft under Xvfb, a virtual X server with one ${screen_size} screen."
# shellcheck disable=SC2016 # expanded by the inner shell
exec xvfb-run -a -s "-screen 0 ${screen_size}x24" bash -c '
    program="$1" picture="$2"
    "$program" &
    pid=$!
    stop() { kill "$pid" 2>/dev/null || true; }
    trap stop EXIT
    trap "exit 130" INT
    trap "exit 143" TERM

    snapshot() {
        if xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$picture.new" 2>/dev/null; then
            mv -f "$picture.new" "$picture"
            echo "Saved a picture of the screen: $picture ($(date +%H:%M:%S))"
        else
            rm -f "$picture.new"
            echo "Could not take a picture of the screen." >&2
        fi
    }

    echo "Leafcraft (process $pid) is running on the virtual display $DISPLAY; nothing appears on this screen."
    # Give the window a moment to be drawn before the first picture.
    sleep 2
    kill -0 "$pid" 2>/dev/null || { wait "$pid"; exit; }
    snapshot
    if [ -t 0 ]; then
        echo "Open that picture in any image viewer. Press Enter here to refresh it;"
        echo "press Ctrl+C here to stop Leafcraft."
        # Until the program ends: a line (Enter) refreshes the picture; the end
        # of the input leaves the program running until it is stopped.
        while kill -0 "$pid" 2>/dev/null; do
            if read -r -t 1; then
                snapshot
            elif (($? <= 128)); then
                echo "Input closed: no more pictures. Stop Leafcraft with Ctrl+C or: kill $pid"
                break
            fi
        done
    else
        echo "No terminal to read Enter from: the picture is not refreshed."
        echo "Stop Leafcraft with: kill $pid"
    fi
    wait "$pid"
' leafcraft "$program" "$picture"

#!/usr/bin/env bash
# Runs a program on a virtual X screen (Xvfb), saves a picture of that screen
# and saves a fresh one whenever Enter is pressed, until the program ends.
# Whichever way it stops (the program ends, Ctrl+C, kill), it leaves nothing
# behind: the X server, its authority file and the pictures all go.
# Usage: bash scripts/headless.sh PROGRAM [ARGUMENT]...
set -euo pipefail
screen_size=1024x768

# Everything of one run lives in one folder that only this user may enter: a
# fixed name in a shared temporary folder could be a link another user planted.
private="$(mktemp -d "${TMPDIR:-/tmp}/leafcraft-screen.XXXXXX")"
picture="$private/screen.png"
job=
clean_up() {
    trap - EXIT INT TERM HUP
    if [ -n "$job" ]; then
        # The X server, the program and xvfb-run itself share the job's process group.
        kill -TERM -- "-$job" 2>/dev/null || true
        wait "$job" 2>/dev/null || true
    fi
    rm -rf "$private"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP
# Qt makes a runtime folder under the temporary folder when the session has
# none: here it is one more thing of this run.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    export XDG_RUNTIME_DIR="$private/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
fi

echo "No display found: starting Leafcraft under Xvfb, a virtual X server with one ${screen_size} screen."
# In a process group of its own (job control), so that it can be ended as a
# whole, and away from the terminal, whose Ctrl+C reaches this script alone.
# The authority file is ours, so xvfb-run makes no folder of its own.
set -m
# shellcheck disable=SC2016 # expanded by the inner shell
xvfb-run -a -f "$private/Xauthority" -s "-screen 0 ${screen_size}x24 -nolisten tcp" \
    bash -c 'echo "$DISPLAY" >"$1.new" && mv "$1.new" "$1" && shift && exec "$@"' \
    _ "$private/display" "$@" </dev/null &
job=$!
set +m

# The display that xvfb-run found free, once the program is about to start.
while [ ! -s "$private/display" ] && kill -0 "$job" 2>/dev/null; do
    sleep 0.1
done
if [ ! -s "$private/display" ]; then
    wait "$job" && status=0 || status=$?
    echo "The virtual X server did not start." >&2
    exit "$((status == 0 ? 1 : status))"
fi
export DISPLAY XAUTHORITY="$private/Xauthority"
DISPLAY="$(cat "$private/display")"

snapshot() {
    if xwd -root -silent | xwdtopnm 2>/dev/null | pnmtopng >"$picture.new" 2>/dev/null; then
        mv -f "$picture.new" "$picture"
        echo "Saved a picture of the screen: $picture ($(date +%H:%M:%S))"
    else
        rm -f "$picture.new"
        echo "Could not take a picture of the screen." >&2
    fi
}

echo "Leafcraft is running on the virtual display $DISPLAY; nothing appears on this screen."
# Give the window a moment to be drawn before the first picture.
sleep 2
if kill -0 "$job" 2>/dev/null; then
    snapshot
    if [ -t 0 ]; then
        echo "Open that picture in any image viewer. Press Enter here to refresh it;"
        echo "press Ctrl+C here to stop Leafcraft. The pictures go when it stops."
        # Until the program ends: a line (Enter) refreshes the picture; the end
        # of the input leaves the program running until it is stopped.
        while kill -0 "$job" 2>/dev/null; do
            if read -r -t 1; then
                snapshot
            elif (($? <= 128)); then
                echo "Input closed: no more pictures. Stop Leafcraft with Ctrl+C or: kill $$"
                break
            fi
        done
    else
        echo "No terminal to read Enter from: the picture is not refreshed."
        echo "Stop Leafcraft with: kill $$"
    fi
fi
# The program's own exit status; an interrupted wait ends through the traps.
wait "$job" && status=0 || status=$?
job=
exit "$status"

#!/usr/bin/env bash
# Runs the program as a native Wayland client under weston (on its X11 backend inside Xvfb, where
# xdotool's keys and clicks reach it) and clicks the maximise button of Qt's own title bar, on the
# window and on the page-saved box, as a user would: the program must live on, keep its size and
# the text typed, write its pages, and end at Alt+F4 with exit code 0.
# Usage: maximise_under_weston_test.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
need xvfb-run weston weston-debug xdotool

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -m 0700 "$work/runtime"
mkdir "$work/pages"
# No panel, no animations, no screen lock, no on-screen keyboard.
cat >"$work/weston.ini" <<'EOF'
[core]
idle-time=0
xwayland=false

[shell]
panel-position=none
animation=none
startup-animation=none
locking=false

[input-method]
path=
EOF

# Runs inside the virtual display.
# shellcheck disable=SC2016 # expanded by the inner shell
run='
set -euo pipefail
program="$1" work="$2"
export XDG_RUNTIME_DIR="$work/runtime" WAYLAND_DISPLAY=leafcraft-test
weston_pid="" pid=""
stop() {
    for p in $pid $weston_pid; do
        kill "$p" 2>/dev/null || continue
        for _ in $(seq 50); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
        kill -KILL "$p" 2>/dev/null || true
    done
}
trap stop EXIT
fail() {
    echo "FAIL: $*"
    echo "--- program:"; cat "$work/program.log"
    exit 1
}

weston --backend=x11-backend.so --use-pixman --width=1024 --height=768 \
    --socket="$WAYLAND_DISPLAY" --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 100); do [ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] && break; sleep 0.1; done
[ -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" ] || { cat "$work/weston.log"; echo "FAIL: weston did not start"; exit 1; }

# Left, top, right and bottom of the window titled $1, title bar included, as weston shows it.
place_of() {
    timeout 5 weston-debug scene-graph 2>/dev/null | awk -v title="top-level window '"'"'$1'"'"'" "
        index(\$0, title) { found = 1; next }
        found && /position:/ { gsub(/[(),]/, \" \"); print \$2, \$3, \$5, \$6; exit }"
}
# The place of the window titled $1 once it stands still in two looks.
settled_place() {
    local last="" now
    for _ in $(seq 50); do
        kill -0 "$pid" 2>/dev/null || return 1
        now="$(place_of "$1")"
        [ -n "$now" ] && [ "$now" = "$last" ] && { echo "$now"; return 0; }
        last="$now"
        sleep 0.2
    done
    return 1
}
# Waits until no window is titled $1.
gone() {
    for _ in $(seq 50); do [ -z "$(place_of "$1")" ] && return 0; sleep 0.2; done
    return 1
}
size_of() { read -r l t r b <<<"$1"; echo "$((r - l))x$((b - t))"; }
# Clicks the maximise button of the window at place $1: Qt draws it 40 pixels left of the
# right edge, 15 below the top.
click_maximise() {
    read -r l t r b <<<"$1"
    xdotool mousemove "$((r - 40))" "$((t + 15))" click 1
}
# Clicks maximise on the window titled $1 and checks that the program lives on, with the window
# back at its size.
maximise() {
    local before after
    before="$(settled_place "$1")" || fail "no window \"$1\""
    click_maximise "$before"
    sleep 1
    after="$(settled_place "$1")" || fail "the program died at maximise on \"$1\""
    [ "$(size_of "$after")" = "$(size_of "$before")" ] ||
        fail "\"$1\" is $(size_of "$after") after maximise, was $(size_of "$before")"
    echo "maximise on \"$1\": the program lives, $(size_of "$after") as before"
}

# Clicks the main window at $1, $2 in its client area, below Qt'"'"'s title bar.
click_window() {
    local place
    place="$(settled_place "Deckwright 1.1")" || fail "the window is gone"
    read -r l t r b <<<"$place"
    xdotool mousemove "$((l + 3 + $1))" "$((t + 30 + $2))" click 1 sleep 0.3
}

(cd "$work/pages" && QT_QPA_PLATFORM=wayland exec "$program") >"$work/program.log" 2>&1 &
pid=$!
place="$(settled_place "Deckwright 1.1")" || fail "the window did not show"
read -r l t r b <<<"$place"
# Into the author field, which has the focus.
xdotool mousemove "$(((l + r) / 2))" "$(((t + b) / 2))" sleep 0.3 type --delay 30 "Tester"
maximise "Deckwright 1.1"

# Enter saves; the page-saved box asks about the next page.
xdotool key Return
maximise "Leafcraft"
grep -q "content=\"Tester\"" "$work/pages/index0.wml" || fail "index0.wml does not hold the author"
# Yes: the next page, with the author typed still in place. Weston gives the keyboard back to the
# window only at a click, here into the first card, at the middle of its text box.
xdotool key Return
gone "Leafcraft" || fail "the box stayed"
click_window 136 227
xdotool type --delay 30 "zebra"
xdotool key Tab Return
settled_place "Leafcraft" >/dev/null || fail "no box after the second save"
xdotool key Return
gone "Leafcraft" || fail "the box stayed"
for wanted in "content=\"Tester\"" "zebra"; do
    grep -q "$wanted" "$work/pages/index1.wml" || fail "index1.wml does not hold $wanted"
done

# Into the status bar, then Alt+F4.
click_window 100 333
xdotool key alt+F4
for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
kill -0 "$pid" 2>/dev/null && fail "Alt+F4 did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
echo "Alt+F4 ended the program with exit code 0"
'
timeout 300 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$run" _ "$program" "$work"

#!/usr/bin/env bash
# Runs the program as a native Wayland client under weston (on its X11 backend inside Xvfb, where
# xdotool's keys and clicks reach it) and clicks the maximise button of Qt's own title bar, on the
# window and on the page-saved box, as a user would: the program must live on, keep its size and
# the text typed, write its pages, and end at Alt+F4 with exit code 0.
#
# Every action is checked in the program's own Wayland log (WAYLAND_DEBUG=client) before the
# program is judged: the pointer stands where the click aims, the button went down and up, each
# maximise click made its set_maximized request, and the keys were delivered while the window
# meant to take them had the keyboard.
# Usage: maximise_under_weston_test.sh PROGRAM
set -euo pipefail

# Weston's output, and the X screen around it: the X pointer can leave weston's window to the
# right of it and below it.
weston_width=1024 weston_height=768
screen_width=1280 screen_height=1024

if [ "${1:-}" != --inside ]; then
    program="$(realpath "$1")"
    # shellcheck source=SCRIPTDIR/../../support/need.sh
    source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
    need xvfb-run weston weston-debug xdotool xwininfo

    work="$(mktemp -d)"
    trap 'rm -rf "$work"' EXIT
    mkdir -m 0700 "$work/runtime"
    mkdir "$work/pages"
    # No panel, no animations but the fade of a closing window, no screen lock, no on-screen
    # keyboard.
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
    timeout 300 xvfb-run -a -s "-screen 0 ${screen_width}x${screen_height}x24" \
        bash "$(realpath "${BASH_SOURCE[0]}")" --inside "$program" "$work"
    exit
fi

# Inside the virtual display.
program="$2" work="$3"
log="$work/program.log"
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
    [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || echo "(the program has ended)"
    if [ -f "$log" ]; then
        echo "--- the program's own messages:"
        grep -v '^\[ *[0-9.]*\] ' "$log" || true
        echo "--- the end of its Wayland log:"
        tail -n 40 "$log"
    fi
    echo "--- the end of weston's log:"
    tail -n 20 "$work/weston.log"
    exit 1
}

# Waits up to TENTHS tenths of a second for COMMAND to succeed, while the program lives.
wait_for() {
    local tenths="$1"
    shift
    for _ in $(seq "$tenths"); do
        "$@" && return 0
        [ -z "$pid" ] || kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

weston --backend=x11-backend.so --use-pixman --width="$weston_width" --height="$weston_height" \
    --socket="$WAYLAND_DISPLAY" --config="$work/weston.ini" --debug >"$work/weston.log" 2>&1 &
weston_pid=$!
wait_for 100 test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY" || fail "weston did not start"

# Weston's X window, which takes the X keyboard focus for good: the pointer's leaving it then
# takes no keys away.
weston_window="$(xwininfo -root -tree | awk -v size="${weston_width}x$weston_height+0+0" \
    '/"Weston Compositor/ && index($0, size) { print $1; exit }')"
[ -n "$weston_window" ] || fail "no weston window of ${weston_width}x$weston_height at 0,0"
xdotool windowfocus --sync "$weston_window"

# Left, top, right and bottom of the window titled $1, title bar included, as weston shows it.
place_of() {
    timeout 5 weston-debug scene-graph 2>/dev/null | awk -v title="top-level window '$1'" '
        index($0, title) { found = 1; next }
        found && /position:/ { gsub(/[(),]/, " "); print $2, $3, $5, $6; exit }'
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
size_of() {
    local l t r b
    read -r l t r b <<<"$1"
    echo "$((r - l))x$((b - t))"
}

# The program's Wayland log, from line $mark on: what came since the last mark.
mark=1
set_mark() { mark=$(($(wc -l <"$log") + 1)); }
since_mark() { tail -n "+$mark" "$log"; }
# Whether the log since the mark has a line matching the extended regular expression $1.
logged() { since_mark | grep -qE -- "$1"; }
# Waits for such a line, or fails saying $2.
wait_logged() { wait_for 100 logged "$1" || fail "$2"; }
# How many of the extended regular expressions $@ the log since the mark matches, one line after
# another in their order.
matched_in_order() {
    # Through the environment, where awk leaves the backslashes alone.
    since_mark | patterns="$(printf '%s\n' "$@")" awk '
        BEGIN { n = split(ENVIRON["patterns"], p, "\n"); i = 1 }
        i <= n && $0 ~ p[i] { i++ }
        END { print i - 1 }'
}
# Waits until the log since the mark matches the patterns of the pairs "PATTERN" "FAILURE" given,
# one after another; fails with the FAILURE of the first pattern not met.
wait_logged_in_order() {
    local patterns=() failures=() reached
    while (($# > 0)); do
        patterns+=("$1") failures+=("$2")
        shift 2
    done
    all_matched() { (($(matched_in_order "${patterns[@]}") == ${#patterns[@]})); }
    wait_for 100 all_matched && return 0
    reached="$(matched_in_order "${patterns[@]}")"
    fail "${failures[$reached]}"
}

# The ids of the objects the program made: its pointer and keyboard, and for a window its
# toplevel and surface.
object_made() { grep -m 1 -oE "$1\(new id $2@[0-9]+" "$log" | sed 's/.*@//'; }
# The toplevel and surface of the newest window titled $1, as "TOPLEVEL SURFACE".
window_ids() {
    awk -v title="set_title(\"$1\")" '
        match($0, /get_xdg_surface\(new id xdg_surface@[0-9]+, wl_surface@[0-9]+\)/) {
            split(substr($0, RSTART, RLENGTH), id, /[@,)]/); surface_of[id[2]] = id[4] }
        match($0, /xdg_surface@[0-9]+\.get_toplevel\(new id xdg_toplevel@[0-9]+\)/) {
            split(substr($0, RSTART, RLENGTH), id, /[@.)]/); xdg_of[id[4]] = id[2] }
        index($0, title) && match($0, /xdg_toplevel@[0-9]+/) {
            toplevel = substr($0, RSTART + 13, RLENGTH - 13); found = toplevel " " surface_of[xdg_of[toplevel]] }
        END { print found }' "$log"
}

# Whether the keyboard's last enter or leave is an enter on surface $1.
keyboard_on() {
    grep -E "wl_keyboard@$keyboard\.(enter|leave)\(" "$log" | tail -n 1 |
        grep -qE "wl_keyboard@$keyboard\.enter\([0-9]+, wl_surface@$1,"
}
# Key presses delivered to the program since the mark.
presses() { since_mark | grep -cE "wl_keyboard@$keyboard\.key\([0-9]+, [0-9]+, [0-9]+, 1\)" || true; }
at_least_presses() { (($(presses) >= $1)); }
# Whether the keyboard left or entered a surface since the mark before its $1th key press.
focus_moved_before_press() {
    since_mark | awk -v k="wl_keyboard@$keyboard." -v n="$1" '
        index($0, k "key(") && / 1\)$/ && ++presses == n { exit 1 }
        index($0, k "enter(") || index($0, k "leave(") { moved = 1; exit 0 }
        END { exit !moved }'
}
# Sends the keys of xdotool's arguments $3... to the window whose surface is $1, once it has the
# keyboard, and checks that at least $2 key presses reached the program while it kept it.
keys_to() {
    local surface="$1" count="$2"
    shift 2
    wait_for 100 keyboard_on "$surface" || fail "wl_surface@$surface never took the keyboard"
    set_mark
    xdotool "$@"
    wait_for 100 at_least_presses "$count" ||
        fail "$(presses) of $count key presses of \"$*\" reached the program"
    ! focus_moved_before_press "$count" ||
        fail "wl_surface@$surface lost the keyboard during \"$*\""
}

# Where the pointer stands for the program: "SURFACE X Y" in that surface, from its enter, motion
# and leave events, or nothing when it is on none of the program's surfaces.
pointer_place() {
    awk -v p="wl_pointer@$pointer." '
        index($0, p "enter(") { gsub(/[(),@]/, " "); surface = $(NF - 2); x = $(NF - 1); y = $NF }
        index($0, p "motion(") { gsub(/[(),]/, " "); x = $(NF - 1); y = $NF }
        index($0, p "leave(") { surface = "" }
        END { if (surface != "") printf "%s %d %d\n", surface, x, y }' "$log"
}
# Clicks at $2, $3 on the screen, $4, $5 inside surface $1 for the program, once the pointer
# stands there, and checks that the button went down and up there.
#
# Weston's X11 backend moves its own pointer by the X pointer's relative motion, clamped at the
# edges of its output, so the two part ways from the start; where the X pointer enters weston's
# window, weston puts its pointer there. So the X pointer leaves the window first, comes back in
# beside the target, and takes one step onto it: the step tells the program where it stands.
click_at() {
    local surface="$1" x="$2" y="$3" want="$1 $4 $5"
    xdotool mousemove $((screen_width - 1)) $((screen_height - 1)) mousemove "$((x - 1))" "$y" \
        mousemove "$x" "$y"
    pointer_is() { [ "$(pointer_place)" = "$want" ]; }
    wait_for 50 pointer_is ||
        fail "the pointer aimed at $4,$5 of wl_surface@$surface stands at '$(pointer_place)'"
    set_mark
    xdotool click 1
    wait_logged_in_order \
        "wl_pointer@$pointer\.button\([0-9]+, [0-9]+, 272, 1\)" \
        "the button did not go down at $4,$5 of wl_surface@$surface for the program" \
        "wl_pointer@$pointer\.button\([0-9]+, [0-9]+, 272, 0\)" \
        "the button did not come up at $4,$5 of wl_surface@$surface for the program"
}

# Clicks the maximise button of Qt's title bar on the window titled $1 (Qt draws it 40 pixels
# left of the right edge, 15 below the top), checks that the program asked weston to maximise
# it and that weston did, and that once weston has restored it the program lives on with the
# window at its size.
maximise() {
    local title="$1" before after toplevel surface l t r b
    before="$(settled_place "$title")" || fail "no window \"$title\""
    read -r toplevel surface <<<"$(window_ids "$title")"
    [ -n "$surface" ] || fail "no Wayland surface in the program's log for \"$title\""
    read -r l t r b <<<"$before"
    click_at "$surface" $((r - 40)) $((t + 15)) $((r - 40 - l)) 15
    wait_logged_in_order \
        "xdg_toplevel@$toplevel\.set_maximized\(\)" \
        "the maximise click on \"$title\" made no set_maximized request" \
        "xdg_toplevel@$toplevel\.configure\([1-9]" "weston did not maximise \"$title\"" \
        "xdg_toplevel@$toplevel\.configure\(0, 0," "\"$title\" stayed maximised"
    after="$(settled_place "$title")" || fail "the program died at maximise on \"$title\""
    [ "$(size_of "$after")" = "$(size_of "$before")" ] ||
        fail "\"$title\" is $(size_of "$after") after maximise, was $(size_of "$before")"
    echo "maximise on \"$title\": requested, done, undone; the program lives, $(size_of "$after") as before"
}

# Clicks the main window at $1, $2 in its client area, below Qt's title bar.
click_window() {
    local place l t r b
    place="$(settled_place "Deckwright 1.1")" || fail "the window is gone"
    read -r l t r b <<<"$place"
    click_at "$main" $((l + 3 + $1)) $((t + 30 + $2)) $((3 + $1)) $((30 + $2))
}

# Waits until the box titled "Leafcraft" is gone, in the program's log and on weston's screen.
box_gone() {
    wait_logged "xdg_toplevel@$1\.destroy\(\)" "the box stayed"
    gone() { [ -z "$(place_of Leafcraft)" ]; }
    wait_for 100 gone || fail "weston still shows the box"
}
# Waits for a new box titled "Leafcraft" since the mark; sets box to its "TOPLEVEL SURFACE".
new_box() {
    wait_logged 'set_title\("Leafcraft"\)' "$1"
    settled_place Leafcraft >/dev/null || fail "$1"
    box="$(window_ids Leafcraft)"
}

(cd "$work/pages" && WAYLAND_DEBUG=client QT_QPA_PLATFORM=wayland exec "$program") >"$log" 2>&1 &
pid=$!
settled_place "Deckwright 1.1" >/dev/null || fail "the window did not show"
pointer="$(object_made get_pointer wl_pointer)" keyboard="$(object_made get_keyboard wl_keyboard)"
{ [ -n "$pointer" ] && [ -n "$keyboard" ]; } || fail "the program took no pointer or no keyboard"
read -r main_toplevel main <<<"$(window_ids "Deckwright 1.1")"
[ -n "$main" ] || fail "no Wayland surface in the program's log for the window"
echo "the window is xdg_toplevel@$main_toplevel on wl_surface@$main"

# Into the author field, which has the focus.
keys_to "$main" 6 type --delay 30 "Tester"
maximise "Deckwright 1.1"

# Enter saves; the page-saved box asks about the next page.
keys_to "$main" 1 key Return
new_box "no box after the first save"
maximise "Leafcraft"
grep -q "content=\"Tester\"" "$work/pages/index0.wml" || fail "index0.wml does not hold the author"
# Yes: the next page, with the author typed still in place and the first card's text box taking
# the keys. Weston fades the closed box out and gives the keyboard back to the window only once
# the fade has ended (a click would give it at once): keys typed before then are lost.
read -r box_toplevel box_surface <<<"$box"
keys_to "$box_surface" 1 key Return
box_gone "$box_toplevel"
keys_to "$main" 5 type --delay 30 "zebra"
keys_to "$main" 2 key Tab Return
new_box "no box after the second save"
read -r box_toplevel box_surface <<<"$box"
keys_to "$box_surface" 1 key Return
box_gone "$box_toplevel"
for wanted in "content=\"Tester\"" "zebra"; do
    grep -q "$wanted" "$work/pages/index1.wml" || fail "index1.wml does not hold $wanted"
done

# A click into the author field, in the middle of it, takes the keys there from the first card.
click_window 100 90
keys_to "$main" 2 key End type "s"
keys_to "$main" 1 key Return
new_box "no box after the third save"
grep -q "content=\"Testers\"" "$work/pages/index2.wml" ||
    fail "index2.wml does not hold the author as changed after the click into its field"
read -r box_toplevel box_surface <<<"$box"
keys_to "$box_surface" 1 key Return
box_gone "$box_toplevel"

keys_to "$main" 2 key alt+F4
ended() { ! kill -0 "$pid" 2>/dev/null; }
wait_for 50 ended || fail "Alt+F4 did not end the program"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 0 ] || fail "the program ended with exit code $status"
echo "Alt+F4 ended the program with exit code 0"

#!/usr/bin/env bash
# Drops a folder and a file on the working-directory field of the running
# program, from a drag source of the tests' own (drag_source, a file URL offered
# for copy, move or link, as a file manager offers it), dragged with the mouse on
# Xvfb without a window manager:
#   - a dropped folder puts the folder's path into the field;
#   - a dropped file puts the path of the folder that holds it, ending with "/".
# Before the field is judged, each drop is checked to have arrived: the drag
# started, the field took it (the source saw the drop accepted as a copy) and the
# field's text reached the clipboard with Ctrl+A, Ctrl+C.
# Usage: drop_on_work_dir_test.sh PROGRAM DRAG_SOURCE
set -euo pipefail
program="$1" drag_source="$2"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
need xvfb-run xdotool xclip xwininfo

# Runs inside the virtual display.
# shellcheck disable=SC2016 # expanded by the inner shell
run_test='
set -euo pipefail
program="$1" drag_source="$2" work="$3"
# shellcheck source=SCRIPTDIR/../../support/checks.sh
source "$4"
export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=

# The first window of process $1 that is shown, once it is.
window_of() {
    local id=""
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --pid "$1" 2>/dev/null | head -n 1 || true)"
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}
# The window $1 on the screen: x, y, width and height.
geometry_of() {
    xwininfo -id "$1" | awk "/Absolute upper-left X/ { x = \$4 } /Absolute upper-left Y/ { y = \$4 }
        /Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print x, y, w, h }"
}

folder="$work/Страницы дня"
mkdir -p "$work/start" "$folder/Вложенная папка"
printf "<wml/>" >"$folder/index0.wml"
cd "$work/start"
"$program" >"$work/program.log" 2>&1 &
app=$!
trap "kill $app 2>/dev/null || true" EXIT
main="$(window_of "$app")"
[ -n "$main" ] || { echo "FAIL: the program showed no window" >&2; exit 1; }
read -r mx my mw _ <<<"$(geometry_of "$main")"
# The field stands at 31,24 in the window, 137 by 21, in the design units that the
# window (377 wide) scales with its font: its middle, left of the browse button.
read -r fx fy <<<"$(awk -v x="$mx" -v y="$my" -v w="$mw" \
    "BEGIN { s = w / 377; printf \"%d %d\", x + 90 * s, y + 34 * s }")"

# Drags $1 from a new drag source onto the field; the source'"'"'s report goes to $2.
# The source runs on, as a file manager does, until end_drag.
source=""
drop() {
    local path="$1" log="$2" source_window sx sy
    "$drag_source" "$path" >"$log" 2>&1 &
    source=$!
    source_window="$(window_of "$source")"
    [ -n "$source_window" ] || { fail "the drag source showed no window"; return; }
    read -r sx sy _ <<<"$(geometry_of "$source_window")"
    sx=$((sx + 80)) sy=$((sy + 50))
    xdotool mousemove --sync "$sx" "$sy" mousedown 1
    for step in 4 8 12 16 20; do
        xdotool mousemove --sync $((sx + step)) $((sy + step))
    done
    wait_for 50 grep -qx started "$log" || { fail "the drag of $path did not start"; xdotool mouseup 1; return; }
    # Over the field, then a step within it, so that it answers the drag'"'"'s position.
    xdotool mousemove --sync "$fx" "$fy"
    xdotool mousemove --sync $((fx + 3)) "$fy"
    wait_for 50 grep -qx "action copy" "$log" ||
        fail "the field did not take the drag of $path as a copy: $(tr "\n" " " <"$log")"
    xdotool mouseup 1
    wait_for 50 grep -q "^result" "$log" || fail "the drag of $path did not end"
    grep -qx "result copy" "$log" || fail "the drop of $path did not end as a copy: $(tr "\n" " " <"$log")"
}
end_drag() {
    kill "$source" 2>/dev/null || true
    wait "$source" 2>/dev/null || true
}

# The field'"'"'s text, selected and copied with the keyboard after a click into it.
field_text() {
    # xclip serves the text in the background: not on the output that the caller reads.
    printf "not yet copied" | xclip -selection clipboard >/dev/null 2>&1
    # No --sync: the pointer may already be there, and would never be seen to move.
    xdotool mousemove "$fx" "$fy" click 1
    xdotool key --clearmodifiers ctrl+a ctrl+c
    wait_for 50 bash -c "[ \"\$(xclip -o -selection clipboard)\" != \"not yet copied\" ]" ||
        { fail "the field'"'"'s text did not reach the clipboard"; return; }
    xclip -o -selection clipboard
}

rows=(
    "a folder:$folder/Вложенная папка:$folder/Вложенная папка"
    "a file:$folder/index0.wml:$folder/"
)
for row in "${rows[@]}"; do
    IFS=: read -r what dragged expected <<<"$row"
    before="$(field_text)"
    [ "$before" != "$expected" ] || fail "the field held \"$expected\" before the drop of $what"
    drop "$dragged" "$work/drag.log"
    got="$(field_text)"
    end_drag
    [ "$got" = "$expected" ] || fail "$what dropped on the field gave \"$got\", not \"$expected\""
done
kill "$app" 2>/dev/null || true
end_checks
'

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
xvfb-run -a -s "-screen 0 1024x768x24" \
    bash -c "$run_test" _ "$program" "$drag_source" "$work" \
    "$(dirname "${BASH_SOURCE[0]}")/../../support/checks.sh"

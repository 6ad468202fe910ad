#!/usr/bin/env bash
# Drops a folder and a file on the working-directory field of the running
# program, from a drag source of the tests' own that drags as a file manager
# does (a file URL or, on Windows, CF_HDROP through OLE, offered for copy, move
# or link), with the mouse moved by xdotool:
#   - a dropped folder puts the folder's path into the field;
#   - a dropped file puts the path of the folder that holds it, ending with the
#     path delimiter.
# Before the field is judged, each drop is checked to have arrived: the drag
# started, the field took it (the source saw the drop accepted as a copy) and the
# field's text reached the clipboard with Ctrl+A, Ctrl+C.
# Usage: drop_on_work_dir_test.sh linux PROGRAM DRAG_SOURCE
#   (Qt's drag_source, on an Xvfb of the test's own without a window manager)
#        drop_on_work_dir_test.sh wine PROGRAM.exe DRAG_SOURCE.exe
#   (drag_source_win, in the Wine prefix and on the display it is run with, whose
#   windows no window manager handles, as scripts/test.sh makes them)
set -euo pipefail
mode="$1" program="$2" drag_source="$3"
here="$(dirname "${BASH_SOURCE[0]}")"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$here/../../support/need.sh"
case "$mode" in
linux) need xvfb-run xdotool xclip xwininfo ;;
wine)
    need wine winepath xdotool xclip
    [ -n "${DISPLAY:-}" ] || skip "no display: run under Xvfb with a Wine prefix, as scripts/test.sh does"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac

# Runs on the display.
# shellcheck disable=SC2016 # expanded by the inner shell
run_test='
set -euo pipefail
mode="$1" program="$2" drag_source="$3" work="$4"
# shellcheck source=SCRIPTDIR/../../support/checks.sh
source "$5"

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
if [ "$mode" = linux ]; then
    export QT_QPA_PLATFORM=xcb QT_QPA_PLATFORMTHEME=
    "$program" >"$work/program.log" 2>&1 &
else
    wine "$program" >"$work/program.log" 2>&1 &
fi
app=$!
trap "kill $app 2>/dev/null || true" EXIT

# Where the drag starts (sx, sy) and where the field is (fx, fy), once both windows are shown.
source="" sx="" sy="" fx="" fy=""
start_source() {
    local path="$1" log="$2"
    if [ "$mode" = linux ]; then
        "$drag_source" "$path" >"$log" 2>&1 &
        source=$!
        local main source_window mx my mw
        main="$(window_of "$app")"
        source_window="$(window_of "$source")"
        [ -n "$main" ] && [ -n "$source_window" ] || return 1
        # The field stands at 31,24 in the window, 137 by 21, in the design units that the
        # window (377 wide) scales with its font: its middle, left of the browse button.
        read -r mx my mw _ <<<"$(geometry_of "$main")"
        read -r fx fy <<<"$(awk -v x="$mx" -v y="$my" -v w="$mw" \
            "BEGIN { s = w / 377; printf \"%d %d\", x + 90 * s, y + 34 * s }")"
        read -r sx sy _ <<<"$(geometry_of "$source_window")"
        sx=$((sx + 80)) sy=$((sy + 50))
    else
        # The source finds the program'"'"'s window by its title and says where the field is.
        wine "$drag_source" "$(winepath -w "$path")" "Deckwright 1.1" >"$log" 2>&1 &
        source=$!
        wait_for 600 grep -q "^field " "$log" || return 1
        read -r sx sy <<<"$(sed -n "s/^source //p" "$log" | tr -d "\r")"
        read -r fx fy <<<"$(sed -n "s/^field //p" "$log" | tr -d "\r")"
    fi
}
end_source() {
    kill "$source" 2>/dev/null || true
    wait "$source" 2>/dev/null || true
}

# Drags $1 from a new drag source onto the field; the source'"'"'s report goes to $2. The
# source runs on, as a file manager does, until end_source.
drop() {
    local path="$1" log="$2"
    start_source "$path" "$log" || { fail "the drag source or the program showed no window"; return; }
    xdotool mousemove --sync "$sx" "$sy" mousedown 1
    for step in 4 8 12 16 20; do
        xdotool mousemove --sync $((sx + step)) $((sy + step))
    done
    wait_for 50 grep -q "^started" "$log" ||
        { fail "the drag of $path did not start"; xdotool mouseup 1; return; }
    # Over the field, then a step within it, so that it answers the drag'"'"'s position.
    xdotool mousemove --sync "$fx" "$fy"
    xdotool mousemove --sync $((fx + 3)) "$fy"
    wait_for 50 grep -q "^action copy" "$log" ||
        fail "the field did not take the drag of $path as a copy: $(tr "\r\n" "  " <"$log")"
    xdotool mouseup 1
    wait_for 50 grep -q "^result" "$log" || fail "the drag of $path did not end"
    grep -q "^result copy" "$log" ||
        fail "the drop of $path did not end as a copy: $(tr "\r\n" "  " <"$log")"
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

# What a drop of each kind must put into the field, in the platform'"'"'s form.
if [ "$mode" = linux ]; then
    folder_text="$folder/Вложенная папка" file_text="$folder/"
else
    folder_text="$(winepath -w "$folder/Вложенная папка")" file_text="$(winepath -w "$folder")\\"
fi
rows=(
    "a folder|$folder/Вложенная папка|$folder_text"
    "a file|$folder/index0.wml|$file_text"
)
drops=0
for row in "${rows[@]}"; do
    IFS="|" read -r what dragged expected <<<"$row"
    drops=$((drops + 1))
    drop "$dragged" "$work/drag-$drops.log"
    # Wine may still serve the earlier text of the clipboard for a moment after its own Ctrl+C:
    # the field is read again, a few times at most, while it reads other than expected.
    for _ in 1 2 3 4 5; do
        got="$(field_text)"
        [ "$got" = "$expected" ] && break
    done
    end_source
    [ "$got" = "$expected" ] || fail "$what dropped on the field gave \"$got\", not \"$expected\"" \
        "(the drag source said: $(tr "\r\n" "  " <"$work/drag-$drops.log"))"
done
kill "$app" 2>/dev/null || true
end_checks
'

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
checks="$here/../../support/checks.sh"
if [ "$mode" = linux ]; then
    xvfb-run -a -s "-screen 0 1024x768x24" \
        bash -c "$run_test" _ "$mode" "$program" "$drag_source" "$work" "$checks"
else
    bash -c "$run_test" _ "$mode" "$program" "$drag_source" "$work" "$checks"
fi

#!/usr/bin/env bash
# Makes docs/screenshot.png, the picture that the AppStream metainfo and the
# README show: the program at work on an ordinary page, typed into its window
# on a virtual screen at twice the usual scale, on a 1280 x 720 (16:9) canvas
# as the AppStream guidelines ask. The working directory shown is typed too, so
# that no folder of the machine it is made on appears.
# Needs: xvfb xauth openbox xdotool imagemagick fonts-dejavu-core.
# Usage: bash docs/make-screenshot.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"
docs="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

for tool in xvfb-run openbox xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# shellcheck disable=SC2016 # expanded by the inner shell
XDG_RUNTIME_DIR="$work" HOME="$work" xvfb-run -a -s "-screen 0 1600x900x24 -nolisten tcp" bash -c '
    set -euo pipefail
    program="$1" shot="$2"
    openbox &
    sleep 1
    cd "$HOME"
    QT_SCALE_FACTOR=2 "$program" &
    window=
    for _ in $(seq 100); do
        window="$(xdotool search --name "^Deckwright 1.1$" | head -n 1 || true)"
        [ -n "$window" ] && break
        sleep 0.2
    done
    [ -n "$window" ]
    xdotool windowactivate --sync "$window"
    sleep 0.5
    type() { xdotool type --delay 90 -- "$1"; }
    key() { xdotool key --delay 60 "$@"; }
    # The focus starts in the author field.
    type "Бюро погоды"; key Tab
    type "Прогноз"; key Tab Tab
    type "Понедельник: солнце, +3"; key Return
    type "Вторник: дождь, +5"; key Return
    type "Среда: облачно, +4"
    key ctrl+Tab; type "Четверг: снег, -1"; key Return; type "Пятница: туман, 0"
    key ctrl+Tab; type "Выходные: ясно"
    key ctrl+Tab
    # From card 1 to the working directory, the file name and the page number.
    key Tab Tab Tab Tab Tab
    key ctrl+a; type "/home/user/pages"; key Tab
    key ctrl+a; type "forecast"; key Tab
    key ctrl+a; type "5"
    # Back into the first card, at the end of its text.
    key shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab shift+Tab
    key ctrl+End
    sleep 1
    import -window root "$shot.root.png"
    # The window with the frame the window manager drew around it.
    client="$(xdotool search --name "^Deckwright 1.1$" | head -n 1)"
    read -r x y w h < <(xwininfo -id "$client" |
        awk "/Absolute upper-left X/ {x=\$NF} /Absolute upper-left Y/ {y=\$NF} /Width/ {w=\$NF} /Height/ {h=\$NF} END {print x, y, w, h}")
    IFS=", " read -r left right top bottom < <(xprop -id "$client" _NET_FRAME_EXTENTS | sed "s/.*= //")
    echo "$((w + left + right))x$((h + top + bottom))+$((x - left))+$((y - top))" >"$shot.geometry"
    kill %2 %1 2>/dev/null || true
' _ "$program" "$work/shot"
read -r geometry <"$work/shot.geometry"
convert "$work/shot.root.png" -crop "$geometry" +repage "$work/window.png"
convert -size 1280x720 xc:"#d9dee5" "$work/window.png" -gravity center -composite \
    -strip "$docs/screenshot.png"
echo "Wrote $docs/screenshot.png"

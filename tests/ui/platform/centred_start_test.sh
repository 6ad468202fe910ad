#!/usr/bin/env bash
# Starts the program again and again under a stacking window manager (openbox on
# Xvfb) at each scale a desktop sets (Xft.dpi 96, 144 and 192: 100, 150 and
# 200 %) and checks:
#   - on every start, that the window's frame, title bar included, stands
#     centred on the screen's work area once it has settled;
#   - on the first start of each scale, that the scale reached the program:
#     the window is as many times larger than at the first scale;
#   - on the last start of each scale, that the settled program is idle (it
#     runs on the processor a few times a second at most, for the caret's
#     blinking), and that a move the user makes sticks: the frame moved to
#     40,40 stays there;
#   - with PLAIN (a window centred before it is shown, without the program's
#     frame placer), that such a window still opens off-centre: once it opens
#     centred, the placer can go.
# Usage: centred_start_test.sh PROGRAM [STARTS PER SCALE] [PLAIN]
set -euo pipefail
program="$1" starts="${2:-20}" plain="${3:-}"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
need xvfb-run openbox xprop xwininfo wmctrl

# Runs inside the virtual display.
# shellcheck disable=SC2016 # expanded by the inner shell
run_starts='
set -euo pipefail
program="$1" starts="$2" plain="$3"
# The scales: percent and the Xft.dpi a desktop sets for it.
scales=("100 96" "150 144" "200 192")
# Times the idle program may run on the processor in a second (a centring that
# looked at the frame every 20 ms would run 50 times).
most_wakeups=25

openbox --sm-disable >/dev/null 2>&1 &
# The work area of the first desktop, x, y, width and height, once openbox has set it.
for _ in $(seq 100); do
    area="$(xprop -root _NET_WORKAREA 2>/dev/null | sed -n "s/.*= //p" | tr -d ,)"
    [ -n "$area" ] && break
    sleep 0.05
done
[ -n "$area" ] || { echo "openbox did not start"; exit 1; }
read -r ax ay aw ah _ <<<"$area"

# The id of the first client window of process $1, once the window manager lists it.
client_of() {
    local id
    for id in $(xprop -root _NET_CLIENT_LIST | sed -n "s/.*# //p" | tr -d ,); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -qx "_NET_WM_PID(CARDINAL) = $1"; then
            echo "$id"
            return
        fi
    done
}

# The frame of client window $1 on the screen: x, y, width and height.
frame_of() {
    local extents
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= //p" | tr -d ,)"
    [ -n "$extents" ] || return 0
    xwininfo -id "$1" | awk -v e="$extents" "
        BEGIN { split(e, m, \" \") }
        /Absolute upper-left X/ { x = \$4 } /Absolute upper-left Y/ { y = \$4 }
        /Width:/ { w = \$2 } /Height:/ { h = \$2 }
        END { print x - m[1], y - m[3], w + m[1] + m[2], h + m[3] + m[4] }"
}

# Waits until the frame of window $1 has stood still for five looks 50 ms apart and prints it.
settled_frame() {
    local last="" same=0 now=""
    for _ in $(seq 100); do
        now="$(frame_of "$1" || true)"
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            same=$((same + 1))
            ((same < 5)) || break
        else
            same=0
        fi
        last="$now"
        sleep 0.05
    done
    echo "$now"
}

# The width and height of client window $1, frame left out.
client_size_of() {
    xwininfo -id "$1" | awk "/Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print w, h }"
}

# How often the threads of process $1 have been run on a processor so far.
runs_of() {
    cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk "{ n += \$3 } END { print n + 0 }"
}

# Whether frame $1 (x, y, width and height) stands centred on the work area at Xft.dpi $2: twice
# the distance between the centres, in device pixels, within a logical pixel and a device pixel of
# rounding either way.
centred() {
    local fx fy fw fh slack
    read -r fx fy fw fh <<<"$1"
    slack=$((($2 + 95) / 96 * 2 + 2))
    local dx=$((2 * fx + fw - 2 * ax - aw)) dy=$((2 * fy + fh - 2 * ay - ah))
    ((dx >= -slack && dx <= slack && dy >= -slack && dy <= slack))
}

# Starts program $1 and waits for its framed window to settle: sets pid, window and frame (empty
# when no framed window came).
start_settled() {
    "$1" >/dev/null 2>&1 &
    pid=$!
    window="" frame=""
    for _ in $(seq 200); do
        window="$(client_of "$pid" || true)"
        [ -n "$window" ] && break
        sleep 0.02
    done
    [ -z "$window" ] || frame="$(settled_frame "$window")"
}
stop() {
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

failures=0
fail() {
    echo "$1"
    failures=$((failures + 1))
}

# The client size at the first scale; each other scale must reach the program and grow the window
# with it, within two device pixels of rounding, else a centring at one size is all that is seen.
base_size="" base_dpi=""
check_scaled() {
    local width height base_width base_height
    read -r width height <<<"$(client_size_of "$window")"
    echo "$percent %: the window is ${width}x$height"
    if [ -z "$base_size" ]; then
        base_size="$width $height" base_dpi="$dpi"
        return
    fi
    read -r base_width base_height <<<"$base_size"
    local dw=$((width * base_dpi - base_width * dpi)) dh=$((height * base_dpi - base_height * dpi))
    ((dw >= -2 * base_dpi && dw <= 2 * base_dpi && dh >= -2 * base_dpi && dh <= 2 * base_dpi)) ||
        fail "$percent %: the window is ${width}x$height, not ${base_width}x$base_height scaled by $dpi/$base_dpi: the scale did not reach it"
}

for row in "${scales[@]}"; do
    read -r percent dpi <<<"$row"
    # What a desktop at this scale puts in the X resources, where Qt reads it.
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
    if [ -n "$plain" ]; then
        start_settled "$plain"
        if [ -z "$frame" ]; then
            fail "$percent %: the plain window showed no frame"
        elif centred "$frame" "$dpi"; then
            fail "$percent %: a window centred before it was shown opened centred without help: the frame placer can go"
        fi
        stop
    fi
    for start in $(seq "$starts"); do
        at="$percent %, start $start"
        start_settled "$program"
        if [ -z "$frame" ]; then
            fail "$at: no framed window appeared"
            stop
            continue
        fi
        ((start > 1)) || check_scaled
        if ! centred "$frame" "$dpi"; then
            fail "$at: frame $frame (x, y, width, height) not centred on the work area $ax $ay $aw $ah"
        elif ((start == starts)); then
            before="$(runs_of "$pid")"
            sleep 1
            wakeups=$(($(runs_of "$pid") - before))
            echo "$percent %: $wakeups runs on a processor in the idle second"
            ((wakeups <= most_wakeups)) ||
                fail "$at: not idle once placed: $wakeups runs on a processor in a second"
            wmctrl -i -r "$window" -e 0,40,40,-1,-1
            moved="$(settled_frame "$window")"
            sleep 1
            later="$(frame_of "$window")"
            read -r mx my _ <<<"$moved"
            if ((mx != 40 || my != 40)) || [ "$later" != "$moved" ]; then
                fail "$at: the frame moved to 40,40 stood at ${moved% * *}, a second later at ${later% * *}"
            fi
        fi
        stop
    done
done
echo "$failures failures in $((starts * ${#scales[@]})) starts"
((failures == 0))
'
timeout 900 xvfb-run -a -s "-screen 0 1920x1200x24" bash -c "$run_starts" _ "$program" "$starts" "$plain"

#!/usr/bin/env bash
# Starts the program again and again under a stacking window manager (openbox on
# Xvfb) and checks on every start that the window's frame, title bar included,
# stands centred on the screen's work area within a pixel once it has settled.
# Usage: centred_start_test.sh PROGRAM [STARTS]
set -euo pipefail
program="$1" starts="${2:-50}"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
need xvfb-run openbox xprop xwininfo

# Runs inside the virtual display.
# shellcheck disable=SC2016 # expanded by the inner shell
run_starts='
set -euo pipefail
program="$1" starts="$2"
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

# The client window'"'"'s x, y, width and height on the screen, then the frame'"'"'s
# extents: left, right, top, bottom.
placement_of() {
    local extents
    extents="$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n "s/.*= //p" | tr -d ,)"
    [ -n "$extents" ] || return 0
    xwininfo -id "$1" | awk -v e="$extents" "
        /Absolute upper-left X/ { x = \$4 } /Absolute upper-left Y/ { y = \$4 }
        /Width:/ { w = \$2 } /Height:/ { h = \$2 } END { print x, y, w, h, e }"
}

failures=0
for start in $(seq "$starts"); do
    "$program" >/dev/null 2>&1 &
    pid=$!
    window=""
    for _ in $(seq 200); do
        window="$(client_of "$pid" || true)"
        [ -n "$window" ] && break
        sleep 0.02
    done
    # Settled: the same place and frame in five looks 50 ms apart.
    last="" same=0 now=""
    for _ in $(seq 100); do
        [ -n "$window" ] || break
        now="$(placement_of "$window" || true)"
        if [ -n "$now" ] && [ "$now" = "$last" ]; then
            same=$((same + 1))
            ((same < 5)) || break
        else
            same=0
        fi
        last="$now"
        sleep 0.05
    done
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    if [ -z "$now" ]; then
        echo "start $start: no framed window appeared"
        failures=$((failures + 1))
        continue
    fi
    read -r x y w h left right top bottom <<<"$now"
    fx=$((x - left)) fy=$((y - top)) fw=$((w + left + right)) fh=$((h + top + bottom))
    # Twice the distance between the centres of the frame and of the work area.
    dx=$((2 * fx + fw - 2 * ax - aw)) dy=$((2 * fy + fh - 2 * ay - ah))
    if ((dx < -2 || dx > 2 || dy < -2 || dy > 2)); then
        echo "start $start: frame ${fw}x${fh} at $fx,$fy, not centred on the work area ${aw}x${ah} at $ax,$ay"
        failures=$((failures + 1))
    fi
done
echo "$failures of $starts starts off-centre"
((failures == 0))
'
timeout 600 xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$run_starts" _ "$program" "$starts"

#!/usr/bin/env bash
# Starts the program on an X server (Xvfb, no window manager) and checks that its window, and the
# page-saved box that Enter brings up, carry the program's icon in all eight sizes it is drawn
# in (the _NET_WM_ICON property that task bars and window switchers read).
# Usage: window_icon_test.sh PROGRAM
set -euo pipefail
program="$(realpath "$1")"

# shellcheck source=SCRIPTDIR/../../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/need.sh"
need xvfb-run xprop xdotool

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# shellcheck disable=SC2016 # expanded by the inner shell
XDG_RUNTIME_DIR="$work" HOME="$work" timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
set -euo pipefail
program="$1" work="$2"
source "$3/../../support/checks.sh"
expected="16x16 24x24 32x32 48x48 64x64 72x72 96x96 128x128"

# The sizes of the images in the _NET_WM_ICON of window $1, smallest first; nothing while it has
# none. The property is a list of cardinals: width, height and that many pixels, image after image.
icon_sizes() {
    xprop -id "$1" -notype 32c _NET_WM_ICON 2>/dev/null | sed -n "s/^_NET_WM_ICON = //p" |
        tr -d " " | tr , "\n" | awk "
            BEGIN { at = 0 }
            { v[NR] = \$1 }
            END {
                while (at < NR) {
                    w = v[at + 1]; h = v[at + 2]
                    if (w == \"\" || h == \"\" || w * h == 0) exit 1
                    print w \"x\" h
                    at += 2 + w * h
                }
            }" | sort -t x -n | paste -sd " "
}
has_icon() { [ "$(icon_sizes "$1")" = "$expected" ]; }

# The first window named $1 that is mapped.
window_named() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1; }

cd "$work"
"$program" >/dev/null 2>&1 &
window=""
wait_for 100 window_named "Deckwright 1.1" && window="$(window_named "Deckwright 1.1")"
if [ -z "$window" ]; then
    fail "the main window did not appear"
    end_checks
fi
wait_for 100 has_icon "$window" ||
    fail "the main window'"'"'s icon holds $(icon_sizes "$window" || true), not $expected"

# Enter in the author field, where the focus starts, saves the page and asks about the next one.
xdotool windowfocus --sync "$window" key Return
box=""
wait_for 100 window_named Leafcraft && box="$(window_named Leafcraft)"
if [ -z "$box" ]; then
    fail "Enter brought up no page-saved box"
elif [ ! -f "$work/index0.wml" ]; then
    fail "a box came up, but index0.wml was not saved"
else
    wait_for 50 has_icon "$box" ||
        fail "the page-saved box'"'"'s icon holds $(icon_sizes "$box" || true), not $expected"
fi
kill %1 2>/dev/null || true
end_checks
' _ "$program" "$work" "$(dirname "$(realpath "${BASH_SOURCE[0]}")")"

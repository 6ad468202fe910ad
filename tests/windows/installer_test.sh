#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a virtual display:
# installs silently into a fresh Wine prefix with a Western code page (1252),
# starts the installed program from its Start-menu folder's target, types the
# forecast page with the keyboard, pastes a Cyrillic page through the
# clipboard, saves each with Enter, compares the files' bytes, checks that the
# program left nothing in the registry or under AppData, then uninstalls
# silently.
# Usage: windows_installer_test.sh INSTALLER FIXTURES_DIR
set -euo pipefail
installer="$(realpath "$1")" fixtures="$(realpath "$2")"

# shellcheck source=SCRIPTDIR/../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/need.sh"
need wine wineboot wineserver winepath xvfb-run openbox xdotool xclip

# Runs inside the virtual display.
# shellcheck disable=SC2016 # expanded by the inner shell
run_test='
set -euo pipefail
installer="$1" fixtures="$2" work="$3"
# shellcheck source=SCRIPTDIR/../support/checks.sh
source "$4"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
# A Western code page: the ANSI code page 1252, as on an English or German Windows.
export LC_ALL=C.UTF-8
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wineserver --wait
acp="$(wine reg query "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage" /v ACP | tr -d "\r" |
    awk "/ACP/ { print \$3 }")"
[ "$acp" = 1252 ] || fail "the Wine prefix runs code page $acp, not 1252"

wine "$(winepath -w "$installer")" /S
wineserver --wait
home="$WINEPREFIX/drive_c/Program Files/Leafcraft"
program="$home/leafcraft.exe"
[ -f "$program" ] || { echo "FAIL: the installer put no program into $home" >&2; exit 1; }
for file in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll plugins/platforms/qwindows.dll \
    plugins/styles/qwindowsvistastyle.dll translations/qtbase_ru.qm qt.conf Uninstall.exe; do
    [ -f "$home/$file" ] || fail "not installed: $file"
done
link="$(find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/Leafcraft/Leafcraft.lnk" | head -n 1)"
[ -n "$link" ] || fail "no Start-menu entry"

# What the program may not leave behind: keys in the user'"'"'s registry and files under AppData.
user_reg_keys() { grep "^\[" "$WINEPREFIX/user.reg" | sed "s/\] [0-9]*$/]/" | sort; }
appdata="$(winepath -u "$(wine cmd /c echo %APPDATA% | tr -d "\r")")"
localappdata="$(winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d "\r")")"
wineserver --wait
user_reg_keys >"$work/keys-before"
touch "$work/started"

pages="$work/pages"
mkdir -p "$pages"
# Types text as key presses into the focused window.
type_text() { xdotool type --delay 150 -- "$1"; }
# Pastes text into the focused field with Ctrl+V from the X clipboard, which Wine
# hands to the program as Unicode text. xdotool cannot type Cyrillic into Wine:
# it binds each letter to a spare keycode for a moment, and Wine, reloading its
# keyboard map on every such change, drops or repeats letters. xclip serves the
# text until the next paste takes the clipboard over; Ctrl+V is pressed once it
# serves, and the paste waits until Wine has fetched the text.
clip="" pastes=0
clipboard_holds() { [ "$(xclip -o -selection clipboard 2>/dev/null)" = "$1" ]; }
paste_text() {
    pastes=$((pastes + 1))
    local log="$work/clip-$pastes"
    printf "%s" "$1" | xclip -quiet -verbose -selection clipboard >"$log" 2>&1 &
    clip=$!
    wait_for 50 clipboard_holds "$1" || fail "the clipboard did not take \"$1\""
    # xclip counts the requests it has served: the first was our own check.
    local served
    served="$(grep -c "request number" "$log")"
    key ctrl+v
    wait_for 50 bash -c "[ \$(grep -c \"request number\" \"\$1\") -gt $served ]" _ "$log" ||
        fail "the program did not fetch \"$1\" from the clipboard"
}
key() { xdotool key --delay 40 "$@"; }
window_of_program() { xdotool search --onlyvisible --name "^Deckwright 1\\.1\$" | head -n 1; }
message_box_up() { xdotool search --onlyvisible --name "^Leafcraft\$" | head -n 1 | grep -q .; }

(cd "$pages" && exec wine "$program") &
app=$!
if ! wait_for 300 window_of_program; then
    echo "FAIL: the installed program showed no window" >&2
    kill "$app" 2>/dev/null || true
    exit 1
fi
window="$(window_of_program)"
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"
sleep 1

# The forecast page: author, title, two cards, page 5; the focus starts in the author field.
type_text "Weather desk"
key Tab
type_text "Forecast"
key Tab Tab
type_text "Monday: sun"
key Return
type_text "Tuesday: rain"
# To the card-count radio buttons, "2", back to the first card, then to the second.
key Tab Left shift+Tab ctrl+Tab
type_text "Friday: snow"
key Return
type_text "Sunday: fog"
# Save, Clear, Exit, the working directory, the base name, the page index.
key Tab Tab Tab Tab Tab Tab Tab
key Up Up Up Up Up Return
wait_for 100 message_box_up || fail "no message box after saving the forecast page"
# No: keep the page; the focus goes back into the first card.
key Escape
sleep 0.5
if ! cmp -s "$pages/index5.wml" "$fixtures/forecast-page5.wml"; then
    fail "the forecast page differs from the golden deck"
    od -c "$pages/index5.wml" | head -n 20 >&2 || true
fi

# A Cyrillic page over a Western code page: the first card, the title and the author pasted anew.
key ctrl+a
paste_text "Привет, мир"
key shift+Tab shift+Tab
key ctrl+a
paste_text "Погода"
key shift+Tab ctrl+a
paste_text "Метеобюро"
key Return
wait_for 100 message_box_up || fail "no message box after saving the Cyrillic page"
key Escape
sleep 0.5
cyrillic="$pages/index5.wml"
grep -q "<meta name=\"author\" content=\"Метеобюро\"/>" "$cyrillic" ||
    fail "the author was not saved as typed"
grep -q "<card id=\"card1\" title=\"Погода\">" "$cyrillic" || fail "the title was not saved as typed"
grep -q "<p align=\"left\">Привет, мир<br/>" "$cyrillic" || fail "the card text was not saved as typed"
if grep -q "?" <(grep -v "^<?xml" "$cyrillic"); then
    fail "a character was lost to the code page"
fi
[ "$failures" -eq 0 ] || head -n 12 "$cyrillic" >&2

# The folder picker: open it with Alt+Down from the working directory, then cancel it.
key Tab Tab Tab Tab Tab Tab Tab Tab
key alt+Down
sleep 2
key Escape
sleep 1

# Closing the window ends the program.
xdotool windowactivate --sync "$window" 2>/dev/null || true
key alt+F4
wait_for 100 bash -c "! kill -0 $app" || { fail "the program did not end on Alt+F4"; kill "$app" 2>/dev/null || true; }
wineserver --wait

user_reg_keys >"$work/keys-after"
if ! diff "$work/keys-before" "$work/keys-after" >"$work/keys-diff"; then
    fail "the program left keys in the registry:"
    cat "$work/keys-diff" >&2
fi
for folder in "$appdata" "$localappdata"; do
    left="$(find "$folder" -newer "$work/started" -type f 2>/dev/null | head -n 5)"
    [ -z "$left" ] || fail "the program left files under ${folder##*/}: $left"
done

# The uninstaller copies itself away first; wait for it to remove the program.
wine "$(winepath -w "$home/Uninstall.exe")" /S
start_menu_entries() { find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/Leafcraft*"; }
no_start_menu_entry() { [ -z "$(start_menu_entries)" ]; }
wait_for 300 test ! -e "$program" || fail "the uninstaller left the program in place"
# It removes the Start-menu entry after the program.
if ! wait_for 100 no_start_menu_entry; then
    fail "the uninstaller left the Start-menu entry"
    start_menu_entries >&2
fi
wineserver --kill || true
[ -z "$clip" ] || kill "$clip" 2>/dev/null || true
kill "$wm" 2>/dev/null || true
end_checks
'

work="$(mktemp -d)"
trap 'WINEPREFIX="$work/prefix" wineserver --kill >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
if xvfb-run -a -s "-screen 0 1024x768x24" bash -c "$run_test" _ "$installer" "$fixtures" "$work" \
    "$(realpath "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh")"; then
    echo "The installer, the installed program and the uninstaller work under Wine"
else
    echo "FAIL: see above" >&2
    exit 1
fi

#!/usr/bin/env bash
# The Windows installer as a user meets it, under Wine on a virtual display, in
# a fresh Wine prefix with a Western code page (1252), as an unprivileged user
# (the test's own, or nobody where the test runs as root):
# - the installer speaks Russian on a Russian system and English on others;
# - installed silently, the program carries stripped libraries and has a
#   complete uninstall entry;
# - with the install folder read-only, as Program Files is to every user
#   without elevation, the program started as its Start-menu shortcut starts
#   it saves at once into the folder the shortcut starts in; its window has a
#   fixed border;
# - the forecast page typed with the keyboard and a Cyrillic page pasted
#   through the clipboard are saved byte for byte, and the program stores
#   nothing in the registry or under AppData;
# - the uninstaller removes the program and all the installer recorded, and
#   keeps the pages;
# - installed with /D into another folder and then again without /D, it stays
#   in that folder; installed with /D into a third, it leaves nothing in the
#   second; its uninstall entry's quiet command removes it.
# Usage: installer_test.sh INSTALLER FIXTURES_DIR PROBE
#   PROBE is windows_probe.exe, which reads shortcuts and window styles.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

if [ "${1:-}" != --inside ]; then
    installer="$(realpath "$1")" fixtures="$(realpath "$2")" probe="$(realpath "$3")"
    # shellcheck source=SCRIPTDIR/../support/need.sh
    source "$here/../support/need.sh"
    need wine wineboot wineserver winepath xvfb-run openbox xdotool xclip setpriv \
        x86_64-w64-mingw32-objdump
    work="$(mktemp -d)"
    mkdir "$work/home" "$work/given"
    # The test's user may not enter the clone (a private clone is 0700): it gets its own copies
    # of this script, the checks it sources, the installer, the fixtures and the probe.
    mkdir -p "$work/given/windows" "$work/given/support"
    cp "${BASH_SOURCE[0]}" "$work/given/windows/"
    cp "$here/../support/checks.sh" "$work/given/support/"
    cp "$installer" "$probe" "$work/given/"
    cp -R "$fixtures" "$work/given/fixtures"
    script="$work/given/windows/$(basename "${BASH_SOURCE[0]}")"
    installer="$work/given/$(basename "$installer")"
    probe="$work/given/$(basename "$probe")"
    fixtures="$work/given/fixtures"
    # Root writes into read-only folders, where Windows refuses a user: as root,
    # the test runs as nobody, with a Wine prefix and a display of its own.
    as_user=()
    if [ "$(id -u)" = 0 ]; then
        chown -R nobody: "$work"
        as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
    fi
    chmod 755 "$work"
    # shellcheck disable=SC2317 # run by the trap
    cleanup() {
        "${as_user[@]}" env WINEPREFIX="$work/prefix" wineserver --kill >/dev/null 2>&1 || true
        chmod -R u+w "$work" 2>/dev/null || true
        rm -rf "$work"
    }
    trap cleanup EXIT
    if "${as_user[@]}" env HOME="$work/home" xvfb-run -a -s "-screen 0 1024x768x24" \
        bash "$script" --inside "$installer" "$fixtures" "$probe" "$work"; then
        echo "The installer, the installed program and the uninstaller work under Wine"
    else
        echo "FAIL: see above" >&2
        exit 1
    fi
    exit 0
fi

# Inside the virtual display, as the unprivileged user.
installer="$2" fixtures="$3" probe="$4" work="$5"
# shellcheck source=SCRIPTDIR/../support/checks.sh
source "$here/../support/checks.sh"

openbox --sm-disable >/dev/null 2>&1 &
wm=$!
clip=""
# A Western code page: the ANSI code page 1252, as on an English or German Windows.
export LC_ALL=C.UTF-8
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
wineboot --init >/dev/null 2>&1
wineserver --wait
acp="$(wine reg query "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage" /v ACP | tr -d "\r" |
    awk "/ACP/ { print \$3 }")"
[ "$acp" = 1252 ] || fail "the Wine prefix runs code page $acp, not 1252"

to_windows() { winepath -w "$1" 2>/dev/null; }
to_unix() { winepath -u "$1" 2>/dev/null; }
win_installer="$(to_windows "$installer")"
win_probe="$(to_windows "$probe")"
probe() { wine "$win_probe" "$@" | tr -d "\r"; }
key() { xdotool key --delay 40 "$@"; }
activate() { xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"; }
gone() { ! kill -0 "$1" 2>/dev/null; }

# The installer's language, row by row: started in a locale, which Wine must have taken, it
# shows its first page under the caption in that language; Escape closes it.
installer_window() { xdotool search --onlyvisible --name "Leafcraft" | head -n 1 | grep .; }
while read -r locale locale_name caption; do
    took="$({ LC_ALL="$locale" wine reg query "HKCU\\Control Panel\\International" /v LocaleName ||
        true; } | tr -d "\r" | awk "/LocaleName/ { print \$3 }")"
    [ "$took" = "$locale_name" ] || fail "Wine did not take the locale $locale: $took"
    LC_ALL="$locale" wine "$win_installer" &
    setup=$!
    if ! wait_for 300 installer_window; then
        fail "the installer showed no window in $locale"
        kill "$setup" 2>/dev/null || true
        continue
    fi
    window="$(installer_window)"
    shown="$(xdotool getwindowname "$window")"
    [ "$shown" = "$caption" ] || fail "in $locale the installer is \"$shown\", not \"$caption\""
    activate "$window"
    key Escape
    wait_for 100 gone "$setup" || { fail "the installer did not close on Escape"; kill "$setup" || true; }
done <<'ROWS'
ru_RU.UTF-8 ru-RU Установка Leafcraft
ja_JP.UTF-8 ja-JP Leafcraft Setup
ROWS
wineserver --wait

# What the machine holds before the first install, which the uninstaller must leave as it was.
machine_keys() { grep "^\[Software" "$WINEPREFIX/system.reg" | sed "s/\] [0-9]*$/]/" | sort; }
machine_keys >"$work/machine-keys-before"
# The installers before this one also kept the install folder under the vendor's key, and left
# that key behind: the first install over them takes it away.
wine reg add "HKLM\\Software\\The Leafcraft authors\\Leafcraft" /ve /d "C:\\Program Files\\Leafcraft" /f >/dev/null

wine "$win_installer" /S
wineserver --wait
home="$WINEPREFIX/drive_c/Program Files/Leafcraft"
program="$home/leafcraft.exe"
[ -f "$program" ] || { echo "FAIL: the installer put no program into $home" >&2; exit 1; }
for file in Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll plugins/platforms/qwindows.dll \
    plugins/styles/qwindowsvistastyle.dll translations/qtbase_ru.qm qt.conf Uninstall.exe; do
    [ -f "$home/$file" ] || fail "not installed: $file"
done
libraries=0
while IFS= read -r -d "" library; do
    libraries=$((libraries + 1))
    if x86_64-w64-mingw32-objdump -h "$library" | grep -q " \.debug_"; then
        fail "${library#"$home"/} carries its debugging sections"
    fi
done < <(find "$home" -name "*.dll" -print0)
[ "$libraries" -ge 8 ] || fail "only $libraries libraries installed"

# The uninstall entry, as Programs and Features and package tools read it.
entry="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Leafcraft"
entry_value() {
    { wine reg query "$entry" /v "$1" 2>/dev/null || true; } | tr -d "\r" |
        awk -F "    " -v name="$1" '$2 == name { print $3 " " $4 }'
}
version="${installer##*/Leafcraft-}"
version="${version%-win64.exe}"
while IFS="|" read -r name wanted; do
    got="$(entry_value "$name")"
    [ "$got" = "$wanted" ] || fail "the uninstall entry's $name is \"$got\", not \"$wanted\""
done <<ROWS
DisplayName|REG_SZ Leafcraft
DisplayVersion|REG_SZ $version
Publisher|REG_SZ The Leafcraft authors
DisplayIcon|REG_SZ C:\\Program Files\\Leafcraft\\leafcraft.exe
InstallLocation|REG_SZ C:\\Program Files\\Leafcraft
UninstallString|REG_SZ "C:\\Program Files\\Leafcraft\\Uninstall.exe"
QuietUninstallString|REG_SZ "C:\\Program Files\\Leafcraft\\Uninstall.exe" /S
NoModify|REG_DWORD 0x1
NoRepair|REG_DWORD 0x1
ROWS
# The size in kilobytes, within a percent of what the install folder holds.
estimated="$(entry_value EstimatedSize)"
installed_kb=$(($(du -sb "$home" | cut -f1) / 1024))
if [[ "$estimated" != "REG_DWORD 0x"* ]] ||
    ((${estimated#REG_DWORD } * 100 < installed_kb * 99 || ${estimated#REG_DWORD } * 100 > installed_kb * 101)); then
    fail "the uninstall entry's EstimatedSize is \"$estimated\", for $installed_kb kB installed"
fi

# The Start-menu shortcut: the installed program, started in a folder outside the install.
link="$(find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/Leafcraft/Leafcraft.lnk" | head -n 1)"
[ -n "$link" ] || { echo "FAIL: no Start-menu entry" >&2; exit 1; }
mapfile -t shortcut < <(probe shortcut "$(to_windows "$link")")
[ "${#shortcut[@]}" = 3 ] || { echo "FAIL: the shortcut could not be read" >&2; exit 1; }
target="${shortcut[0]}" arguments="${shortcut[1]}" start_in="${shortcut[2]}"
[ "$(to_unix "$target")" -ef "$program" ] || fail "the shortcut starts $target"
[ -z "$arguments" ] || fail "the shortcut passes \"$arguments\""
pages="$(to_unix "$start_in")"
[ -d "$pages" ] || { echo "FAIL: the shortcut starts in \"$start_in\", no folder" >&2; exit 1; }

# Program Files, as every user without elevation meets it: read-only.
chmod -R a-w "$home"
if touch "$home/written" 2>/dev/null; then
    echo "FAIL: the test's user writes into the read-only install folder" >&2
    exit 1
fi

# What the program may not leave behind: keys in the user's registry and files under AppData.
user_reg_keys() { grep "^\[" "$WINEPREFIX/user.reg" | sed "s/\] [0-9]*$/]/" | sort; }
appdata="$(to_unix "$(wine cmd /c echo %APPDATA% | tr -d "\r")")"
localappdata="$(to_unix "$(wine cmd /c echo %LOCALAPPDATA% | tr -d "\r")")"
wineserver --wait
user_reg_keys >"$work/keys-before"
touch "$work/started"

# Types text as key presses into the focused window.
type_text() { xdotool type --delay 150 -- "$1"; }
# Pastes text into the focused field with Ctrl+V from the X clipboard, which Wine
# hands to the program as Unicode text. xdotool cannot type Cyrillic into Wine:
# it binds each letter to a spare keycode for a moment, and Wine, reloading its
# keyboard map on every such change, drops or repeats letters. xclip serves the
# text until the next paste takes the clipboard over; Ctrl+V is pressed once it
# serves, and the paste waits until Wine has fetched the text.
pastes=0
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
window_of_program() { xdotool search --onlyvisible --name "^Deckwright 1\\.1\$" | head -n 1 | grep .; }
message_box_up() { xdotool search --onlyvisible --name "^Leafcraft\$" | head -n 1 | grep -q .; }

# Started as the shortcut starts it: the program, in the folder the shortcut starts in.
(cd / && exec wine start /wait /d "$start_in" "$target") &
app=$!
if ! wait_for 300 window_of_program; then
    echo "FAIL: the installed program showed no window" >&2
    kill "$app" 2>/dev/null || true
    exit 1
fi
window="$(window_of_program)"
activate "$window"

# A single fixed border: a caption, no sizing frame (WS_CAPTION, WS_THICKFRAME).
style="$(probe style "Deckwright 1.1" || true)"
if [[ "$style" != 0x* ]]; then
    fail "the window's style could not be read"
elif ((style & 0x00040000)) || (((style & 0x00C00000) != 0x00C00000)); then
    fail "the window's style $style is not a single fixed border"
fi

# Save at once, Enter in the author field: the page goes to the shortcut's folder, which the
# working-directory field shows as the program starts.
key Return
wait_for 100 message_box_up || fail "no message box after saving at once"
if ! grep -q "^<wml>" "$pages/index0.wml" 2>/dev/null; then
    fail "the first Save wrote no page into $start_in"
fi
# No: keep the page; the focus goes into the first card, and back to the author field.
key Escape
key shift+Tab shift+Tab shift+Tab

# The forecast page: author, title, two cards, page 5.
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
[ "$failures" -eq 0 ] || head -n 12 "$cyrillic" >&2 || true

# The folder picker: open it with Alt+Down from the working directory, then cancel it.
key Tab Tab Tab Tab Tab Tab Tab Tab
key alt+Down
sleep 2
key Escape
sleep 1

# Closing the window ends the program.
activate "$window" || true
key alt+F4
wait_for 100 gone "$app" || { fail "the program did not end on Alt+F4"; kill "$app" 2>/dev/null || true; }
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

# Uninstalling leaves nothing of the program in the file system or the registry, and keeps the
# pages. Elevated, as on Windows, it may write the install folder again. The uninstaller copies
# itself away first; wait for it to remove the program's folder.
chmod -R u+w "$home"
wine "$(to_windows "$home/Uninstall.exe")" /S
start_menu_entries() { find "$WINEPREFIX/drive_c" -path "*Start Menu/Programs/Leafcraft*"; }
no_start_menu_entry() { [ -z "$(start_menu_entries)" ]; }
wait_for 300 test ! -e "$home" || fail "the uninstaller left $(find "$home" | head -n 5)"
if ! wait_for 100 no_start_menu_entry; then
    fail "the uninstaller left the Start-menu entry"
    start_menu_entries >&2
fi
wineserver --wait
machine_keys >"$work/machine-keys-after"
if ! diff "$work/machine-keys-before" "$work/machine-keys-after" >"$work/machine-keys-diff"; then
    fail "uninstalled, the machine keeps keys it did not have before:"
    cat "$work/machine-keys-diff" >&2
fi
for page in index0.wml index5.wml; do
    [ -f "$pages/$page" ] || fail "the uninstaller removed the page $page"
done

# Installed into a folder of the user's choice, a later install goes there again: a file taken
# from it comes back, and Program Files stays empty. Installed into yet another folder, it leaves
# nothing in the one before. The uninstaller left is the one the entry's quiet command runs.
apps="C:\\Apps\\Leaf Craft"
apps_home="$WINEPREFIX/drive_c/Apps/Leaf Craft"
probe run "$win_installer /S /D=$apps" || fail "the install into $apps failed"
wineserver --wait
[ -f "$apps_home/leafcraft.exe" ] || fail "/D=$apps installed no program there"
rm -f "$apps_home/LICENSE.txt"
probe run "$win_installer /S" || fail "the second install failed"
wineserver --wait
[ -f "$apps_home/LICENSE.txt" ] || fail "a second install did not install into $apps"
[ ! -e "$home" ] || fail "a second install went into Program Files"
[ "$(entry_value InstallLocation)" = "REG_SZ $apps" ] ||
    fail "the uninstall entry's InstallLocation is \"$(entry_value InstallLocation)\""
moved="C:\\Leafcraft"
moved_home="$WINEPREFIX/drive_c/Leafcraft"
probe run "$win_installer /S /D=$moved" || fail "the install into $moved failed"
wineserver --wait
[ -f "$moved_home/leafcraft.exe" ] || fail "/D=$moved installed no program there"
[ ! -e "$apps_home" ] || fail "an install into $moved left $(find "$apps_home" | head -n 5)"
uninstallers="$(find "$WINEPREFIX/drive_c" -iname Uninstall.exe)"
[ "$uninstallers" = "$moved_home/Uninstall.exe" ] || fail "the uninstallers left are: $uninstallers"
quiet="$(entry_value QuietUninstallString)"
probe run "${quiet#REG_SZ }" || fail "the quiet uninstall command \"${quiet#REG_SZ }\" failed"
wait_for 300 test ! -e "$moved_home" || fail "the quiet uninstall left $(find "$moved_home" | head -n 5)"
wineserver --wait
machine_keys >"$work/machine-keys-after"
if ! diff "$work/machine-keys-before" "$work/machine-keys-after" >"$work/machine-keys-diff"; then
    fail "uninstalled quietly, the machine keeps keys it did not have before:"
    cat "$work/machine-keys-diff" >&2
fi

wineserver --kill || true
[ -z "$clip" ] || kill "$clip" 2>/dev/null || true
kill "$wm" 2>/dev/null || true
end_checks

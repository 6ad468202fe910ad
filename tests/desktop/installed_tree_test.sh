#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install` does for a
# user, and checks what the desktop gets from it.
#   validate: the files are where desktops look for them, and the desktop
#             entry and the AppStream metainfo pass their validators;
#   start:    the program starts from its desktop entry under Xvfb, and its
#             window carries the application id and the title where task bars
#             and docks read them;
#   qt-options: started with Qt's standard options (a window title, right to
#             left) and arguments it does not know, the program starts, takes
#             Qt's (its window bears the title given: right to left cannot be
#             seen from outside) and still names its window by the
#             application id;
#   manual:   the manual page is installed and man reads it without a warning.
# Usage: installed_tree_test.sh validate|start|qt-options|manual BUILD_DIR APP_ID
set -euo pipefail
mode="$1" build="$2" id="$3"

# shellcheck source=SCRIPTDIR/../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/need.sh"
# shellcheck source=SCRIPTDIR/../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"

root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
prefix="$root/usr"
"${CMAKE:-cmake}" --install "$build" --prefix "$prefix" >/dev/null

share="$prefix/share"
entry="$share/applications/$id.desktop"
metainfo="$share/metainfo/$id.metainfo.xml"

# The value of KEY in the desktop entry's main group.
entry_value() {
    sed -n "/^\[Desktop Entry\]/,/^\[/ s/^$1=//p" "$entry" | head -n 1
}

# The width and height of a PNG file, from its IHDR chunk.
png_size() {
    local bytes
    read -r -a bytes <<<"$(od -An -tu1 -j16 -N8 "$1")"
    echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

case "$mode" in
validate)
    need desktop-file-validate appstreamcli
    for file in "$prefix/bin/leafcraft" "$entry" "$metainfo" "$share/icons/hicolor/scalable/apps/$id.svg"; do
        [ -f "$file" ] || fail "not installed: ${file#"$root"}"
    done
    [ -x "$prefix/bin/leafcraft" ] || fail "the program is not executable"
    for size in 16 22 24 32 48 64 72 96 128 256; do
        icon="$share/icons/hicolor/${size}x${size}/apps/$id.png"
        if [ ! -f "$icon" ]; then
            fail "not installed: ${icon#"$root"}"
        elif [ "$(png_size "$icon")" != "${size}x${size}" ]; then
            fail "${icon#"$root"} is $(png_size "$icon"), not ${size}x${size}"
        fi
    done
    [ "$(entry_value Icon)" = "$id" ] || fail "the entry's icon is '$(entry_value Icon)', not $id"
    grep -q "<id>$id</id>" "$metainfo" || fail "the metainfo's component id is not $id"
    grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
        fail "the metainfo does not launch $id.desktop"
    # English is the untranslated text; Russian is given beside it.
    grep -q "<summary>" "$metainfo" || fail "no summary in English"
    grep -q "<summary xml:lang=\"ru\">" "$metainfo" || fail "no summary in Russian"
    grep -q "<p>" "$metainfo" || fail "no description in English"
    grep -q "<p xml:lang=\"ru\">" "$metainfo" || fail "no description in Russian"
    grep -q "<image>https://.*/docs/screenshot.png</image>" "$metainfo" || fail "no screenshot"

    # desktop-file-validate prints errors, warnings and hints; any of them fails.
    if ! report="$(desktop-file-validate "$entry" 2>&1)" || [ -n "$report" ]; then
        fail "desktop-file-validate: $report"
    fi
    # --pedantic: every remark counts, down to the pedantic ones; the network is not asked.
    report="$(appstreamcli validate --no-net --pedantic --explain "$metainfo" 2>&1)" ||
        fail "appstreamcli validate fails"
    echo "$report"
    ! grep -qE '^[EWIP]: ' <<<"$report" || fail "appstreamcli validate --pedantic has remarks"
    # The licences, the developer, where bugs go and every release.
    grep -q "<project_license>GPL-3.0-or-later</project_license>" "$metainfo" ||
        fail "the metainfo's project licence is not GPL-3.0-or-later"
    grep -q "<metadata_license>CC0-1.0</metadata_license>" "$metainfo" ||
        fail "the metainfo's own licence is not CC0-1.0"
    grep -q "<developer_name>.\+</developer_name>" "$metainfo" || fail "no developer's name"
    grep -q '<url type="bugtracker">https://' "$metainfo" || fail "no bug tracker"
    grep -q '<release version="[^"]*" date="[0-9-]*"' "$metainfo" || fail "no release"
    # The whole tree: the metainfo's desktop entry and icon are found beside it.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    ;;
start | qt-options)
    need xvfb-run xwininfo xprop
    exec_line="$(entry_value Exec)"
    class="$(entry_value StartupWMClass)"
    [ -n "$exec_line" ] || fail "the entry has no Exec line"
    title="Deckwright 1.1"
    if [ "$mode" = qt-options ]; then
        title="Leafcraft started with Qt options"
        exec_line="$exec_line -qwindowtitle '$title' -reverse notes.wml --unknown"
    fi
    # The started program's window: its X11 class, icon text and title.
    # shellcheck disable=SC2016 # expanded by the inner shell
    properties="$(PATH="$prefix/bin:$PATH" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        eval "$1 &"
        program=$!
        for _ in $(seq 100); do
            window="$(xwininfo -root -tree | awk -v title="\"$2\"" "index(\$0, title) { print \$1; exit }")"
            [ -n "$window" ] && break
            sleep 0.2
        done
        if [ -n "$window" ]; then
            xprop -id "$window" WM_CLASS _NET_WM_ICON_NAME
        fi
        kill "$program"
        wait "$program" 2>/dev/null || true' _ "$exec_line" "$title" 2>/dev/null)" || true
    echo "$properties"
    [ -n "$properties" ] || fail "no window titled '$title' appeared after starting: $exec_line"
    grep -qx "WM_CLASS(STRING) = \"$id\", \"Leafcraft\"" <<<"$properties" ||
        fail "the window class is not (\"$id\", \"Leafcraft\")"
    grep -qx '_NET_WM_ICON_NAME(UTF8_STRING) = "Leafcraft"' <<<"$properties" ||
        fail "the window's icon text is not Leafcraft"
    [ "$class" = Leafcraft ] || fail "the entry's StartupWMClass is '$class', not the window's class Leafcraft"
    ;;
manual)
    need man
    page="$share/man/man1/leafcraft.1.gz"
    [ -f "$page" ] || fail "not installed: ${page#"$root"}"
    # As lintian reads it: groff's warnings are findings.
    warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)" ||
        fail "man cannot read the manual page"
    [ -z "$warnings" ] || fail "man warns: $warnings"
    text="$(LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$page" 2>/dev/null)"
    for heading in NAME SYNOPSIS DESCRIPTION OPTIONS FILES; do
        grep -qx "$heading" <<<"$text" || fail "the manual page has no $heading section"
    done
    grep -q 'Рабочий каталог (working directory)' <<<"$text" ||
        fail "the manual page lacks the Russian caption of the working directory"
    # In the C locale man writes ASCII: the Russian captions are spelt in Latin letters, without
    # a warning, rather than dropped.
    warnings="$(LC_ALL=C MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)" ||
        fail "man cannot read the manual page in the C locale"
    [ -z "$warnings" ] || fail "man warns in the C locale: $warnings"
    ascii="$(LC_ALL=C MANWIDTH=80 man -l "$page" 2>/dev/null)"
    grep -q 'Rabochij katalog (working directory)' <<<"$ascii" ||
        fail "in the C locale the manual page lacks the working directory's caption"
    ! LC_ALL=C grep -q '[^[:print:][:space:]]' <<<"$ascii" ||
        fail "in the C locale the manual page is not plain ASCII"
    ;;
*)
    echo "usage: $0 validate|start|qt-options|manual BUILD_DIR APP_ID" >&2
    exit 2
    ;;
esac

end_checks

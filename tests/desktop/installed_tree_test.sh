#!/usr/bin/env bash
# Installs the build into a fresh prefix, as `cmake --install` does for a
# user, and checks what the desktop gets from it.
#   validate: the files are where desktops look for them, and the desktop
#             entry and the AppStream metainfo pass their validators;
#   start:    the program starts from its desktop entry under Xvfb, and its
#             window carries the application id and the title where task bars
#             and docks read them.
# Usage: installed_tree_test.sh validate|start BUILD_DIR APP_ID
set -euo pipefail
mode="$1" build="$2" id="$3"

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run bash scripts/setup.sh test" >&2; exit 1; }
    done
}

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
    for size in 16 24 32 48 64 72 96 128; do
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
    # --strict: warnings and infos fail too; the network is not asked.
    appstreamcli validate --no-net --strict --explain "$metainfo" || fail "appstreamcli validate"
    # The whole tree: the metainfo's desktop entry and icon are found beside it.
    appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree"
    ;;
start)
    need xvfb-run xwininfo xprop
    exec_line="$(entry_value Exec)"
    class="$(entry_value StartupWMClass)"
    [ -n "$exec_line" ] || fail "the entry has no Exec line"
    # The started program's window: its X11 class, icon text and title.
    # shellcheck disable=SC2016 # expanded by the inner shell
    properties="$(PATH="$prefix/bin:$PATH" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        $1 &
        program=$!
        for _ in $(seq 100); do
            window="$(xwininfo -root -tree | awk "/\"Deckwright 1.1\"/ { print \$1; exit }")"
            [ -n "$window" ] && break
            sleep 0.2
        done
        if [ -n "$window" ]; then
            xprop -id "$window" WM_CLASS _NET_WM_ICON_NAME
        fi
        kill "$program"
        wait "$program" 2>/dev/null || true' _ "$exec_line" 2>/dev/null)" || true
    echo "$properties"
    [ -n "$properties" ] || fail "no window appeared after starting '$exec_line'"
    grep -qx "WM_CLASS(STRING) = \"$id\", \"Leafcraft\"" <<<"$properties" ||
        fail "the window class is not (\"$id\", \"Leafcraft\")"
    grep -qx '_NET_WM_ICON_NAME(UTF8_STRING) = "Leafcraft"' <<<"$properties" ||
        fail "the window's icon text is not Leafcraft"
    [ "$class" = Leafcraft ] || fail "the entry's StartupWMClass is '$class', not the window's class Leafcraft"
    ;;
*)
    echo "usage: $0 validate|start BUILD_DIR APP_ID" >&2
    exit 2
    ;;
esac

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"

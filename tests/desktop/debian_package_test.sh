#!/usr/bin/env bash
# Checks the Debian package that scripts/package.sh built with dpkg-buildpackage,
# named by its .changes file in LEAFCRAFT_DEBIAN_CHANGES (scripts/test.sh sets it).
#   depends: every shared library the program links is covered by a package in
#            Depends (found by dpkg-shlibdeps, not written by hand), Qt's Russian
#            translation is recommended, and the package holds the program, its
#            desktop files, its manual page, copyright and changelog;
#   lintian: lintian (--pedantic, infos included) on the .changes finds no error
#            and no warning, hardening included; the changelog and the metainfo
#            name this version, and the program shows every hardening feature;
#   install: as root (or through sudo), apt installs the package, the installed
#            program answers --version and opens its window under Xvfb; remove
#            leaves nothing of the program, purge leaves nothing of the package.
# Usage: debian_package_test.sh depends|lintian|install APP_ID VERSION QTPATHS
set -euo pipefail
mode="$1" id="$2" version="$3" qtpaths="$4"

# shellcheck source=SCRIPTDIR/../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/need.sh"
# shellcheck source=SCRIPTDIR/../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
changes="${LEAFCRAFT_DEBIAN_CHANGES:-}"
[ -n "$changes" ] || skip "no package to check: LEAFCRAFT_DEBIAN_CHANGES names none (bash scripts/package.sh builds one)"
[ -f "$changes" ] || { echo "FAIL: $changes does not exist" >&2; exit 1; }
need dpkg-deb readelf
deb="$(dirname "$changes")/$(sed -n 's/^ [0-9a-f]\{64\} [0-9]* \(leafcraft_[^ ]*\.deb\)$/\1/p' "$changes")"
[ -f "$deb" ] || { echo "FAIL: $changes lists no leafcraft .deb beside it" >&2; exit 1; }


work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The package's files, as they would be installed.
root="$work/root"
dpkg-deb --extract "$deb" "$root"
program="$root/usr/bin/leafcraft"
doc="$root/usr/share/doc/leafcraft"

case "$mode" in
depends)
    dpkg-deb --info "$deb"
    [ "$(dpkg-deb --field "$deb" Package)" = leafcraft ] || fail "the package is not named leafcraft"
    package_version="$(dpkg-deb --field "$deb" Version)"
    [ "${package_version%-*}" = "$version" ] || fail "the package's version $package_version is not $version-*"

    # The package of every library the program needs must be in Depends.
    depends="$(dpkg-deb --field "$deb" Depends)"
    [ -n "$depends" ] || fail "the package has no Depends"
    # The package names alone, one a line.
    names() { sed 's/([^)]*)//g; s/ //g' | tr ',|' '\n'; }
    depended="$(names <<<"$depends")"
    recommended="$(dpkg-deb --field "$deb" Recommends | names)"
    # The package that owns a file, by the path given or the one it resolves to.
    owner_of() {
        local owner
        for candidate in "$1" "$(readlink -f "$1")"; do
            owner="$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)"
            [ -n "$owner" ] && { echo "$owner"; return 0; }
        done
        return 0 # none: the caller says so
    }
    # What the program uses, `name` at `path`, comes from a package in the LIST given
    # (Depends or Recommends).
    expect_in() {
        local owner
        owner="$(owner_of "$3")"
        if [ -z "$owner" ]; then
            fail "no package owns $2 ($3)"
        elif ! grep -qxF "$owner" <<<"$1"; then
            fail "$2 comes from $owner, which the package does not $4"
        else
            echo "$2: $owner"
        fi
    }
    needed="$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')"
    grep -q '^libQt6Widgets\.so\.' <<<"$needed" || fail "the program does not link Qt Widgets: $needed"
    for library in $needed; do
        # ldd names the dynamic loader by its path alone, every other library as "name => path".
        path="$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')"
        expect_in "$depended" "$library" "$path" "depend on"
    done
    # Qt's own Russian texts: recommended, not required, since without them Qt's standard
    # buttons stay in English and the program works.
    russian="$("$qtpaths" --query QT_INSTALL_TRANSLATIONS)/qtbase_ru.qm"
    expect_in "$recommended" qtbase_ru.qm "$russian" recommend
    ! grep -qx qt6-translations-l10n <<<"$depended" || fail "the package depends on Qt's translations"

    contents="$(dpkg-deb --contents "$deb" | awk '{ print $6 }')"
    for file in ./usr/bin/leafcraft \
        "./usr/share/applications/$id.desktop" \
        "./usr/share/metainfo/$id.metainfo.xml" \
        "./usr/share/icons/hicolor/48x48/apps/$id.png" \
        "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
        ./usr/share/man/man1/leafcraft.1.gz \
        ./usr/share/doc/leafcraft/copyright \
        ./usr/share/doc/leafcraft/changelog.Debian.gz; do
        grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
    done
    ;;
lintian)
    need lintian dpkg-parsechangelog
    # Its temporary files in a folder of its own, which goes with the test.
    mkdir "$work/tmp"
    # lintian says when it runs as root; that is no finding.
    report="$(TMPDIR="$work/tmp" lintian --pedantic --display-info --display-experimental "$changes" 2>&1 |
        grep -v '^running with root privileges' || true)"
    echo "lintian --pedantic -I -E $(basename "$changes"):"
    echo "${report:-(nothing)}"
    findings="$(grep -E '^[EW]: ' <<<"$report" || true)"
    [ -z "$findings" ] || fail "lintian finds errors or warnings:"$'\n'"$findings"
    hardening="$(grep -E ' hardening-' <<<"$report" || true)"
    [ -z "$hardening" ] || fail "lintian finds hardening missing:"$'\n'"$hardening"

    # The history and the metainfo name the version packaged.
    changelog_version="$(gzip -dc "$doc/changelog.Debian.gz" | dpkg-parsechangelog -l - -S Version)"
    [ "${changelog_version%-*}" = "$version" ] ||
        fail "the changelog's newest entry is $changelog_version, not $version-*"
    release="$(grep -m 1 -o '<release version="[^"]*"' "$root/usr/share/metainfo/$id.metainfo.xml" |
        cut -d'"' -f2)"
    [ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', not $version"
    head -n 1 "$doc/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in Debian's machine-readable format"

    # The flags of the package's build, as the program shows them.
    # Read whole before grep looks: grep -q stops early, and pipefail would count that.
    dynamic="$(readelf -d "$program")"
    segments="$(readelf -lW "$program")"
    symbols="$(readelf --dyn-syms -W "$program")"
    header="$(readelf -h "$program")"
    grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" ||
        fail "the program is not linked with bind-now"
    grep -q GNU_RELRO <<<"$segments" || fail "the program has no read-only relocations"
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
    grep -q 'Type:.*DYN' <<<"$header" || fail "the program is not position-independent"
    [ -z "$(readelf -S "$program" | grep -F .debug_info || true)" ] ||
        fail "the program is not stripped"
    ((failures > 0)) || echo "hardening: bind-now, relro, stack protector, PIE; stripped"
    ;;
install)
    need apt-get dpkg-query xvfb-run xwininfo
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        sudo -n true 2>/dev/null || skip "installing a package needs root or sudo without a password"
        as_root=(sudo -n)
    fi
    status() { dpkg-query -W -f='${db:Status-Status}' leafcraft 2>/dev/null || true; }
    installed() { [ "$(status)" = installed ]; }
    # Installed, or its configuration left after a remove.
    known() { [ -n "$(status)" ] && [ "$(status)" != not-installed ]; }
    # A package the user installed stays theirs.
    ! known || { echo "FAIL: leafcraft is installed already: this test would remove it" >&2; exit 1; }
    trap '"${as_root[@]}" dpkg --purge leafcraft >/dev/null 2>&1 || true; rm -rf "$work"' EXIT

    # From the file, its dependencies from this machine's archive; nothing recommended.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends \
        "$(readlink -f "$deb")" || fail "apt-get cannot install the package"
    installed || fail "the package is not installed"
    files="$(dpkg-query -L leafcraft)"
    grep -qx /usr/bin/leafcraft <<<"$files" || fail "the installed package lists no /usr/bin/leafcraft"

    answer="$(/usr/bin/leafcraft --version)" || fail "the installed program does not answer --version"
    [ "$(head -n 1 <<<"$answer")" = "Leafcraft $version" ] ||
        fail "the installed program says '$(head -n 1 <<<"$answer")', not Leafcraft $version"
    # Started by its name from a clean environment, as the desktop's menu starts it.
    # shellcheck disable=SC2016 # expanded by the inner shell
    window="$(env -i PATH=/usr/bin:/bin HOME="$work" timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        leafcraft &
        program=$!
        for _ in $(seq 100); do
            window="$(xwininfo -root -tree | grep -F "\"Deckwright 1.1\"" || true)"
            [ -n "$window" ] && break
            sleep 0.2
        done
        echo "$window"
        kill "$program"
        wait "$program" 2>/dev/null || true' 2>/dev/null)" || true
    [ -n "$window" ] || fail "the installed program opened no window"
    echo "window: $window"

    "${as_root[@]}" dpkg --remove leafcraft || fail "dpkg cannot remove the package"
    [ ! -e /usr/bin/leafcraft ] || fail "/usr/bin/leafcraft is left after remove"
    "${as_root[@]}" dpkg --purge leafcraft || fail "dpkg cannot purge the package"
    ! known || fail "dpkg still knows leafcraft after purge: $(dpkg -l leafcraft | tail -n 1)"
    # Every file the package brought is gone; its folders may stay where others share them.
    left=()
    while IFS= read -r path; do
        [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path")
    done <<<"$files"
    ((${#left[@]} == 0)) || fail "left after purge: ${left[*]}"
    ;;
*)
    echo "usage: $0 depends|lintian|install APP_ID VERSION QTPATHS" >&2
    exit 2
    ;;
esac

end_checks

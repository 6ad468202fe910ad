#!/usr/bin/env bash
# Makes the Debian package of the build with CPack, in a fresh folder, and
# checks it.
#   depends: every shared library the program links is covered by a package in
#            Depends (found by dpkg-shlibdeps, not written by hand), so is Qt's
#            Russian translation, and the package holds the program, its
#            desktop files, its manual page, copyright and changelog;
#   lintian: lintian (--pedantic, infos included) finds no error and no
#            warning; the changelog and the metainfo name this version; and
#            when the build has Debian's build flags, the program shows every
#            hardening feature and lintian finds none missing.
# Usage: debian_package_test.sh depends|lintian BUILD_DIR APP_ID VERSION HARDENED QTPATHS
set -euo pipefail
mode="$1" build="$2" id="$3" version="$4" hardened="$5" qtpaths="$6"

need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run bash scripts/setup.sh test" >&2; exit 1; }
    done
}
need "${CPACK:-cpack}" dpkg-deb dpkg-shlibdeps file readelf
[ "$mode" = lintian ] && need lintian dpkg-parsechangelog

failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
"${CPACK:-cpack}" --config "$build/CPackConfig.cmake" -G DEB -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; exit 1; }
deb="$out/leafcraft_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || { echo "FAIL: no $(basename "$deb") in: $(ls "$out")" >&2; exit 1; }
# The package's files, as they would be installed.
root="$out/root"
dpkg-deb --extract "$deb" "$root"

case "$mode" in
depends)
    dpkg-deb --info "$deb"
    [ "$(dpkg-deb --field "$deb" Package)" = leafcraft ] || fail "the package is not named leafcraft"
    [ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

    # The package of every library the program needs must be in Depends.
    depends="$(dpkg-deb --field "$deb" Depends)"
    [ -n "$depends" ] || fail "the package has no Depends"
    # The package names alone, one a line.
    depended="$(sed 's/([^)]*)//g; s/ //g' <<<"$depends" | tr ',|' '\n')"
    # The package that owns a file, by the path given or the one it resolves to.
    owner_of() {
        local owner
        for candidate in "$1" "$(readlink -f "$1")"; do
            owner="$(dpkg -S "$candidate" 2>/dev/null | head -n 1 | cut -d: -f1)"
            [ -n "$owner" ] && { echo "$owner"; return 0; }
        done
        return 0 # none: the caller says so
    }
    # What the program needs, `name` at `path`, comes from a package the package depends on.
    expect_depended() {
        local owner
        owner="$(owner_of "$2")"
        if [ -z "$owner" ]; then
            fail "no package owns $1 ($2)"
        elif ! grep -qxF "$owner" <<<"$depended"; then
            fail "$1 comes from $owner, which Depends lacks"
        else
            echo "$1: $owner"
        fi
    }
    program="$build/src/ui/leafcraft"
    for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
        # ldd names the dynamic loader by its path alone, every other library as "name => path".
        path="$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')"
        expect_depended "$library" "$path"
    done
    # Qt's own Russian texts must be there wherever the program is installed: where Qt looks.
    russian="$("$qtpaths" --query QT_INSTALL_TRANSLATIONS)/qtbase_ru.qm"
    expect_depended qtbase_ru.qm "$russian"

    contents="$(dpkg-deb --contents "$deb" | awk '{ print $6 }')"
    for file in ./usr/bin/leafcraft \
        "./usr/share/applications/$id.desktop" \
        "./usr/share/metainfo/$id.metainfo.xml" \
        "./usr/share/icons/hicolor/48x48/apps/$id.png" \
        "./usr/share/icons/hicolor/scalable/apps/$id.svg" \
        ./usr/share/man/man1/leafcraft.1.gz \
        ./usr/share/doc/leafcraft/copyright \
        ./usr/share/doc/leafcraft/changelog.gz; do
        grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
    done
    ;;
lintian)
    # lintian says when it runs as root; that is no finding.
    report="$(lintian --pedantic --display-info --display-experimental "$deb" 2>&1 | grep -v '^running with root privileges' || true)"
    echo "lintian --pedantic -I -E:"
    echo "${report:-(nothing)}"
    findings="$(grep -E '^[EW]: ' <<<"$report" || true)"
    [ -z "$findings" ] || fail "lintian finds errors or warnings:"$'\n'"$findings"

    # The history and the metainfo name the version packaged.
    changelog_version="$(gzip -dc "$root/usr/share/doc/leafcraft/changelog.gz" |
        dpkg-parsechangelog -l - -S Version)"
    [ "$changelog_version" = "$version" ] ||
        fail "the changelog's newest entry is $changelog_version, not $version"
    release="$(grep -m 1 -o '<release version="[^"]*"' "$root/usr/share/metainfo/$id.metainfo.xml" |
        cut -d'"' -f2)"
    [ "$release" = "$version" ] || fail "the metainfo's newest release is '$release', not $version"
    head -n 1 "$root/usr/share/doc/leafcraft/copyright" |
        grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
        fail "the copyright file is not in Debian's machine-readable format"

    program="$root/usr/bin/leafcraft"
    if [ "$hardened" = ON ]; then
        hardening="$(grep -E ' hardening-' <<<"$report" || true)"
        [ -z "$hardening" ] || fail "lintian finds hardening missing:"$'\n'"$hardening"
        # Read whole before grep looks: grep -q stops early, and pipefail would count that.
        dynamic="$(readelf -d "$program")"
        segments="$(readelf -lW "$program")"
        symbols="$(readelf --dyn-syms -W "$program")"
        grep -Eq '\(FLAGS\).*BIND_NOW|\(FLAGS_1\).*NOW' <<<"$dynamic" ||
            fail "the program is not linked with bind-now"
        grep -q GNU_RELRO <<<"$segments" || fail "the program has no read-only relocations"
        grep -q ' __stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
        ((failures > 0)) || echo "hardening: bind-now, relro, stack protector; lintian finds none missing"
    else
        echo "This build has no Debian build flags (LEAFCRAFT_DEBIAN_BUILDFLAGS=OFF): hardening not checked."
    fi
    ;;
*)
    echo "usage: $0 depends|lintian BUILD_DIR APP_ID VERSION HARDENED QTPATHS" >&2
    exit 2
    ;;
esac

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"

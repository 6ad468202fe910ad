#!/usr/bin/env bash
# Makes the Debian package of the build with CPack, in a fresh folder, and
# checks it: every shared library the program links is covered by a package
# in Depends (found by dpkg-shlibdeps, not written by hand), and the package
# holds the program and its desktop files under the application id.
# Usage: debian_package_test.sh BUILD_DIR APP_ID VERSION
set -euo pipefail
build="$1" id="$2" version="$3"

for tool in "${CPACK:-cpack}" dpkg-deb dpkg-shlibdeps file readelf; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing: run bash scripts/setup.sh test" >&2; exit 1; }
done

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
program="$build/src/ui/leafcraft"
for library in $(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p'); do
    # ldd names the dynamic loader by its path alone, every other library as "name => path".
    path="$(ldd "$program" | awk -v lib="$library" '$1 == lib { print $3 } $1 ~ ("/" lib "$") { print $1 }')"
    owner="$(owner_of "$path")"
    if [ -z "$owner" ]; then
        fail "no package owns $library ($path)"
    elif ! grep -qxF "$owner" <<<"$depended"; then
        fail "$library comes from $owner, which Depends lacks"
    else
        echo "$library: $owner"
    fi
done

contents="$(dpkg-deb --contents "$deb" | awk '{ print $6 }')"
for file in ./usr/bin/leafcraft \
    "./usr/share/applications/$id.desktop" \
    "./usr/share/metainfo/$id.metainfo.xml" \
    "./usr/share/icons/hicolor/48x48/apps/$id.png" \
    "./usr/share/icons/hicolor/scalable/apps/$id.svg"; do
    grep -qx "$file" <<<"$contents" || fail "the package lacks $file"
done

if ((failures > 0)); then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "all checks passed"

#!/usr/bin/env bash
# Builds the Debian package from packaging/debian as the distribution builds
# it: `dpkg-buildpackage -us -uc -b` in a private copy of the source tree, as
# an unprivileged user with a private home (nobody when run as root, which then
# also takes the network away), with only what packaging/debian/control names.
# The .deb files, the .buildinfo and the .changes land in OUT (build/package by
# default), whose old packages go first. DEB_BUILD_OPTIONS is passed on:
# nocheck leaves out the unit and window tests that dh_auto_test runs.
# Usage: bash scripts/package.sh [OUT]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:-$root/build/package}"

bash "$root/scripts/setup.sh" package

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
version="$(dpkg-parsechangelog -l "$root/packaging/debian/changelog" -S Version)"
source="$work/leafcraft-${version%-*}"
mkdir "$source" "$work/home" "$work/tmp"
# The working tree as it is, without builds, the repository or a debian/ of its own.
tar -C "$root" --exclude=./build --exclude=./.git --exclude=./debian -cf - . | tar -C "$source" -xf -
cp -R "$source/packaging/debian" "$source/debian"

# The compiler cache of scripts/compiler-cache.sh, when the caller uses one; as
# the build runs as another user when run as root, that user's own cache then.
cache=()
if [ -n "${CCACHE_DIR:-}" ]; then
    cache_dir="$CCACHE_DIR"
    if [ "$(id -u)" -eq 0 ]; then
        cache_dir=/var/cache/leafcraft/ccache-nobody
        install -d -m 755 /var/cache/leafcraft
        install -d -m 700 -o nobody -g nogroup "$cache_dir"
    fi
    cache=(CCACHE_DIR="$cache_dir" CCACHE_BASEDIR="$source" CCACHE_NOHASHDIR=1
        CMAKE_C_COMPILER_LAUNCHER=ccache CMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

builder=()
if [ "$(id -u)" -eq 0 ]; then
    chown -R nobody:nogroup "$work"
    builder=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    # No network, where this machine lets a process have a network of its own.
    if unshare --net true 2>/dev/null; then
        builder=(unshare --net "${builder[@]}")
    fi
fi
(
    cd "$source"
    "${builder[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" TMPDIR="$work/tmp" \
        LANG=C.UTF-8 DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:-}" "${cache[@]}" \
        dpkg-buildpackage -us -uc -b
)

mkdir -p "$out"
rm -f "$out"/leafcraft[_-]*
cp "$work"/leafcraft[_-]*.{deb,buildinfo,changes} "$out"/
echo "Built in $out:"
ls -l "$out"

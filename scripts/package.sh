#!/usr/bin/env bash
# Builds the Debian package from packaging/debian as Debian's build servers
# build it: `dpkg-buildpackage -us -uc -b` in a clean Debian 12 chroot
# (scripts/chroot.sh) that holds build-essential and the build dependencies
# packaging/debian/control declares, nothing else, as an unprivileged user
# without network, from a private copy of the source tree. The base chroot is
# made once by debootstrap and kept outside the clone, in
# ~/.cache/leafcraft/chroot (or LEAFCRAFT_CACHE), until apt's Debian mirror
# here, debootstrap or scripts/chroot.sh change; each build unpacks a fresh
# copy of it. Runs as root or as a user who may use sudo.
#
# With --here it builds on this machine instead, for where no chroot can be
# made (inside a build server's chroot or a container): it installs what
# packaging/debian/control declares, then builds as this user (as nobody,
# without network where the machine allows, when run as root).
#
# The .deb files, the .buildinfo and the .changes land in OUT (build/package by
# default), whose old packages go first. DEB_BUILD_OPTIONS is passed on:
# nocheck leaves out the unit and window tests that dh_auto_test runs, and what
# only they need.
# Usage: bash scripts/package.sh [--here] [OUT]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
here=0
if [ "${1:-}" = --here ]; then
    here=1
    shift
fi
out="${1:-$root/build/package}"
options="${DEB_BUILD_OPTIONS:-}"

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
version="$(sed -n '1s/^[^(]*(\([^)]*\)).*/\1/p' "$root/packaging/debian/changelog")"
source="$work/leafcraft-${version%-*}"
mkdir "$source" "$work/out"
# The working tree as it is, without builds, the repository or a debian/ of its own.
tar -C "$root" --exclude=./build --exclude=./.git --exclude=./debian -cf - . | tar -C "$source" -xf -
cp -R "$source/packaging/debian" "$source/debian"

if ((here == 0)); then
    bash "$root/scripts/setup.sh" package
    cache="${LEAFCRAFT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/leafcraft}/chroot"
    mkdir -p "$cache/debs"
    owner="$(id -u):$(id -g)"
    chroot_script="$root/scripts/chroot.sh"
    # The base is made again when what it is made from or how changes.
    mirror="$(bash "$chroot_script" mirror)"
    key="$({
        echo "$mirror $(dpkg --print-architecture)"
        dpkg-query -W -f='${Version}\n' debootstrap
        cat "$chroot_script"
    } | sha256sum | cut -c1-12)"
    base="$cache/bookworm-buildd-$key.tar"
    (
        # One run makes it; another that comes meanwhile waits for it.
        flock 9
        if [ ! -f "$base" ]; then
            "${as_root[@]}" bash "$chroot_script" base "$cache/debs" "$owner" >"$base.new" ||
                { rm -f "$base.new"; exit 1; }
            mv "$base.new" "$base"
            find "$cache" -maxdepth 1 -name 'bookworm-buildd-*.tar' ! -name "${base##*/}" -delete
        fi
    ) 9>"$cache/lock"
    # The compiler cache of the chroot's builds, unless LEAFCRAFT_CCACHE=0.
    ccache=""
    [ "${LEAFCRAFT_CCACHE:-1}" = 0 ] || ccache="$cache/ccache"
    "${as_root[@]}" bash "$chroot_script" build "$base" "$cache/debs" "$source" "$work/out" \
        "$owner" "$options" "$ccache"
else
    # What packaging/debian/control declares, what only the tests need included unless nocheck.
    profile=""
    if [[ " $options " == *" nocheck "* ]]; then
        profile=nocheck
    fi
    if ! command -v dpkg-checkbuilddeps >/dev/null ||
        ! dpkg-checkbuilddeps ${profile:+-P"$profile"} "$source/debian/control" 2>/dev/null; then
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 \
            build-dep -y -qq --no-install-recommends ${profile:+-P "$profile"} "$source"
    fi
    mkdir "$work/home" "$work/tmp"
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
        "${builder[@]}" env -i PATH=/usr/local/bin:/usr/bin:/bin HOME="$work/home" \
            TMPDIR="$work/tmp" LANG=C.UTF-8 DEB_BUILD_OPTIONS="$options" \
            DEB_BUILD_PROFILES="$profile" dpkg-buildpackage -us -uc -b
    )
    cp "$work"/leafcraft[_-]*.{deb,buildinfo,changes} "$work/out/"
fi

mkdir -p "$out"
rm -f "$out"/leafcraft[_-]*
cp "$work/out"/leafcraft[_-]*.{deb,buildinfo,changes} "$out"/
echo "Built in $out:"
ls -l "$out"

#!/usr/bin/env bash
# A clean Debian 12 chroot of the kind Debian's build servers build in: made
# by debootstrap --variant=buildd (the essential packages, build-essential and
# apt) from the Debian archive that apt on this machine uses, and given only
# what the package's debian/control declares. scripts/package.sh runs it, as
# root (through sudo when needed); nothing here asks a question.
#   chroot.sh mirror
#       prints the Debian mirror that apt here takes bookworm from.
#   chroot.sh base DEBS OWNER > TARBALL
#       makes the base chroot and writes it to standard output as a tar.
#   chroot.sh build TARBALL DEBS SOURCE OUT OWNER [DEB_BUILD_OPTIONS [CCACHE]]
#       unpacks a fresh copy of the base, installs the build dependencies that
#       SOURCE/debian/control declares (those of the nocheck profile as well,
#       unless DEB_BUILD_OPTIONS holds nocheck), builds SOURCE with
#       `dpkg-buildpackage -us -uc -b` as OWNER (nobody for root), without
#       network, and copies the .deb files, the .buildinfo and the .changes
#       into OUT. With CCACHE, a folder, the compiler's output is cached there.
# Packages come from this machine's /var/cache/apt/archives and from DEBS
# where they are there; the rest is downloaded, into DEBS. What lands in DEBS
# and OUT is given to OWNER (uid:gid). Every mount is made in a mount
# namespace of its own, so that none outlives the run or is seen outside it.
set -euo pipefail
shopt -s nullglob
suite=bookworm

# The entries of apt's configuration here for bookworm, its updates and its
# security updates, main only, as deb822 stanzas and one-line entries;
# "mirror" prints the first address bookworm itself comes from instead.
debian_sources() {
    local want="${1:-sources}" list
    # shellcheck disable=SC2016 # awk's own dollars
    awk -v want="$want" -v suite="$suite" '
        BEGIN { RS = ""; FS = "\n" }
        function wanted(s) { return s == suite || s == suite "-updates" || s == suite "-security" }
        function has(words, word,   n, i, w) {
            n = split(words, w, /[ \t]+/)
            for (i = 1; i <= n; i++) if (w[i] == word) return 1
            return 0
        }
        {
            types = ""; suites = ""; components = ""; enabled = "yes"; uris = ""; rest = ""; kept = 0
            for (i = 1; i <= NF; i++) {
                line = $i
                if (line ~ /^#/ || line == "") continue
                if (line ~ /^[ \t]/) { if (kept) rest = rest "\n" line; continue }
                name = tolower(substr(line, 1, index(line, ":") - 1))
                value = substr(line, index(line, ":") + 1)
                gsub(/^[ \t]+|[ \t]+$/, "", value)
                kept = 0
                if (name == "types") types = value
                else if (name == "suites") suites = value
                else if (name == "components") components = value
                else if (name == "enabled") enabled = tolower(value)
                else {
                    if (name == "uris") uris = value
                    rest = rest (rest == "" ? "" : "\n") line
                    kept = 1
                }
            }
            if (!has(types, "deb") || !has(components, "main") || enabled == "no") next
            n = split(suites, s, /[ \t]+/)
            chosen = ""
            for (i = 1; i <= n; i++) if (wanted(s[i])) chosen = chosen (chosen == "" ? "" : " ") s[i]
            if (chosen == "") next
            if (want == "mirror") {
                if (has(chosen, suite)) { split(uris, u, /[ \t]+/); print u[1]; exit }
                next
            }
            print "Types: deb\n" rest "\nSuites: " chosen "\nComponents: main\n"
        }' /dev/null /etc/apt/sources.list.d/*.sources
    for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$list" ] || continue
        # deb [options] URI SUITE COMPONENT...
        awk -v want="$want" -v suite="$suite" '
            $1 != "deb" { next }
            {
                i = 2; options = ""
                if ($2 ~ /^\[/) {
                    while (i <= NF && $i !~ /\]$/) options = options " " $(i++)
                    options = options " " $(i++)
                }
                uri = $i; s = $(i + 1); main = 0
                for (j = i + 2; j <= NF; j++) if ($j == "main") main = 1
                if (!main || (s != suite && s != suite "-updates" && s != suite "-security")) next
                if (want == "mirror") { if (s == suite) { print uri; exit } ; next }
                print "deb" options " " uri " " s " main"
            }' "$list"
    done
}

mirror() {
    local address
    address="$(debian_sources mirror | head -n 1)"
    if [ -z "$address" ]; then
        echo "chroot.sh: apt here has no source for $suite's main component to make the chroot from" >&2
        exit 1
    fi
    echo "$address"
}

# Gives the chroot at $1 apt's configuration of this machine for Debian (its
# sources, their keys, the package lists apt here has) and its name servers.
configure_apt() {
    local target="$1" key
    rm -f "$target/etc/apt/sources.list" "$target"/etc/apt/sources.list.d/*
    debian_sources | grep -v '^deb ' >"$target/etc/apt/sources.list.d/debian.sources" || true
    debian_sources | grep '^deb ' >"$target/etc/apt/sources.list.d/debian.list" || true
    for key in $({ grep -ohE '(Signed-By:|signed-by=)[[:space:]]*/[^] ,]+' \
        "$target"/etc/apt/sources.list.d/* || true; } | sed 's/^[^/]*//'); do
        [ -e "$target$key" ] || install -D -m 644 "$key" "$target$key"
    done
    # The lists apt here read, so that the chroot takes the same versions as this machine,
    # whose downloaded packages it then finds.
    find "$target/var/lib/apt/lists" -maxdepth 1 -type f -delete
    find /var/lib/apt/lists -maxdepth 1 -type f ! -name lock -exec cp -t "$target/var/lib/apt/lists" {} +
    cp -L /etc/resolv.conf "$target/etc/resolv.conf"
}

# Runs "$@" in the chroot $1, as root, with /proc and the packages of this
# machine's cache and of DEBS ($2) at hand for apt; packages apt downloads
# there are moved into DEBS afterwards.
with_packages() {
    local target="$1" debs="$2"
    shift 2
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --propagation private bash -euo pipefail -c '
        target="$1" debs="$2"
        shift 2
        mount -t proc proc "$target/proc"
        mkdir -p "$target/var/cache/apt/host" "$target/var/cache/apt/own"
        mount --bind -o ro /var/cache/apt/archives "$target/var/cache/apt/host"
        mount --bind -o ro "$debs" "$target/var/cache/apt/own"
        # apt looks for packages in one folder: links to both caches, which resolve in the chroot.
        chroot "$target" sh -c "cd /var/cache/apt/archives &&
            find ../host ../own -maxdepth 1 -name \"*.deb\" -exec ln -sf -t . {} +"
        status=0
        chroot "$target" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive \
            LANG=C.UTF-8 "$@" || status=$?
        find "$target/var/cache/apt/archives" -maxdepth 1 -name "*.deb" -type l -delete
        find "$target/var/cache/apt/archives" -maxdepth 1 -name "*.deb" -type f \
            -exec mv -t "$debs" {} +
        exit $status' _ "$target" "$debs" "$@"
}

# A folder of its own for a chroot, removed with all it holds at the end.
new_work() {
    # Mounts and a network of its own are what a container most often denies.
    if ! unshare --mount --net true 2>/dev/null; then
        echo "chroot.sh: no process may have mounts and a network of its own here (a" \
            "container?): bash scripts/package.sh --here builds without a chroot" >&2
        exit 1
    fi
    work="$(mktemp -d /var/tmp/leafcraft-chroot.XXXXXX)"
    # Nothing is mounted in it out here: every mount lives in its namespace.
    trap 'rm -rf --one-file-system "$work"' EXIT
}

give() { # OWNER FILE...
    local owner="$1"
    shift
    (($# == 0)) || chown "$owner" "$@"
}

base() {
    local debs="$1" owner="$2" address
    address="$(mirror)"
    new_work
    local target="$work/root"
    # debootstrap keeps its packages in one folder too: links to both caches.
    mkdir "$work/debs"
    find /var/cache/apt/archives "$debs" -maxdepth 1 -name '*.deb' -exec ln -sf -t "$work/debs" {} +
    echo "chroot.sh: debootstrap --variant=buildd $suite from $address" >&2
    debootstrap --variant=buildd --cache-dir="$work/debs" "$suite" "$target" "$address" >&2
    find "$work/debs" -maxdepth 1 -name '*.deb' -type f -exec mv -t "$debs" {} +
    give "$owner" "$debs"/*.deb

    # Package scripts start no services, and dpkg does not wait for the disk: the chroot
    # is thrown away after each build.
    printf '#!/bin/sh\nexit 101\n' >"$target/usr/sbin/policy-rc.d"
    chmod 755 "$target/usr/sbin/policy-rc.d"
    echo force-unsafe-io >"$target/etc/dpkg/dpkg.cfg.d/leafcraft-unsafe-io"
    configure_apt "$target"
    with_packages "$target" "$debs" apt-get -y -q --no-install-recommends dist-upgrade >&2
    give "$owner" "$debs"/*.deb
    # Each build brings this machine's lists and name servers afresh.
    find "$target/var/lib/apt/lists" -maxdepth 1 -type f -delete
    rm -f "$target/etc/resolv.conf"
    tar -C "$target" -cf - .
}

build() {
    local tarball="$1" debs="$2" source="$3" out="$4" owner="$5" options="${6:-}" ccache="${7:-}"
    local name profile="" builder="$owner"
    name="$(basename "$source")"
    # The owner builds, or nobody where the owner is root.
    [ "${owner%%:*}" != 0 ] || builder=65534:65534
    new_work
    local target="$work/root"
    mkdir "$target"
    tar -C "$target" -xf "$tarball"
    configure_apt "$target"
    mkdir "$target/build"
    cp -R "$source" "$target/build/$name"
    chown -R "$builder" "$target/build"
    # Without the tests, without what only they need.
    if [[ " $options " == *" nocheck "* ]]; then
        profile=nocheck
    fi
    with_packages "$target" "$debs" apt-get -y -q --no-install-recommends dist-upgrade
    with_packages "$target" "$debs" apt-get -y -q --no-install-recommends \
        ${profile:+-P "$profile"} build-dep "/build/$name"
    if [ -n "$ccache" ]; then
        # After the build dependencies, so that it cannot stand in for one of them.
        with_packages "$target" "$debs" apt-get -y -q --no-install-recommends install ccache
        mkdir -p "$ccache" "$target/build/ccache"
        chown "$builder" "$ccache"
    fi
    give "$owner" "$debs"/*.deb

    # As an unprivileged user, without network, with nothing of the caller's environment.
    # shellcheck disable=SC2016 # expanded by the inner shell
    unshare --mount --net --propagation private bash -euo pipefail -c '
        target="$1" name="$2" builder="$3" options="$4" profile="$5" ccache="$6"
        mount -t proc proc "$target/proc"
        cache=()
        if [ -n "$ccache" ]; then
            # The tree is at the same path in every build and the compiler gets the same
            # command in the same folder, so that what the cache gives is what the compiler
            # would have made: the package is the same as one built without it.
            mount --bind "$ccache" "$target/build/ccache"
            cache=(CCACHE_DIR=/build/ccache CMAKE_C_COMPILER_LAUNCHER=ccache
                CMAKE_CXX_COMPILER_LAUNCHER=ccache)
        fi
        chroot "$target" setpriv --reuid="${builder%%:*}" --regid="${builder##*:}" --clear-groups \
            env -i PATH=/usr/bin:/bin HOME=/nonexistent LANG=C.UTF-8 \
            DEB_BUILD_OPTIONS="$options" DEB_BUILD_PROFILES="$profile" "${cache[@]}" \
            sh -c "cd /build/$name && dpkg-buildpackage -us -uc -b"' \
        _ "$target" "$name" "$builder" "$options" "$profile" "$ccache"

    mkdir -p "$out"
    local file
    for file in "$target/build"/*.deb "$target/build"/*.buildinfo "$target/build"/*.changes; do
        cp "$file" "$out/"
        give "$owner" "$out/$(basename "$file")"
    done
}

command="${1:-}"
shift || true
case "$command" in
mirror) mirror ;;
base) base "$@" ;;
build) build "$@" ;;
*)
    echo "usage: chroot.sh mirror | base DEBS OWNER | build TARBALL DEBS SOURCE OUT OWNER [OPTIONS [CCACHE]]" >&2
    exit 2
    ;;
esac

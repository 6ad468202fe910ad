#!/usr/bin/env bash
# Installs what Leafcraft needs on Debian 12, asking apt only for the packages
# that are missing. Runs as root or through sudo. Name what for, one or more of:
#   run       building and running the program;
#   headless  a virtual display, and the tools to look at the window on it;
#   package   building the Debian package in a clean chroot (scripts/package.sh),
#             which gets its build dependencies from packaging/debian/control;
#   test      building and running every test and benchmark (the default).
#   windows   building the Windows program and testing it under Wine.
# Usage: bash scripts/setup.sh [run] [headless] [package] [test] [windows]
set -euo pipefail

# Qt's own Russian translation: the dialogs and context menus speak Russian.
run=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n fonts-dejavu-core)
headless=(xvfb xauth x11-apps netpbm)
package=(debootstrap)
# The tests build with GoogleTest and libxml2 (which reads the decks they
# write), give the pages that the save tests replace ACLs and attributes
# (setfacl, setfattr), check the installed tree and the Debian package with the
# desktop's own tools, dpkg-dev's and lintian (which reads the manual page with man), the
# program's window (moved as a user would, with wmctrl) and the headless run
# under Xvfb, the program as a Wayland client under weston, drops on the program
# from a drag source of the tests' own (the mouse moved with xdotool, the field
# read back through the clipboard with xclip), fuzz the page code
# with clang's libFuzzer, and read the pages through a WAP gateway (Kannel, its
# test phone and compiler in kannel-extras, libwbxml's decoder).
test=("${run[@]}" "${package[@]}" libgtest-dev libxml2-dev acl attr dpkg-dev ccache
    clang libclang-rt-14-dev libbenchmark-dev
    desktop-file-utils appstream file lintian man-db procps
    "${headless[@]}" x11-utils openbox wmctrl weston qt6-wayland xdotool xclip
    kannel kannel-extras libwbxml2-utils python3 util-linux)

# The cross compiler, Debian's host Qt for moc, rcc and uic, Qt's sources (with
# dpkg-source to unpack them) and GoogleTest's, the installer's maker, and Wine
# with a virtual display to run the tests and the installer on, where a window
# manager, the keyboard (xdotool) and the clipboard (xclip) drive the installed
# program.
windows=(ccache cmake ninja-build dpkg-dev xz-utils g++-mingw-w64-x86-64-posix
    qt6-base-dev qt6-base-dev-tools qt6-translations-l10n googletest nsis wine wine64
    "${headless[@]}" x11-utils openbox xdotool xclip)

if (($# == 0)); then
    set -- test
fi
packages=()
for purpose in "$@"; do
    case "$purpose" in
    run) packages+=("${run[@]}") ;;
    headless) packages+=("${headless[@]}") ;;
    package) packages+=("${package[@]}") ;;
    test) packages+=("${test[@]}") ;;
    windows) packages+=("${windows[@]}") ;;
    *)
        echo "setup.sh: unknown purpose '$purpose'" >&2
        exit 2
        ;;
    esac
done

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

# Qt's sources for Windows come from Debian's source packages: beside each
# bookworm package source, the same source for source packages.
has_bookworm_sources() {
    grep -rqsE '^(deb-src .* bookworm |Types:.*deb-src)' /etc/apt/sources.list /etc/apt/sources.list.d/
}
if [[ " $* " == *" windows "* ]] && ! has_bookworm_sources; then
    # deb822 stanzas for bookworm's own suite, and one-line entries, each as a
    # source for source packages.
    stanzas="$(awk -v RS='' -v ORS='\n\n' \
        '/(^|\n)Types:[^\n]*deb/ && /(^|\n)Suites:[^\n]*bookworm( |\n|$)/' \
        /dev/null /etc/apt/sources.list.d/*.sources 2>/dev/null |
        sed 's/^Types:.*/Types: deb-src/')"
    lines="$(sed -n 's/^deb \(.* bookworm .*\)/deb-src \1/p' /etc/apt/sources.list 2>/dev/null || true)"
    if [ -z "$stanzas$lines" ]; then
        echo "setup.sh: found no bookworm package source to take Qt's sources from" >&2
        exit 1
    fi
    if [ -n "$stanzas" ]; then
        printf '%s\n' "$stanzas" | "${as_root[@]}" tee /etc/apt/sources.list.d/leafcraft-sources.sources >/dev/null
    fi
    if [ -n "$lines" ]; then
        printf '%s\n' "$lines" | "${as_root[@]}" tee /etc/apt/sources.list.d/leafcraft-sources.list >/dev/null
    fi
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
    # Through env, so that the setting also passes sudo.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=900 install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

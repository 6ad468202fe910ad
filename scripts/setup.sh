#!/usr/bin/env bash
# Installs what Leafcraft needs on Debian 12, asking apt only for the packages
# that are missing. Runs as root or through sudo. Name what for, one or more of:
#   run       building and running the program;
#   headless  a virtual display, and the tools to look at the window on it;
#   package   building the Debian package (scripts/package.sh) and its tests;
#   test      building and running every test and benchmark (the default).
# Usage: bash scripts/setup.sh [run] [headless] [package] [test]
set -euo pipefail

# Qt's own Russian translation: the dialogs and context menus speak Russian.
run=(cmake ninja-build g++ pkg-config qt6-base-dev qt6-translations-l10n fonts-dejavu-core)
headless=(xvfb xauth x11-apps netpbm)
# The Debian package's build dependencies (packaging/debian/control), those of
# its tests included, and debhelper's dpkg-buildpackage.
package=("${run[@]}" debhelper dpkg-dev libgtest-dev libgmock-dev libxml2-dev)
# The tests also check the installed tree and the Debian package with the
# desktop's own tools and lintian (which reads the manual page with man), the
# program's window and the headless run under Xvfb, and fuzz the page code
# with clang's libFuzzer.
test=("${package[@]}"
    clang libclang-rt-14-dev libbenchmark-dev
    desktop-file-utils appstream file lintian man-db procps
    "${headless[@]}" x11-utils openbox)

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
    *)
        echo "setup.sh: unknown purpose '$purpose'" >&2
        exit 2
        ;;
    esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    as_root=()
    if [ "$(id -u)" -ne 0 ]; then
        as_root=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    # Through env, so that the setting also passes sudo.
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq \
        --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds Leafcraft for 64-bit Windows on Debian 12: installs what is missing,
# builds Qt for Windows once into a cache outside the clone
# (scripts/windows-qt.sh, about half an hour the first time), then the program,
# its installer and a portable zip:
#   build/windows/Leafcraft-<version>-win64.exe  the installer (silent with /S)
#   build/windows/Leafcraft-<version>-win64.zip  the same files, to unpack and run
# With --tests it also builds the tests, the installer's among them, which
# scripts/test.sh runs under Wine.
# Runs as root or as a user who may use sudo.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
tests=OFF
if [ "${1:-}" = --tests ]; then
    tests=ON
fi

bash "$root/scripts/setup.sh" windows
qt="$(bash "$root/scripts/windows-qt.sh")"
# shellcheck source=compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

out="$root/build/windows"
build="$out/build" # the windows preset's
# CMakePresets.json's windows build, with the cached Qt; the tests only when asked for.
(cd "$root" && cmake --preset windows -DCMAKE_PREFIX_PATH="$qt" -DBUILD_TESTING="$tests" \
    -DLEAFCRAFT_WINE_INSTALLER_TEST="$tests" >/dev/null)
cmake --build "$build" -j "$(nproc)"
(cd "$build" && cpack -G "NSIS;ZIP" -B "$out" >/dev/null)
rm -rf "$out/_CPack_Packages"
ls "$out"/Leafcraft-*-win64.*

#!/usr/bin/env bash
# Builds Qt 6.4.2 (qtbase: Core, Gui, Widgets, Test and the Windows platform
# plugin) and GoogleTest for 64-bit Windows with MinGW-w64, from Debian's own
# sources, into a cache outside the clone, and prints the cache's path. A cache
# built with the same Qt source, options and compiler is reused; anything else
# builds a new one beside it. Called by scripts/windows.sh, which installs the
# packages this needs.
#   LEAFCRAFT_CACHE  the cache folder (default: ~/.cache/leafcraft)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${LEAFCRAFT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/leafcraft}"
toolchain="$root/cmake/mingw-w64-x86_64.cmake"
qt_source_version=6.4.2+dfsg-10
# Qt is built once for each cache: its objects would only fill the compiler cache.
unset CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER

# Shared libraries: a test program links in a second rather than tens of
# seconds, and the program loads its platform and style plugins as every Qt
# program on Windows does. What Leafcraft does not use is left out.
qt_options=(
    -DBUILD_SHARED_LIBS=ON
    -DCMAKE_BUILD_TYPE=Release
    -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF -DQT_BUILD_BENCHMARKS=OFF
    -DFEATURE_pkg_config=OFF
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_xml=OFF
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF
    # Without OpenGL, its run-time choice (dynamicgl) must go too, or the windows plugin does
    # not compile. Direct2D stays: Qt builds DirectWrite's font database, its default on
    # Windows, only beside it.
    -DFEATURE_opengl=OFF -DFEATURE_dynamicgl=OFF -DFEATURE_vulkan=OFF -DFEATURE_direct2d=ON
    -DFEATURE_zstd=OFF -DFEATURE_icu=OFF -DFEATURE_freetype=OFF
    # Debian's source leaves out wintab.h, which tablet events need.
    -DFEATURE_tabletevent=OFF
)

compiler_version="$(x86_64-w64-mingw32-g++-posix --version | head -n 1)"
key="$(printf '%s\n' "$qt_source_version" "${qt_options[@]}" "$compiler_version" \
    "$(cat "$toolchain")" | sha256sum | cut -c1-12)"
prefix="$cache/qt-6.4.2-mingw64-$key"

if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

# The build folder stays until the build is complete, so that a build that was
# stopped goes on where it stopped when this runs again.
work="$cache/build-$key"
mkdir -p "$work"
staging="$work/prefix"

echo "windows-qt: building Qt for Windows into $prefix (about half an hour on two cores)" >&2
if [ ! -f "$work/qtbase/.unpacked" ]; then
    rm -rf "$work/qtbase"
    (
        cd "$work"
        # The source as Debian ships it, with Debian's security fixes applied.
        apt-get source -qq --download-only "qt6-base=$qt_source_version" >&2
        dpkg-source -x --no-check "qt6-base_$qt_source_version.dsc" qtbase >&2
        touch qtbase/.unpacked
    )
fi
cmake -S "$work/qtbase" -B "$work/qt-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_INSTALL_PREFIX="$staging" \
    -DQT_HOST_PATH=/usr \
    -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
    "${qt_options[@]}" >"$work/qt-configure.log" 2>&1 ||
    { tail -n 50 "$work/qt-configure.log" >&2; exit 1; }
cmake --build "$work/qt-build" -j "$(nproc)" -- -k 0 >"$work/qt-build.log" 2>&1 ||
    { tail -n 50 "$work/qt-build.log" >&2; exit 1; }
cmake --install "$work/qt-build" >/dev/null

# GoogleTest from Debian's own sources, for the tests that run under Wine.
cmake -S /usr/src/googletest -B "$work/gtest-build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$staging" -DBUILD_SHARED_LIBS=OFF \
    -Dgtest_disable_pthreads=OFF >/dev/null
cmake --build "$work/gtest-build" -j "$(nproc)" >/dev/null
cmake --install "$work/gtest-build" >/dev/null

touch "$staging/.complete"
rm -rf "$prefix"
mv "$staging" "$prefix"
rm -rf "$work"
echo "$prefix"

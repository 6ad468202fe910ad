#!/usr/bin/env bash
# Installs what is missing, then tests Leafcraft in two builds, each stage
# timed:
#   1. Release: the program as it ships, with warnings as errors, and the
#      benchmarks (built, not run); the Debian package built and tested as
#      Debian's build servers build it, in a clean chroot with only what it
#      declares (scripts/package.sh); the desktop tests (the installed tree,
#      the package, the program under a real window manager, under weston and
#      under Xvfb, drops on it from a drag source, its pages through a WAP
#      gateway) run against them, and fail rather than skip when a tool is
#      missing.
#   2. Sanitizers: one Clang build under AddressSanitizer and
#      UndefinedBehaviorSanitizer, warnings as errors, that holds every other
#      test and the fuzz targets; the unit, window and monkey tests, every fuzz
#      target's seed corpus replayed, then a short run of the fast fuzz targets
#      (scripts/fuzz.sh runs them longer).
#   3. Windows: the program, its installer and its tests cross-built with
#      MinGW-w64 against Qt for Windows (built once into a cache by
#      scripts/windows.sh); the unit, window and monkey tests and the drops
#      from a Win32 drag source run under Wine on Xvfb, and the installer is
#      installed, used and uninstalled in a fresh Wine prefix.
# Any argument is passed to ctest in every stage (for instance -R lintian).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh" test windows
# shellcheck source=compiler-cache.sh
source "$root/scripts/compiler-cache.sh"

stage() {
    echo "== $1 =="
    stage_started=$SECONDS
}
stage_done() {
    echo "== $1: $((SECONDS - stage_started)) s =="
}

stage "Release build, Debian package, desktop tests"
(cd "$root" && cmake --preset release >/dev/null)
cmake --build "$root/build/release" -j "$jobs" \
    --target leafcraft_shipped page_bench ui_bench startup_bench gateway_series_writer \
        plain_centring drag_source
DEB_BUILD_OPTIONS="parallel=$jobs" bash "$root/scripts/package.sh" "$root/build/package"
changes=("$root"/build/package/leafcraft_*_"$(dpkg --print-architecture)".changes)
LEAFCRAFT_NEED_ALL_TOOLS=1 LEAFCRAFT_DEBIAN_CHANGES="${changes[0]}" \
    ctest --test-dir "$root/build/release" --output-on-failure -j "$jobs" -L desktop "$@"
stage_done "Release build, Debian package, desktop tests"

stage "Sanitizers: unit, window and monkey tests, fuzz corpora"
(
    export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
    export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
    bash "$root/scripts/fuzz.sh" configure
    cmake --build "$root/build/sanitize" -j "$jobs"
    ctest --test-dir "$root/build/sanitize" --output-on-failure -j "$jobs" \
        -L 'unit|window|monkey|fuzz' "$@"
    # A fixed seed, so that a run that fails here fails the same way when run again.
    LEAFCRAFT_FUZZ_TARGETS="${LEAFCRAFT_FUZZ_TARGETS:-compose_deck page_number}" \
        LEAFCRAFT_FUZZ_ARGS="${LEAFCRAFT_FUZZ_ARGS:--seed=1}" \
        bash "$root/scripts/fuzz.sh" "${LEAFCRAFT_FUZZ_SECONDS:-5}"
)
stage_done "Sanitizers: unit, window and monkey tests, fuzz corpora"

stage "Windows: cross build, tests under Wine"
bash "$root/scripts/windows.sh" --tests
(
    # One Wine prefix for the test programs, made afresh and removed after.
    wine_home="$(mktemp -d)"
    trap 'WINEPREFIX="$wine_home/prefix" wineserver --kill >/dev/null 2>&1 || true; rm -rf "$wine_home"' EXIT
    # No debugger: a death test's child must simply die, not wait in winedbg.
    export WINEPREFIX="$wine_home/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d"
    xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
        wineboot --init >/dev/null 2>&1 && wineserver --wait
        # Wine hands its windows to no window manager: with none on Xvfb, each window hidden
        # would wait two seconds for one to withdraw it. Wine then draws their frames itself,
        # as Windows does. The test programs run one at a time in this prefix and display,
        # beside the installer test, which has a prefix and display of its own.
        wine reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null &&
            wineserver --wait &&
            LEAFCRAFT_NEED_ALL_TOOLS=1 ctest --test-dir "$1" --output-on-failure -j "$2" \
                -L "unit|desktop|window|monkey" "${@:3}"
        status=$?
        wineserver --kill >/dev/null 2>&1 || true
        exit $status' _ "$root/build/windows/build" "$jobs" "$@"
)
stage_done "Windows: cross build, tests under Wine"

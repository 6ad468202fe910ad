#!/usr/bin/env bash
# Installs what is missing, builds Leafcraft with warnings as errors and runs
# every test, then builds and runs them all again under AddressSanitizer and
# UndefinedBehaviorSanitizer, and last fuzzes the page code for a few seconds per
# target. The benchmarks are built too, but not run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="$(nproc)"

bash "$root/scripts/setup.sh" test

run_tests() {
    local build="$1"
    shift
    cmake -S "$root" -B "$build" -G Ninja -DLEAFCRAFT_WERROR=ON "$@"
    cmake --build "$build" -j "$jobs"
    ctest --test-dir "$build" --output-on-failure -j "$jobs"
}

echo "== Tests =="
run_tests "$root/build/test" -DCMAKE_BUILD_TYPE=Debug -DLEAFCRAFT_BENCH=ON

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer =="
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
run_tests "$root/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DLEAFCRAFT_SANITIZE=ON

echo "== Fuzzing =="
# A fixed seed, so that a run that fails here fails the same way when run again.
LEAFCRAFT_FUZZ_ARGS="${LEAFCRAFT_FUZZ_ARGS:--seed=1}" \
    bash "$root/scripts/fuzz.sh" "${LEAFCRAFT_FUZZ_SECONDS:-10}"

#!/usr/bin/env bash
# Builds the fuzz targets with Clang's libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs each for SECONDS (default 10), one after
# the other, starting from its seed corpus in fuzz/corpus/. Prints one line per
# target with its executions and findings, and exits non-zero on any finding.
# A real run gives each target ten minutes or more: `bash scripts/fuzz.sh 600`
# takes about 40 minutes for the four targets.
#
# The build is build/sanitize, which scripts/test.sh also uses for the tests
# under the sanitizers; `fuzz.sh configure` only configures it.
#
#   LEAFCRAFT_FUZZ_TARGETS="compose_deck card_lines"  runs only these targets
#   LEAFCRAFT_FUZZ_ARGS="-runs=1000000"               passes more options to libFuzzer
#
# Inputs that broke a property or crashed are kept in build/sanitize/findings/<target>/;
# run the target with the file as its argument to see it again.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-10}"
build="$root/build/sanitize" # the sanitize preset's
targets=(${LEAFCRAFT_FUZZ_TARGETS:-compose_deck page_number spin_edit card_lines})
extra=(${LEAFCRAFT_FUZZ_ARGS:-})

# Configured as CMakePresets.json's sanitize build says.
(cd "$root" && cmake --preset sanitize >/dev/null)
if [ "$seconds" = configure ]; then
    exit 0
fi
cmake --build "$build" --target "${targets[@]/#/fuzz_}" -j "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$root/fuzz/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

# The longest input each target takes, in bytes.
declare -A max_len=([compose_deck]=1024 [page_number]=64 [spin_edit]=256
                    [card_lines]=512)

# Qt keeps caches that grow from input to input, so libFuzzer's leak check after
# each input would run a full heap scan for the widget targets every time; their
# leaks are left to the check at the end and to the sanitizer run of the tests.
declare -A leak_check=([spin_edit]=0 [card_lines]=0)

broken=0
report=()
for target in "${targets[@]}"; do
    corpus="$build/corpus/$target"
    findings="$build/findings/$target"
    log="$build/logs/$target.log"
    mkdir -p "$corpus" "$findings" "$(dirname "$log")"
    # New inputs go into the build's own corpus; the seeds in the repository stay as they are.
    status=0
    "$build/fuzz/fuzz_$target" "$corpus" "$root/fuzz/corpus/$target" \
        -max_total_time="$seconds" -max_len="${max_len[$target]:-4096}" -timeout=30 \
        -detect_leaks="${leak_check[$target]:-1}" \
        -print_final_stats=1 -artifact_prefix="$findings/" "${extra[@]}" >"$log" 2>&1 || status=$?
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
    found=0
    if ((status != 0)); then
        found=1
        broken=$((broken + 1))
        echo "== $target: finding (exit status $status); the end of $log:" >&2
        tail -n 40 "$log" >&2
    fi
    report+=("$(printf '%-14s %12s executions  %d findings' "$target" "${executions:-?}" "$found")")
done

echo "== Fuzzing, ${seconds} s per target =="
printf '%s\n' "${report[@]}"
echo "fuzz: $((${#targets[@]} - broken)) passed, $broken failed"
# One line a target, in the form test runners close on.
((broken == 0))

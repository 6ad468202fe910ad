# shellcheck shell=bash
# Sourced by the shell tests that make several checks and report each failed one
# before they end.

# `fail MESSAGE` reports a failed check; the test goes on and counts it.
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# `wait_for TENTHS COMMAND...` waits up to TENTHS tenths of a second for COMMAND
# to succeed, its output dropped; it fails when COMMAND never did.
wait_for() {
    local tenths="$1"
    shift
    for _ in $(seq "$tenths"); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

# Ends the test: failed when a check failed, passed otherwise.
end_checks() {
    if ((failures > 0)); then
        echo "$failures check(s) failed" >&2
        exit 1
    fi
    echo "all checks passed"
}

# shellcheck shell=bash
# Sourced by the tests that run outside tools. `need TOOL...` ends the test as
# skipped (exit code 77, the tests' SKIP_RETURN_CODE) when a tool is missing;
# with LEAFCRAFT_NEED_ALL_TOOLS=1, as scripts/test.sh sets it after installing
# them all, a missing tool fails the test instead.
need() {
    local missing=() tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || missing+=("$tool")
    done
    ((${#missing[@]} == 0)) && return 0
    skip "missing ${missing[*]}: bash scripts/setup.sh test installs it"
}

# Ends the test as skipped for REASON, or as failed under LEAFCRAFT_NEED_ALL_TOOLS=1.
skip() {
    if [ "${LEAFCRAFT_NEED_ALL_TOOLS:-0}" = 1 ]; then
        echo "FAIL: $1" >&2
        exit 1
    fi
    echo "SKIP: $1"
    exit 77
}

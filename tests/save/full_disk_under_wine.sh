#!/usr/bin/env bash
# Runs the Windows page tests' full-disk case under Wine with a limit on the size
# of the files the test program may write (64 KiB, SIGXFSZ ignored), which its
# writes meet as the end of the disk. The Wine server must not take the limit
# too, or it could no longer save the prefix's registry: one is started first,
# without the limit, and checked after.
# Usage: full_disk_under_wine.sh SAVE_TESTS.exe
set -euo pipefail
tests="$1"

# A server of this prefix, kept for two seconds after its last program: the test
# program joins it rather than starting one of its own. (One already running
# stays, and this one is not started.)
wineserver -p2 >/dev/null 2>&1 || true
status=0
(
    trap '' XFSZ
    ulimit -f 64
    export LEAFCRAFT_FILE_SIZE_LIMIT=65536
    exec wine "$tests" --gtest_filter='WindowsPageFile.OnAFullDisk*'
) || status=$?

# The prefix's server works in a folder named after the prefix's device and inode.
prefix="${WINEPREFIX:-$HOME/.wine}"
folder="$(printf "server-%x-%x" "$(stat -c %d "$prefix")" "$(stat -c %i "$prefix")")"
servers=0
for server in $(pgrep wineserver || true); do
    [[ "$(readlink "/proc/$server/cwd" 2>/dev/null)" == */"$folder" ]] || continue
    servers=$((servers + 1))
    if ! grep -q "^Max file size *unlimited" "/proc/$server/limits"; then
        echo "FAIL: the Wine server took the file size limit" >&2
        status=1
    fi
done
if ((servers == 0)); then
    echo "FAIL: no Wine server of the prefix was found to check" >&2
    status=1
fi
exit "$status"

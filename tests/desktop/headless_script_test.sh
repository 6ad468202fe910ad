#!/usr/bin/env bash
# Runs scripts/headless.sh, the virtual screen of scripts/run.sh, with the
# program, stops it one way, and checks that nothing of the run is left: no
# folder in the temporary folder, no X server, no process (each of them seen
# there while it ran), and that it ends with the exit status of that way.
#   interrupt: Ctrl+C, that is SIGINT to the script's process group;
#   terminate: kill, that is SIGTERM to the script alone;
#   program-ends: the program ends while the script waits.
# Usage: headless_script_test.sh interrupt|terminate|program-ends SOURCE_DIR PROGRAM
set -euo pipefail
mode="$1" source="$2" program="$3"

# shellcheck source=SCRIPTDIR/../support/need.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/need.sh"
# shellcheck source=SCRIPTDIR/../support/checks.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/checks.sh"
need xvfb-run xauth xwd xwdtopnm pnmtopng pgrep


work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir "$work/tmp"
log="$work/output"

# In a process group of its own, as a command in a terminal, which also keeps
# SIGINT from being ignored in it.
set -m
env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR TMPDIR="$work/tmp" \
    bash "$source/scripts/headless.sh" "$program" </dev/null >"$log" 2>&1 &
script=$!
set +m

wait_for 600 grep -q "Saved a picture of the screen" "$log" || fail "no picture of the screen was saved"
display="$(sed -n 's/.*on the virtual display \(:[0-9]*\);.*/\1/p' "$log")"
[ -n "$display" ] || fail "the script did not say its display"
# xvfb-run, the X server and the program: one process group beside the script's.
job="$(pgrep -P "$script" -x xvfb-run || true)"
[ -n "$job" ] || fail "no xvfb-run under the script"
# What the checks after the stop look for must be there while it runs: else they would pass
# whatever the script leaves.
running="$(cd "$work/tmp" && find . -mindepth 1)"
echo "In the temporary folder while running: $(tr '\n' ' ' <<<"$running")"
[ -n "$running" ] || fail "the script keeps nothing in the temporary folder while running"
server=""
if [ -n "$job" ]; then
    server="$(pgrep -g "$job" -x Xvfb || true)"
    [ -n "$server" ] || fail "no Xvfb running under the script"
    pgrep -g "$job" -x leafcraft >/dev/null || fail "no leafcraft running under the script"
fi
# The X server's lock holds its process id; once it has gone, another test's server may take the
# same display.
lock="/tmp/.X${display#:}-lock"
lock_holder() { tr -d ' \n' <"$lock" 2>/dev/null || true; }
if [ -n "$display" ] && [ -n "$server" ]; then
    [ "$(lock_holder)" = "$server" ] || fail "$display is not locked by the script's Xvfb ($server)"
fi

case "$mode" in
interrupt) kill -INT -- "-$script" ;;
terminate) kill -TERM "$script" ;;
program-ends)
    leafcraft="$(pgrep -g "$job" -x leafcraft || true)"
    [ -z "$leafcraft" ] || kill -TERM "$leafcraft"
    ;;
*)
    echo "usage: $0 interrupt|terminate|program-ends SOURCE_DIR PROGRAM" >&2
    exit 2
    ;;
esac

stopped() { ! kill -0 "$script" 2>/dev/null; }
if ! wait_for 600 stopped; then
    fail "the script did not stop"
    kill -KILL -- "-$script" "-$job" 2>/dev/null || true
fi
status=0
wait "$script" 2>/dev/null || status=$?
cat "$log"
# The script stops the way it was stopped: at Ctrl+C with 130, at kill with 143, and when the
# program ends with the program's own status, here 143 for the SIGTERM that ended it.
case "$mode" in
interrupt) expected=130 ;;
*) expected=143 ;;
esac
[ "$status" -eq "$expected" ] || fail "the script ended with exit code $status, not $expected"

left="$(cd "$work/tmp" && find . -mindepth 1)"
[ -z "$left" ] || fail "left in the temporary folder: $left"
# Processes of the run still alive; an ended one may wait a moment to be reaped.
alive() { ps -eo pid=,pgid=,stat=,comm= | awk -v group="$job" '$2 == group && $3 !~ /^Z/'; }
none_alive() { [ -z "$(alive)" ]; }
if [ -n "$job" ] && ! wait_for 600 none_alive; then
    fail "processes left: $(alive)"
    kill -KILL -- "-$job" 2>/dev/null || true
fi
if [ -n "$display" ] && [ -n "$server" ]; then
    [ "$(lock_holder)" != "$server" ] || fail "the X server of $display is still there"
fi

end_checks

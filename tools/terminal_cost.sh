#!/bin/sh
# Terminal cost of one interactive session, in a private tmux server at
# 80x25: how many writes reach the terminal, and how often the program wakes
# while it waits for a key at the output choice.
#
#   tools/terminal_cost.sh [PROGRAM]      (default: build/tavir; needs tmux and strace)
#
# The session: introduction, "y" Enter, "Dallas" Enter, "9" Enter, "d",
# "32" Enter, "97" Enter, "s", then the space bar: 8 bursts of typed keys.
set -eu

program=$(cd "$(dirname "${1:-build/tavir}")" && pwd)/$(basename "${1:-build/tavir}")
work=$(mktemp -d)
socket="tavir-cost-$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT

t() { tmux -L "$socket" "$@"; }

wait_for() {
  tries=0
  until t capture-pane -p -t 0 | grep -qF -- "$1"; do
    tries=$((tries + 1))
    [ "$tries" -lt 500 ] || { echo "timed out waiting for: $1" >&2; exit 1; }
    sleep 0.02
  done
}

t -f /dev/null new-session -d -x 80 -y 25 \
  "env -i PATH=/usr/bin:/bin TERM=xterm-256color LANG=C.UTF-8 strace -f -e trace=write -o $work/trace $program; sleep 60"

wait_for "Continue (Y/n)?"
t send-keys -t 0 y Enter
wait_for "Location name:"
t send-keys -t 0 Dallas Enter
wait_for "Magnetic Deviation?"
t send-keys -t 0 9 Enter
wait_for "(D)=Decimal"
t send-keys -t 0 d
wait_for "Latitude: ?"
t send-keys -t 0 3 2 Enter
wait_for "Longitude: ?"
t send-keys -t 0 9 7 Enter
wait_for "Screen and [P]rinter ?"

pid=$(pgrep -f "^$program\$" | head -n 1)
before=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")
sleep 5
after=$(awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status")

t send-keys -t 0 s
wait_for "Press <SPACE BAR>"
t send-keys -t 0 Space
tries=0
while kill -0 "$pid" 2>/dev/null; do
  tries=$((tries + 1))
  [ "$tries" -lt 500 ] || { echo "the program did not end" >&2; exit 1; }
  sleep 0.02
done

writes=$(grep -c 'write(1,' "$work/trace" || true)
echo "terminal writes for 8 bursts of keys: $writes (at most 11 wanted)"
echo "wake-ups in 5 s waiting at the output choice: $((after - before))"

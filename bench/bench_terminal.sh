#!/usr/bin/env bash
# How long printing 100,000 lines takes on an 80x25 terminal (a detached tmux pane) and with
# standard output redirected to a file. The program is bench/print_lines_bench.cpp: the real
# host console and console layer, each line printed as an item with its line end.
#
#   bash bench/bench_terminal.sh <build dir>
set -euo pipefail
build=${1:-build}
lines=100000
runs=3

cmake --build "$build" --target print_lines_bench >/dev/null
bench="$(cd "$build" && pwd)/print_lines_bench"

export LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="marvoc-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

best() { sort -n | head -1; }

# Redirected: standard output into a file, standard input empty, and no controlling terminal,
# so that nothing is drawn anywhere.
for i in $(seq $runs); do
  setsid -w "$bench" "$lines" "$work/redirected.$i" >"$work/out.txt" </dev/null
done
redirected=$(cat "$work"/redirected.* | best)
printed=$(wc -l <"$work/out.txt")
[ "$printed" -eq "$lines" ] || { echo "redirected run printed $printed lines, not $lines" >&2; exit 1; }

# On the terminal: an 80x25 pane, no status line.
tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "sleep 600"
tmux -L "$socket" set-option -g status off
for i in $(seq $runs); do
  tmux -L "$socket" respawn-pane -k "'$bench' $lines '$work/terminal.$i'; sleep 600"
  deadline=$((SECONDS + 300))
  while [ ! -s "$work/terminal.$i" ]; do
    [ $SECONDS -le $deadline ] || { echo "terminal run $i did not finish" >&2; exit 1; }
    sleep 0.05
  done
done
terminal=$(cat "$work"/terminal.* | best)
last_line=$(tmux -L "$socket" capture-pane -p | grep -v '^$' | tail -1)

ratio=$(awk -v t="$terminal" -v r="$redirected" 'BEGIN { printf "%.2f", (r > 0 ? t / r : 0) }')
echo "printing $lines lines (best of $runs runs)"
echo "  redirected to a file:    $redirected s"
echo "  on an 80x25 tmux pane:   $terminal s   (last line shown: \"$last_line\")"
echo "  terminal / redirected:   $ratio"
awk -v x="$ratio" 'BEGIN { exit !(x <= 2.0) }' && echo "  within 2x: yes" || echo "  within 2x: NO"

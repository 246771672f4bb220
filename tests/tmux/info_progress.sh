#!/usr/bin/env bash
# marvoc --info on a terminal: a scan that takes more than a second shows its progress count on
# standard error ("files done of found" and the current name) and erases it at the end, leaving
# the pane as the shell had it and the terminal's modes alone; with standard error in a file
# the same scan writes no byte there.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: info_progress.sh path/to/marvoc}")

tmux_start 80 24
roms="$TMUX_WORK/roms"
mkdir -p "$roms"
# A sparse image of 2 GB: no disk space, but seconds of hashing.
printf 'NES\032\001\001\000\000\000\000\000\000\000\000\000\000' >"$roms/a_big.nes"
truncate -s 2G "$roms/a_big.nes"
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000' >"$roms/b_small.nes"
head -c 16384 /dev/zero >>"$roms/b_small.nes"

tmux_clear
tmux_type "echo left-by-the-shell"
tmux_keys Enter
tmux_wait_for '^left-by-the-shell$' || fail "shell does not echo"
MARVOC_TAIL="--info '$roms' >'$TMUX_WORK/out'" tmux_run_marvoc "$MARVOC"
tmux_wait_for "^marvoc: [0-9]+ of 2 files: $roms/a_big\.nes\$" 60 || fail "no progress line"
echo "ok: the progress line shows"
tmux_wait_marvoc_end 300
[ "$MARVOC_STATUS" -eq 0 ] || fail "exit status $MARVOC_STATUS"
tmux_wait_for '^\$ *$' || fail "no prompt after the scan"
tmux_screen | grep -q 'files:' && fail "the progress line was left on the screen"
[ "$(grep -c '^path: ' "$TMUX_WORK/out")" = 2 ] || fail "the report lacks an image"
echo "ok: erased at the end, the report complete"

# Standard error in a file: not a byte of progress.
MARVOC_TAIL="--info '$roms' >/dev/null 2>'$TMUX_WORK/err'" tmux_run_marvoc "$MARVOC"
tmux_wait_marvoc_end 300
[ "$MARVOC_STATUS" -eq 0 ] || fail "exit status $MARVOC_STATUS with standard error in a file"
[ ! -s "$TMUX_WORK/err" ] || fail "progress written to a file: $(od -c "$TMUX_WORK/err" | head -3)"
echo "ok: nothing on standard error in a file"
echo "info_progress: ok"

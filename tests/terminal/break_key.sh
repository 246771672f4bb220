#!/usr/bin/env bash
# Ctrl-C on the terminal's keyboard arrives as a key: typed after two letters of an answer it
# ends the run with those letters and "*Break*" on the answer line, then the closing prompt on
# the next line; one key ends the wait; the terminal is handed back as it was found.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: break_key.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "no first question"
tmux_keys Enter
tmux_wait_for '^Load which file\?$' || fail "no file question"
question=$(tmux_screen | grep -n '^Load which file?$' | cut -d: -f1)

tmux_type "ab"
tmux_keys C-c
tmux_wait_for '^Hit any key to return to system$' || fail "no closing prompt"
expect_row $((question + 1)) "? ab*Break*"
expect_row $((question + 2)) "Hit any key to return to system"
# Still waiting for the key.
sleep 0.3
[ ! -f "$TMUX_WORK/status" ] || fail "ended without waiting for a key"
tmux_keys x
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "exit status $MARVOC_STATUS"
# The key was neither echoed nor kept; the shell's prompt is on the next row.
expect_row $((question + 2)) "Hit any key to return to system"
expect_row $((question + 3)) '$'
[ "$(tmux_cursor)" = "1 $((question + 3)) 3" ] || fail "cursor after the end: $(tmux_cursor)"
echo "break key on the terminal: ok"

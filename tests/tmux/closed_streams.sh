#!/usr/bin/env bash
# A standard stream closed by whoever started the program, the other streams on the terminal:
# a closed input reads as empty (the run ends at the first question with "Input past end of
# file", it does not wait for keys that cannot come), a closed output discards the text while
# the screen is drawn on the terminal as with output in a file. Both hand the terminal back.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: closed_streams.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"

MARVOC_TAIL="<&-" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_marvoc_end 20
[ "$MARVOC_STATUS" -eq 62 ] || fail "closed input: exit status $MARVOC_STATUS"
expect_row 3 "Please type in the path for your nes roms. (Enter for C:)"
expect_row 4 "?"
tmux_row 5 | grep -q '^Input past end of file in module MARVOC   at address ' ||
  fail "closed input: report row is '$(tmux_row 5)'"
expect_row 6 '$'
echo "ok: closed standard input"

tmux_clear
MARVOC_TAIL=">&-" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
expect_cursor "1 1 1" "closed output: cursor at the question"
tmux_type "nosuch"
tmux_wait_for '^nosuch$' || fail "closed output: no echo"
tmux_keys Enter
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 76 ] || fail "closed output: exit status $MARVOC_STATUS"
tmux_screen | grep -q 'Marvoc\|Path not found' && fail "closed output: the text reached the terminal"
echo "ok: closed standard output"

# Standard error closed: the run is the usual one.
tmux_clear
MARVOC_TAIL="2>&-" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "closed error stream: no first question"
tmux_type "nosuch"
tmux_keys Enter
tmux_end_closing_prompt
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 76 ] || fail "closed error stream: exit status $MARVOC_STATUS"
echo "ok: closed standard error"
echo "closed standard streams on the terminal: ok"

#!/usr/bin/env bash
# A standard stream closed by whoever started the program, the other streams on the terminal:
# a closed input reads as empty (the run ends at the first question with "Input past end of
# file", it does not wait for keys that cannot come); a closed output cannot be written, so the
# run ends before the first question waits (status 74, a line on standard error). Both hand the
# terminal back.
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
tmux_cmd capture-pane -p -J | sed 's/ *$//' | sed -n 6p |
  grep -q '^marvoc: error 62 (Input past end of file): standard input ended before the answer' ||
  fail "closed input: no diagnostic line below the report"
expect_row 8 '$'
echo "ok: closed standard input"

tmux_clear
MARVOC_TAIL=">&-" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_marvoc_end 20
[ "$MARVOC_STATUS" -eq 74 ] || fail "closed output: exit status $MARVOC_STATUS"
tmux_screen | grep -qx 'marvoc: cannot write to standard output: Bad file descriptor' ||
  fail "closed output: no line on standard error"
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

#!/usr/bin/env bash
# One standard stream redirected while the other is the terminal: with standard output in a
# file the screen (the clearing, the echo of answers) is drawn on the controlling terminal and
# the text goes to the file; with standard input from a file the terminal shows the whole
# dialogue. Neither shows the closing prompt, and both hand the terminal back as they found it,
# also when a pipe on standard output closes under the program.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: redirected_streams.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"

# Standard output to a file: the terminal is cleared and shows only the echo.
tmux_type "echo left-by-the-shell"
tmux_keys Enter
tmux_wait_for '^left-by-the-shell$' || fail "shell does not echo"
MARVOC_TAIL=">'$TMUX_WORK/out'" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
expect_cursor "1 1 1" "stdout in a file: cursor at the question"
[ -z "$(tmux_screen | tr -d '\n')" ] || fail "stdout in a file: the terminal was not cleared"
tmux_type "nosuch"
tmux_wait_for '^nosuch$' || fail "stdout in a file: no echo"
tmux_keys Enter
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 76 ] || fail "stdout in a file: exit status $MARVOC_STATUS"
grep -q $'^? nosuch\r$' "$TMUX_WORK/out" || fail "stdout in a file: no answer line in the file"
grep -q $'^Path not found in module MARVOC   at address [0-9A-F]\{4\}:[0-9A-F]\{4\}\r$' \
  "$TMUX_WORK/out" || fail "stdout in a file: no report in the file"
grep -q 'Hit any key' "$TMUX_WORK/out" && fail "stdout in a file: closing prompt in the file"
tmux_screen | grep -q 'Path not found' && fail "stdout in a file: the report reached the terminal"
echo "ok: standard output in a file"

# Standard input from a file: the dialogue on the terminal, the report, no closing prompt.
tmux_clear
printf 'ROMS\rnosuch\r' >"$TMUX_WORK/answers"
MARVOC_TAIL="<'$TMUX_WORK/answers'" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 62 ] || fail "stdin from a file: exit status $MARVOC_STATUS"
expect_row 1 "Marvoc interactive file selector :)"
expect_row 4 "? ROMS"
expect_row 5 "Operation OK :)"
expect_row 6 'C:\ROMS'
expect_row 9 "Load which file?"
expect_row 10 "? nosuch"
expect_row 11 "Dump opcode output to screen? (y or n)"
expect_row 12 "?"
tmux_row 13 | grep -q '^Input past end of file in module MARVOC   at address ' ||
  fail "stdin from a file: report row is '$(tmux_row 13)'"
expect_row 14 '$'
echo "ok: standard input from a file"

# Standard output into a pipe whose reader has gone: the program ends on SIGPIPE at its next
# write, and the keyboard it had in raw mode is handed back.
tmux_clear
MARVOC_TAIL="| head -c 1 >/dev/null" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_key_wait
script=$(pgrep -P "$(tmux_cmd display-message -p '#{pane_pid}')" | head -1)
deadline=$((SECONDS + 30))
while pgrep -x -P "$script" head >/dev/null; do
  [ $SECONDS -le $deadline ] || fail "closed pipe: the reader did not end"
  sleep 0.05
done
tmux_keys Enter
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq $((128 + $(kill -l PIPE))) ] || fail "closed pipe: exit status $MARVOC_STATUS"
[ "$(tmux_cursor | cut -d' ' -f1)" = 1 ] || fail "closed pipe: cursor left hidden"
echo "ok: closed pipe on standard output"
echo "redirected streams on the terminal: ok"

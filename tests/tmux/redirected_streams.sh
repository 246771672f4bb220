#!/usr/bin/env bash
# One standard stream redirected while the other is the terminal: with standard output in a
# file the screen (the clearing, the echo of answers) is drawn on the controlling terminal and
# the text goes to the file; with standard input from a file the terminal shows the whole
# dialogue. Neither shows the closing prompt, and both hand the terminal back as they found it,
# also when a pipe on standard output closes under the program. With both redirected the
# terminal is not touched at all.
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
tmux_screen | grep -q '^Path not found' && fail "stdout in a file: the report reached the terminal"
# Standard error is the terminal: the diagnostic line is there, below the echo.
tmux_cmd capture-pane -p -J | sed 's/ *$//' | grep -qx "marvoc: error 76 (Path not found): nosuch is $TMUX_WORK/c/NOSUCH (no such directory)" ||
  fail "stdout in a file: no diagnostic line on the terminal"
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
tmux_row 14 | grep -q '^marvoc: error 62 (Input past end of file): ' ||
  fail "stdin from a file: diagnostic row is '$(tmux_row 14)'"
expect_row 16 '$'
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
# Both streams redirected (a script): no terminal was given to the program, so the pane keeps
# its text and colours, and its modes stay as they were also while the program runs (it waits
# here reading a FIFO that is held open).
tmux_clear
tmux_type "printf '\\033[1;31mred-text\\033[0m plain \\033[42mgreen-back\\033[0m\\n'"
tmux_keys Enter
tmux_wait_for '^red-text plain green-back$' || fail "both redirected: no coloured text"
prompt_row=$(tmux_cursor | cut -d' ' -f2)
earlier() { tmux_cmd capture-pane -p -e -S 0 -E $((prompt_row - 2)); }
before=$(earlier)
grep -q $'\e\[31mred-text' <<<"$before" || fail "both redirected: capture holds no colours"
pane_tty=$(tmux_cmd display-message -p '#{pane_tty}')
mkfifo "$TMUX_WORK/answers.fifo"
exec 3<>"$TMUX_WORK/answers.fifo"
MARVOC_TAIL="<'$TMUX_WORK/answers.fifo' >'$TMUX_WORK/out' 2>'$TMUX_WORK/err'" \
  tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_key_wait
# The modes as the script saw them just before it started the program.
[ "$(stty -g <"$pane_tty")" = "$(cat "$TMUX_WORK/modes.before")" ] ||
  fail "both redirected: modes changed during the run"
[ "$(earlier)" = "$before" ] || fail "both redirected: earlier text changed during the run"
printf 'nosuch\r' >&3
exec 3>&-
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 76 ] || fail "both redirected: exit status $MARVOC_STATUS"
tmux_wait_for '^\$$' || fail "both redirected: no prompt after the run"
[ "$(earlier)" = "$before" ] || fail "both redirected: earlier text or colours changed"
# Below it: the command line and the next prompt, nothing drawn by the program.
[ "$(tmux_cmd capture-pane -p -S $((prompt_row - 1)) | grep -c .)" -eq 2 ] ||
  fail "both redirected: something written below the command"
grep -q '^marvoc: error 76 (Path not found): ' "$TMUX_WORK/err" ||
  fail "both redirected: no diagnostic line on standard error"
grep -q $'^? nosuch\r$' "$TMUX_WORK/out" || fail "both redirected: no answer line in the file"
echo "ok: both streams redirected"
echo "redirected streams on the terminal: ok"

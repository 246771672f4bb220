#!/usr/bin/env bash
# Stopped from outside and continued: while stopped the terminal is as it was found (modes,
# cursor shown), so the shell can be used; on continuing the program takes the keyboard back in
# raw mode and draws its whole screen again over whatever the terminal shows, and the dialogue
# goes on where it was, Ctrl-C still being the break key.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: stop_continue.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"
PANE_TTY=$(tmux_cmd display-message -p '#{pane_tty}')

# wait_state PID STATE: waits until the process is in that state (T stopped, S sleeping).
wait_state() {
  local deadline=$((SECONDS + 10)) state
  while state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) && [ "$state" != "$2" ]; do
    [ $SECONDS -le $deadline ] || fail "process $1 is in state '$state', expected $2"
    sleep 0.05
  done
}

# wait_state_in PID STATES: waits until the process is in one of the states (letters).
wait_state_in() {
  local deadline=$((SECONDS + 10)) state
  while state=$(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null | cut -d' ' -f1) &&
    [ -n "$state" ] && [[ "$2" != *"$state"* ]]; do
    [ $SECONDS -le $deadline ] || fail "process $1 is in state '$state', expected one of $2"
    sleep 0.05
  done
}

# wait_signal_taken PID SIGNAL_NUMBER: waits until the signal is no longer pending and the
# process sleeps again, so whatever its handler set going has been done.
wait_signal_taken() {
  local deadline=$((SECONDS + 10)) bit=$((1 << ($2 - 1))) pending
  while :; do
    pending=$(awk '/^(SigPnd|ShdPnd):/ { printf "%s ", $2 }' "/proc/$1/status")
    local busy=0 mask
    for mask in $pending; do (( (16#$mask & bit) != 0 )) && busy=1; done
    [ $busy -eq 0 ] && break
    [ $SECONDS -le $deadline ] || fail "signal $2 still pending for process $1"
    sleep 0.05
  done
  wait_state "$1" S
}

# wait_gone REGEX WHAT: waits, with no key pressed, until no line of the pane matches REGEX (the
# redraw after fg replaces the shell's lines; the rows above them may already be right).
wait_gone() {
  local deadline=$((SECONDS + 5))
  while tmux_screen | grep -q -- "$1"; do
    [ $SECONDS -le $deadline ] || fail "$2"
    sleep 0.05
  done
}

# wait_cursor_flag FLAG WHAT: waits until the cursor is shown (1) or hidden (0).
wait_cursor_flag() {
  local deadline=$((SECONDS + 5))
  until [ "$(tmux_cursor | cut -d' ' -f1)" = "$1" ]; do
    [ $SECONDS -le $deadline ] || fail "$2"
    sleep 0.05
  done
}

# Stopped by each stop signal from outside, then continued from outside: the modes are read
# from the terminal itself while stopped, as no job-control shell puts them back here.
for signal in TSTP TTIN TTOU; do
  tmux_clear
  tmux_run_to_answer "SIG$signal" "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  pid=$(marvoc_pid)
  kill -s "$signal" "$pid"
  wait_state "$pid" T
  [ "$(stty -g <"$PANE_TTY")" = "$(cat "$TMUX_WORK/modes.before")" ] ||
    fail "SIG$signal: modes while stopped: $(stty -g <"$PANE_TTY")"
  # Something else draws on the terminal meanwhile.
  printf '\033[H\033[2Jscribbled' >"$PANE_TTY"
  tmux_wait_for '^scribbled$' || fail "SIG$signal: the scribble did not show"
  kill -s CONT "$pid"
  expect_row 1 "Marvoc interactive file selector :)"
  expect_row 4 "? ab"
  tmux_screen | grep -q scribbled && fail "SIG$signal: the screen was not drawn again"
  tmux_type "cd"
  tmux_wait_for '^\? abcd$' || fail "SIG$signal: typing after the continue not shown once"
  tmux_keys C-c
  tmux_wait_for '^\? abcd\*Break\*$' || fail "SIG$signal: Ctrl-C after the continue is no break"
  tmux_end_closing_prompt
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 130 ] || fail "SIG$signal: exit status $MARVOC_STATUS"
  echo "ok: SIG$signal and SIGCONT"
done

# Stopped at the closing prompt, where the cursor is hidden: shown while stopped, hidden again
# once continued.
tmux_clear
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "closing prompt: no first question"
tmux_keys C-c
tmux_wait_for '^Hit any key to return to system$' || fail "closing prompt: none"
tmux_wait_key_wait
pid=$(marvoc_pid)
wait_cursor_flag 0 "closing prompt: cursor shown before the stop"
kill -s TSTP "$pid"
wait_state "$pid" T
wait_cursor_flag 1 "closing prompt: cursor hidden while stopped"
kill -s CONT "$pid"
wait_cursor_flag 0 "closing prompt: cursor shown after the continue"
tmux_wait_key_wait
tmux_keys x
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "closing prompt: exit status $MARVOC_STATUS"
echo "ok: cursor while stopped"

# The everyday case: the program started by an interactive shell, stopped, and brought back
# with fg.
tmux_clear
tmux_type "env MARVOC_DRIVE_C='$TMUX_WORK/c' '$MARVOC'"
tmux_keys Enter
tmux_wait_for '^\?$' || fail "fg: no first question"
tmux_type "ab"
tmux_wait_for '^\? ab$' || fail "fg: typing not shown"
pid=$(pgrep -x -P "$(tmux_cmd display-message -p '#{pane_pid}')" marvoc)
kill -s TSTP "$pid"
tmux_wait_for 'Stopped' || fail "fg: the shell did not report the stop"
tmux_wait_for '^\$$' || fail "fg: no shell prompt after the stop"
tmux_type "fg"
tmux_keys Enter
expect_row 1 "Marvoc interactive file selector :)"
expect_row 4 "? ab"
wait_gone 'Stopped' "fg: the shell's lines stayed on the screen"
tmux_type "cd"
tmux_wait_for '^\? abcd$' || fail "fg: typing after fg not shown once"
tmux_keys C-c
tmux_wait_for '^\? abcd\*Break\*$' || fail "fg: Ctrl-C after fg is no break"
tmux_wait_for '^Hit any key to return to system$' || fail "fg: no closing prompt"
wait_state "$pid" S
tmux_keys x
tmux_wait_for '^\$$' || fail "fg: no shell prompt after the end"
tmux_type 'echo "status $?"'
tmux_keys Enter
tmux_wait_for '^status 130$' || fail "fg: exit status not 130"
echo "ok: stopped and brought back with fg"

# Stopped, continued in the background with bg, then brought back with fg. In the background
# the terminal is the shell's: nothing is drawn over the shell's lines, not even on a size
# change. Typing at the shell
# stops the program as a background reader (SIGTTIN), after it has taken every earlier signal,
# so by then a redraw from the background would show. fg redraws at once, before any key.
tmux_clear
tmux_type "env MARVOC_DRIVE_C='$TMUX_WORK/c' '$MARVOC'"
tmux_keys Enter
tmux_wait_for '^\?$' || fail "bg: no first question"
tmux_type "ab"
tmux_wait_for '^\? ab$' || fail "bg: typing not shown"
pid=$(pgrep -x -P "$(tmux_cmd display-message -p '#{pane_pid}')" marvoc)
kill -s TSTP "$pid"
tmux_wait_for 'Stopped' || fail "bg: the shell did not report the stop"
tmux_wait_for '^\$$' || fail "bg: no shell prompt after the stop"
tmux_type "bg"
tmux_keys Enter
tmux_wait_for '&$' || fail "bg: the shell did not report the job as running"
wait_state "$pid" S
# A size change sent to the background job asks for a redraw, which must wait for the
# foreground too.
kill -s WINCH "$pid"
wait_signal_taken "$pid" 28
tmux_type "echo typed-in-the-shell"
tmux_keys Enter
tmux_wait_for '^typed-in-the-shell$' || fail "bg: the shell's output is not shown"
# Whether the program then stops as a background reader (SIGTTIN) or goes on waiting depends on
# who is first to the typed bytes, the shell or its poll: either is right, as long as it is not
# running and drawing.
wait_state_in "$pid" ST
tmux_screen | grep -q '^\$ bg$' || fail "bg: the shell's lines were drawn over"
tmux_wait_for '^\$$' || fail "bg: no shell prompt"
tmux_type "fg"
tmux_keys Enter
expect_row 1 "Marvoc interactive file selector :)"
expect_row 4 "? ab"
wait_gone 'typed-in-the-shell' "bg, fg: the shell's lines stayed on the screen"
wait_state "$pid" S
tmux_type "cd"
tmux_wait_for '^\? abcd$' || fail "bg, fg: typing after fg not shown once"
tmux_keys C-c
tmux_wait_for '^\? abcd\*Break\*$' || fail "bg, fg: Ctrl-C after fg is no break"
tmux_wait_for '^Hit any key to return to system$' || fail "bg, fg: no closing prompt"
wait_state "$pid" S
tmux_keys x
tmux_wait_for '^\$$' || fail "bg, fg: no shell prompt after the end"
tmux_type 'echo "status $?"'
tmux_keys Enter
tmux_wait_for '^status 130$' || fail "bg, fg: exit status not 130"
echo "ok: continued in the background, then brought back with fg"
echo "stop and continue on the terminal: ok"

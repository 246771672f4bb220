#!/usr/bin/env bash
# Ctrl-C on the terminal's keyboard arrives as a key: typed after two letters of an answer it
# ends the run with those letters and "*Break*" on the answer line, then the closing prompt on
# the next line; one key ends the wait; the terminal is handed back as it was found. Keys typed
# ahead while the program works wait for the next question, a Ctrl-C among them included.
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
# The cursor stays hidden while the prompt waits; the program does not end by itself.
tmux_wait_key_wait
[ "$(tmux_cursor | cut -d' ' -f1)" = 0 ] || fail "cursor shown at the closing prompt"
[ ! -f "$TMUX_WORK/status" ] || fail "ended without waiting for a key"
tmux_keys x
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "exit status $MARVOC_STATUS"
# The key was neither echoed nor kept; the shell's prompt is on the next row.
expect_row $((question + 2)) "Hit any key to return to system"
expect_row $((question + 3)) '$'
expect_cursor "1 $((question + 3)) 3" "cursor after the end"
echo "ok: Ctrl-C after two letters"

# Typed ahead in one go: the directory answer, then two letters and Ctrl-C, which wait while
# the directory of 120 images is listed and are taken by the file question. The keys typed
# after the Ctrl-C are dropped: the closing prompt still waits for a key of its own.
tmux_clear
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "type-ahead: no first question"
tmux_type $'MANY\rcd\003xyz'
tmux_wait_for '^Hit any key to return to system$' || fail "type-ahead: no closing prompt"
expect_row 22 'Load which file?'
expect_row 23 '? cd*Break*'
expect_row 24 'Hit any key to return to system'
tmux_wait_key_wait
[ ! -f "$TMUX_WORK/status" ] || fail "type-ahead: a key typed before the prompt ended its wait"
tmux_end_closing_prompt
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "type-ahead: exit status $MARVOC_STATUS"
echo "ok: Ctrl-C typed ahead"

# A Ctrl-C typed ahead after the last answer has no effect: the run ends normally.
tmux_clear
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "after the last answer: no first question"
tmux_type $'\rALPHA.NES\rn\r\003'
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 0 ] || fail "after the last answer: exit status $MARVOC_STATUS"
tmux_screen | grep -q 'Break' && fail "after the last answer: the break was acted on"
tmux_screen | grep -q '^Starting CPU Emulation\.\.\.\.\.\.\.' || fail "after the last answer: no dump stage"
echo "ok: Ctrl-C after the last answer"
echo "break key on the terminal: ok"

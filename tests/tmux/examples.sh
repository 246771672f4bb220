#!/usr/bin/env bash
# What `make run` shows on an 80x25 terminal: drive C on the shipped examples, Enter lists the
# demo cartridge and the subdirectory; "demo.nes" and "n" give the header report on the cleared
# screen; "y" dumps the program bank, and the screen ends with the same last lines as a
# redirected run of the same answers (the last mnemonic's line end leaves row 24 blank for the
# cursor, where the shell's prompt then goes).
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: examples.sh path/to/marvoc}")
EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)

# answer_up_to_dump: the first two answers, then waits for the dump question.
answer_up_to_dump() {
  tmux_wait_for '^\?$' || fail "no first question"
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "no file question"
  tmux_type "demo.nes"
  tmux_keys Enter
  tmux_wait_for '^Dump opcode output to screen\? \(y or n\)$' || fail "no dump question"
}

tmux_start 80 25
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$EXAMPLES"
answer_up_to_dump
expect_row 5 "Operation OK :)"
expect_row 6 'C:\'
expect_row 7 "DEMO    .NES      MORE    .NES<DIR>"
tmux_type "n"
tmux_keys Enter
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 0 ] || fail "exit status $MARVOC_STATUS after n"
row=1
for line in "NES cartridge rom found...." "Loading...." " 1 rombanks of program rom found..." \
  " 16 Kb of program rom available..." " 1  rombanks of video rom found..." \
  " 8 Kb of video rom available..." "  * Rom has vertical mirroring" "  * Rom uses mapper 0" \
  "Loading program rom." "Loading video rom."; do
  expect_row "$row" "$line"
  row=$((row + 1))
done
tmux_row 11 | grep -q '^Starting CPU Emulation\.\.\.\.\.\.\.' || fail "no banner on row 11"

# The dump: the screen's rows 1-23 against the last 23 lines of a redirected run.
printf '\rdemo.nes\ry\r' | (cd "$TMUX_WORK" && setsid -w env MARVOC_DRIVE_C="$EXAMPLES" "$MARVOC") |
  tr -d '\r' | tail -n 23 >"$TMUX_WORK/expected"
tmux_type "clear"
tmux_keys Enter
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$EXAMPLES"
answer_up_to_dump
tmux_type "y"
tmux_keys Enter
tmux_wait_marvoc_end 60
[ "$MARVOC_STATUS" -eq 0 ] || fail "exit status $MARVOC_STATUS after y"
tmux_screen | head -n 23 | sed 's/ *$//' >"$TMUX_WORK/actual"
sed 's/ *$//' "$TMUX_WORK/expected" | cmp -s - "$TMUX_WORK/actual" ||
  fail "the dump's last rows differ: $(diff "$TMUX_WORK/expected" "$TMUX_WORK/actual" | head -5)"
echo "examples on the terminal: ok"

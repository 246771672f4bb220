#!/usr/bin/env bash
# The dialogue on an 80x25 terminal: the title and questions in the top-left corner in grey on
# black, the cursor shown only at a question, "Redo from start", the listing, and the terminal
# handed back as it was found; keys typed ahead after the last answer are left to the shell.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: dialogue.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"

tmux_wait_for '^\?$' || fail "no first question"
expect_row 1 "Marvoc interactive file selector :)"
expect_row 2 ""
expect_row 3 "Please type in the path for your nes roms. (Enter for C:)"
expect_row 4 "?"
expect_cursor "1 4 3" "cursor at the question"
# Light grey on black.
tmux_cmd capture-pane -p -e | head -1 | grep -q $'\e\\[[0-9;]*37' || fail "not light grey"
tmux_cmd capture-pane -p -e | head -1 | grep -q '40m' || fail "not on black"

# A refused answer: the question again after "Redo from start".
tmux_type "a,b"
tmux_keys Enter
tmux_wait_for '^Redo from start$' || fail "no Redo from start"
expect_row 4 "? a,b"
expect_row 5 ""
expect_row 6 "Redo from start"
expect_row 7 "?"

# Enter alone: drive C, the listing, the file question.
tmux_keys Enter
tmux_wait_for '^Load which file\?$' || fail "no file question"
expect_row 8 "Operation OK :)"
expect_row 9 'C:\'
expect_row 10 'ALPHA   .NES      BETA    .NES'
tmux_row 11 | grep -qE '^ [0-9]+ Bytes free$' || fail "free space row: $(tmux_row 11)"
expect_row 12 'Load which file?'
expect_row 13 '?'
expect_cursor "1 13 3" "cursor at the file question"

# Nothing else on the terminal: below row 25 there is nothing, and no row is wider than 80.
[ "$(tmux_screen | awk 'length > 80' | wc -l)" -eq 0 ] || fail "a row wider than 80 columns"

tmux_type "NOSUCH.NES"
tmux_keys Enter
tmux_wait_for '^Dump opcode output to screen\? \(y or n\)$' || fail "no dump question"
tmux_type "n"
tmux_keys Enter
tmux_wait_marvoc_end
# The text stays; the shell's prompt comes on the row after the program's last one.
tmux_screen | grep -q '^Marvoc interactive file selector' && fail "the screen was not cleared for the report"
[ "$(tmux_cursor | cut -d' ' -f1)" = "1" ] || fail "cursor not shown after the end"
tmux_screen | grep -q '^No such file my friend :)$' || fail "no report on the missing file"
[ "$MARVOC_STATUS" -eq 1 ] || fail "exit status $MARVOC_STATUS after the missing file"
line=$(tmux_screen | grep -n '^No such file my friend :)$' | cut -d: -f1)
# Standard error is the same terminal: its diagnostic line comes below the screen, after the
# terminal was put back, and the prompt after it. (-J joins the line the pane wrapped.)
joined=$(tmux_cmd capture-pane -p -J | sed 's/ *$//')
[ "$(sed -n "$((line + 1))p" <<<"$joined")" = \
  "marvoc: no cartridge image: NOSUCH.NES is $TMUX_WORK/c/NOSUCH.NES (no such file)" ] ||
  fail "diagnostic line: '$(sed -n "$((line + 1))p" <<<"$joined")'"
[ "$(sed -n "$((line + 2))p" <<<"$joined")" = '$' ] || fail "no prompt below the diagnostic"

# Keys typed ahead for the shell: the last answer and a command after it in one burst. The
# program reads the terminal a byte at a time and takes only what its questions ask for, so the
# command stays in the terminal and the shell runs it once the program has ended.
tmux_clear
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "typed ahead for the shell: no first question"
tmux_type $'\rALPHA.NES\r'
tmux_wait_for '^Dump opcode output to screen\? \(y or n\)$' || fail "typed ahead for the shell: no dump question"
tmux_wait_key_wait
tmux_type $'n\recho hi\r'
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 0 ] || fail "typed ahead for the shell: exit status $MARVOC_STATUS"
tmux_wait_for '^hi$' 10 || fail "typed ahead for the shell: the shell did not get 'echo hi'"
echo "ok: keys typed after the last answer are the shell's"
echo "dialogue on the terminal: ok"

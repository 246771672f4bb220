#!/usr/bin/env bash
# The editing keys as a terminal sends them (through tmux) give the answers they must: each
# case edits the directory answer into ROMS, so the listing's heading shows C:\ROMS, and the
# answer line shows the edited text before Enter.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: editing_keys.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"

# edit_case NAME SHOWN STEP...: a step is "text:..." (typed), "wait:REGEX" (until a row of the
# pane matches), or tmux key names.
edit_case() {
  local name=$1 shown=$2
  shift 2
  tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  tmux_wait_for '^\?$' || fail "$name: no first question"
  local step
  for step in "$@"; do
    case $step in
      text:*) tmux_type "${step#text:}" ;;
      wait:*) tmux_wait_for "${step#wait:}" || fail "$name: no row matching '${step#wait:}'" ;;
      *) tmux_keys $step ;;  # several key names in one step are sent at once
    esac
  done
  tmux_wait_for "^\\? ${shown}\$" || fail "$name: the answer line is '$(tmux_row 4)', expected '? $shown'"
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "$name: no listing"
  expect_row 6 'C:\ROMS'
  # Leave through the break at the next question, and its closing prompt.
  tmux_keys C-c
  tmux_end_closing_prompt
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 130 ] || fail "$name: exit status $MARVOC_STATUS"
  tmux_clear
  echo "ok: $name"
}

# Overwrite mode at the start of every question; Home and End.
edit_case overwrite-home "ROMS" "text:xOMZ" Home "text:R" End BSpace "text:S"
# Insert mode switched on with Ins.
edit_case insert "ROMS" "text:RMS" Left Left IC "text:O"
# Typed ahead in one burst (one send-keys): the terminal is read a byte at a time, and the
# sequences of Left and Ins among the characters still decode.
edit_case burst "ROMS" "R M S Left Left IC O"
# Backspace, Delete, Right.
edit_case backspace-delete "ROMS" "text:RQOMSZ" BSpace Home Right DC
# Ctrl-End erases to the end of the line.
edit_case ctrl-end "ROMS" "text:ROMS junk" Left Left Left Left Left C-End
# Esc erases the whole line. The next key waits until the erased line shows: a key right
# behind Esc would make Alt with that key.
edit_case escape "ROMS" "text:junk" Escape 'wait:^\?$' "text:ROMS"
# Ctrl-Left moves to the start of the word; Ctrl-Right to the next one.
edit_case ctrl-left "ROMS" "text:ROMS xx" C-Left C-End BSpace
edit_case ctrl-right "ROMS" "text:ab ROMS" Home C-Right BSpace BSpace BSpace
# An unsupported key (Up) and a function key change nothing.
edit_case up-and-f1 "ROMS" "text:RO" Up F1 "text:MS"
# Tab types blanks up to the next multiple of 8; leading blanks are not part of the value.
edit_case tab "        ROMS" Tab "text:ROMS"
# Typed UTF-8 becomes code page 437: é is a character of the answer, drawn as é; the euro sign
# has no byte there and changes nothing. Ctrl-A is the byte 1, drawn as its symbol.
edit_case code-page "ROMS" "text:RO€é" 'wait:^\? ROé$' BSpace C-a 'wait:^\? RO☺$' BSpace "text:MS"
echo "editing keys on the terminal: ok"

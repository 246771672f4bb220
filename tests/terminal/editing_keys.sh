#!/usr/bin/env bash
# The editing keys as a terminal sends them (through tmux) give the answers they must: each
# case edits the directory answer into ROMS, so the listing's heading shows C:\ROMS, and the
# answer line shows the edited text before Enter.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: editing_keys.sh path/to/marvoc}")

tmux_start 80 25
make_drive "$TMUX_WORK/c"

# edit_case NAME SHOWN STEP...: a step is "text:..." (typed), "sleep:SECONDS", or tmux key names.
edit_case() {
  local name=$1 shown=$2
  shift 2
  tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  tmux_wait_for '^\?$' || fail "$name: no first question"
  local step
  for step in "$@"; do
    case $step in
      text:*) tmux_type "${step#text:}" ;;
      sleep:*) sleep "${step#sleep:}" ;;
      *) tmux_keys "$step" ;;
    esac
  done
  tmux_wait_for "^\\? ${shown}\$" 5 || fail "$name: the answer line is '$(tmux_row 4)', expected '? $shown'"
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "$name: no listing"
  expect_row 6 'C:\ROMS'
  # Leave through the break at the next question, and its closing prompt.
  tmux_keys C-c
  tmux_wait_for '^Hit any key to return to system$' || fail "$name: no closing prompt"
  tmux_keys x
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 130 ] || fail "$name: exit status $MARVOC_STATUS"
  tmux_keys C-l
  tmux_wait_for '^\$$' || fail "$name: no shell prompt"
  echo "ok: $name"
}

# Overwrite mode at the start of every question; Home and End.
edit_case overwrite-home "ROMS" "text:xOMZ" Home "text:R" End BSpace "text:S"
# Insert mode switched on with Ins.
edit_case insert "ROMS" "text:RMS" Left Left IC "text:O"
# Backspace, Delete, Right.
edit_case backspace-delete "ROMS" "text:RQOMSZ" BSpace Home Right DC
# Ctrl-End erases to the end of the line.
edit_case ctrl-end "ROMS" "text:ROMS junk" Left Left Left Left Left C-End
# Esc erases the whole line (a moment before the next key, so it is not taken for Alt).
edit_case escape "ROMS" "text:junk" Escape sleep:0.3 "text:ROMS"
# Ctrl-Left moves to the start of the word; Ctrl-Right to the next one.
edit_case ctrl-left "ROMS" "text:ROMS xx" C-Left C-End BSpace
edit_case ctrl-right "ROMS" "text:ab ROMS" Home C-Right BSpace BSpace BSpace
# An unsupported key (Up) and a function key change nothing.
edit_case up-and-f1 "ROMS" "text:RO" Up F1 "text:MS"
# Tab types blanks up to the next multiple of 8; leading blanks are not part of the value.
edit_case tab "        ROMS" Tab "text:ROMS"
echo "editing keys on the terminal: ok"

#!/usr/bin/env bash
# Command-line arguments on a terminal: --version, --help and a refused argument print their
# lines below what the terminal already shows, without clearing it, hiding the cursor,
# colouring or changing the terminal's modes.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: arguments.sh path/to/marvoc}")

tmux_start 80 70  # room for the whole --help below the shell's lines
version=$("$MARVOC" --version)
while IFS='|' read -r argument status last_line; do
  tmux_clear
  tmux_type "echo left-by-the-shell"
  tmux_keys Enter
  tmux_wait_for '^left-by-the-shell$' || fail "$argument: shell does not echo"
  MARVOC_TAIL="$argument" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK"
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq "$status" ] || fail "$argument: exit status $MARVOC_STATUS"
  tmux_wait_for "^${last_line:-$version}\$" || fail "$argument: no '${last_line:-$version}'"
  expect_row 2 "left-by-the-shell"
  [ "$(tmux_cursor | cut -d' ' -f1)" = 1 ] || fail "$argument: cursor hidden"
  tmux_cmd capture-pane -p -e | grep -q $'\e' && fail "$argument: colours or attributes set"
  echo "ok: $argument"
done <<'CASES'
--version|0|
--help|0|    \| tr -d '\\r' > dump\.txt
--colour|2|marvoc: unknown argument '--colour' \(see marvoc --help\)
CASES
echo "arguments: ok"

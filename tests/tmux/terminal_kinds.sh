#!/usr/bin/env bash
# How the run meets the terminal it is given: the end leaves the shell's prompt on a line of its
# own below the screen; TERM=dumb gets no escape sequence at all and is read line by line as
# its line discipline hands over what was typed; NO_COLOR gets no colour sequence; inside tmux
# (TMUX set) an 8-bit locale gets ASCII stand-ins only, since tmux takes only UTF-8 from a pane.
# The bytes the program writes are kept by charset_terminal.py, a terminal between it and the
# pane.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: terminal_kinds.sh path/to/marvoc}")
WRAPPER=$(realpath "$(dirname "$0")/../lib/charset_terminal.py")
PYTHON=$(python3 -c 'import sys; print(sys.executable)')
EXAMPLES=$(cd "$(dirname "$0")/../../examples" && pwd)

tmux_start 80 25

# The answers Enter, demo.nes, n, once the questions show; `shown` is what a question looks
# like on this terminal.
answer_n_run() {
  tmux_wait_for '^\? ?$' || fail "$1: no first question"
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "$1: no file question"
  tmux_type "demo.nes"
  tmux_keys Enter
  tmux_wait_for '^Dump opcode output to screen\? \(y or n\)$' || fail "$1: no dump question"
  tmux_type "n"
  tmux_keys Enter
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 0 ] || fail "$1: exit status $MARVOC_STATUS"
}

# The end: "Starting CPU Emulation......." was left open, and the prompt comes on the next row.
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$EXAMPLES"
answer_n_run "end position"
expect_row 11 "Starting CPU Emulation......."
expect_row 12 '$'
expect_cursor "1 12 3" "end position: the prompt's cursor"
echo "ok: the prompt below the screen"

# log_has_byte LOG REGEX: whether the bytes (two hex digits each, one a line) match.
log_bytes() { od -An -v -tx1 "$1" | tr -s ' ' '\n' | grep -v '^$'; }

# TERM=dumb: the text as in a pipe, no escape sequence, answers typed in line mode.
tmux_clear
log="$TMUX_WORK/sent-dumb"
MARVOC_TAIL="'$WRAPPER' utf-8 '$log' '$MARVOC'" \
  tmux_run_marvoc "$PYTHON" TERM=dumb MARVOC_DRIVE_C="$EXAMPLES"
answer_n_run "TERM=dumb"
log_bytes "$log" | grep -qx 1b && fail "TERM=dumb: an escape sequence was sent"
tmux_screen | grep -qx '? demo.nes' || fail "TERM=dumb: the typed answer is not shown once"
[ "$(tmux_screen | grep -c 'demo.nes')" -eq 1 ] || fail "TERM=dumb: the answer shown twice"
# The line left open is ended on the terminal, so that the prompt comes on a line of its own.
tmux_screen | grep -qx 'Starting CPU Emulation.......' || fail "TERM=dumb: banner not ended"
tr -d '\r' <"$log" | grep -qx 'Marvoc interactive file selector :)' || fail "TERM=dumb: no title"
echo "ok: TERM=dumb"

# NO_COLOR: cursor sequences, no colours.
tmux_clear
log="$TMUX_WORK/sent-no-color"
MARVOC_TAIL="'$WRAPPER' utf-8 '$log' '$MARVOC'" \
  tmux_run_marvoc "$PYTHON" NO_COLOR=1 MARVOC_DRIVE_C="$EXAMPLES"
answer_n_run "NO_COLOR"
grep -qa $'\e\\[[0-9;]*H' "$log" || fail "NO_COLOR: no cursor sequence (the screen was not drawn)"
grep -qa $'\e\\[[0-9;]*m' "$log" && fail "NO_COLOR: a colour sequence was sent"
expect_row 11 "Starting CPU Emulation......."
echo "ok: NO_COLOR"

# Inside tmux in ISO-8859-1: é drawn as e, not one byte from 0x80 up.
locales="$TMUX_WORK/locales"
mkdir -p "$locales"
localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" >/dev/null 2>&1 || true
if [ "$(LOCPATH="$locales" LC_ALL=en_US.ISO-8859-1 locale charmap 2>/dev/null)" = ISO-8859-1 ]; then
  drive="$TMUX_WORK/c"
  mkdir -p "$drive"
  cp "$EXAMPLES/DEMO.NES" "$drive/"
  printf '\251\r\nLDA \202\230\r\n#EOF\r\n' >"$drive/OPCODES.RES"   # A9 prints "LDA éÿ"
  tmux_clear
  log="$TMUX_WORK/sent-tmux"
  MARVOC_TAIL="'$WRAPPER' utf-8 '$log' '$MARVOC'" \
    tmux_run_marvoc "$PYTHON" TMUX=/tmp/tmux-0/default,1,0 PYTHONCOERCECLOCALE=0 \
    LOCPATH="$locales" LC_ALL=en_US.ISO-8859-1 MARVOC_DRIVE_C="$drive"
  tmux_wait_for '^\?$' || fail "tmux ISO-8859-1: no first question"
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "tmux ISO-8859-1: no file question"
  tmux_type "demo.nes"
  tmux_keys Enter
  tmux_wait_for '^Dump opcode output' || fail "tmux ISO-8859-1: no dump question"
  tmux_type "y"
  tmux_keys Enter
  tmux_wait_marvoc_end
  tmux_screen | grep -qx 'LDA ey' || fail "tmux ISO-8859-1: no stand-ins for é and ÿ"
  log_bytes "$log" | grep -q '^[89a-f]' && fail "tmux ISO-8859-1: a byte from 0x80 up was sent"
  echo "ok: tmux in ISO-8859-1"
else
  echo "skipped: tmux in ISO-8859-1 (no locale sources here: install the locales package)"
fi
echo "terminal kinds: ok"

#!/usr/bin/env bash
# The screen on terminals that do not speak UTF-8: under LANG=C, LC_ALL=POSIX and an ISO-8859-1
# locale, the program runs on a terminal of that character set (charset_terminal.py between it
# and the pane). What it writes holds no byte 0x80-0x9F and no 0xFF, which some 8-bit terminals
# swallow (in C and POSIX none from 0x80 up); a row of glyphs (control glyphs, box drawing,
# accented letters, shades, signs) fills exactly the 80 cells of its row, each glyph its own
# character in the set or an ASCII stand-in; typed characters are read in the set.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: charsets.sh path/to/marvoc}")
WRAPPER=$(realpath "$(dirname "$0")/../lib/charset_terminal.py")
PYTHON=$(python3 -c 'import sys; print(sys.executable)')

tmux_start 80 25

# Drive C: OPCODES.RES with one record, for opcode byte 1, whose text is 80 glyphs, and a
# cartridge whose program ROM holds that byte once (the zero bytes have no record).
drive="$TMUX_WORK/c"
mkdir -p "$drive"
glyphs='\001\002\003\004\005\006\010\016\017\020\021\022\023\024\025\026\027\030\031\033\177'
glyphs+='\311\315\273\272\310\274\263\304\332\277\300\331\305'
glyphs+='\200\201\202\203\204\205\206\207\210\211\212\216\217\220\231\232\240\241\242\243\244\245'
glyphs+='\260\261\262\333\334\335\336\337\376'
glyphs+='\340\341\343\346\361\370\375\233\234\235\237\250\253\254\230'
printf "\\001\\r\\n${glyphs}\\r\\n#EOF\\r\\n" >"$drive/OPCODES.RES"
{ printf 'NES\032\001\001\001\000\000\000\000\000\000\000\000\000\001'; head -c 24575 /dev/zero; } \
  >"$drive/GLYPHS.NES"

# The glyph row as the terminal shows it: ASCII, and ISO-8859-1 with its own characters.
ascii_row='oOv***#d*><|!PS-|^v<^'       # control glyphs 1-6, 8, 14-25, 27, 127
ascii_row+='+-+|++|-+++++'              # box drawing
ascii_row+='CueaaaaceeeAAEOUaiounN'     # accented letters
ascii_row+='#########'                  # shades and blocks
ascii_row+='aBnu+o2cLYf???y'           # Greek letters and signs, y with diaeresis
latin1_row='oOv***#d*><|!¶§-|^v<^'
latin1_row+='+-+|++|-+++++'
latin1_row+='ÇüéâäàåçêëèÄÅÉÖÜáíóúñÑ'
latin1_row+='#########'
latin1_row+='aßnµ±°²¢£¥f¿½¼y'          # ÿ would be 0xFF, which 8-bit terminals may swallow

# run_in_charset NAME CODEC ROW ENV...: one run to the end of the dump on a terminal of that
# character set, checking what it shows and the bytes it was sent.
run_in_charset() {
  local name=$1 codec=$2 row=$3
  shift 3
  local log="$TMUX_WORK/sent-$name"
  # PYTHONCOERCECLOCALE=0: in the C locale Python would otherwise put LC_CTYPE=C.UTF-8 into the
  # environment that the program inherits.
  tmux_clear
  MARVOC_TAIL="'$WRAPPER' $codec '$log' '$MARVOC'" \
    tmux_run_marvoc "$PYTHON" "$@" PYTHONCOERCECLOCALE=0 MARVOC_DRIVE_C="$drive"
  tmux_wait_for '^\?$' || fail "$name: no first question"
  expect_row 3 "Please type in the path for your nes roms. (Enter for C:)"
  if [ "$codec" = iso-8859-1 ]; then
    # é is read as its glyph and echoed as é; ¤ has no glyph (the bell); then erased again.
    tmux_type "é¤x"
    tmux_wait_for '^\? éx$' || fail "$name: typed é not echoed"
    tmux_keys BSpace BSpace
    tmux_wait_for '^\?$' || fail "$name: typed text not erased"
  fi
  tmux_keys Enter
  tmux_wait_for '^Load which file\?$' || fail "$name: no file question"
  tmux_type "glyphs.nes"
  tmux_keys Enter
  tmux_wait_for '^Dump opcode output' || fail "$name: no dump question"
  tmux_type "y"
  tmux_keys Enter
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 0 ] || fail "$name: exit status $MARVOC_STATUS"
  # What was drawn stays: the glyph row, then the shell's prompt where the run left the cursor.
  local r
  r=$(tmux_screen | grep -n '^Starting CPU Emulation' | cut -d: -f1)
  [ -n "$r" ] || fail "$name: no emulation line"
  expect_row $((r + 1)) "$row"
  expect_row $((r + 2)) '$'
  tmux_screen | grep -q $'\uFFFD' && fail "$name: the terminal got bytes it cannot show"

  local high
  if [ "$codec" = ascii ]; then high='^[89a-f]'; else high='^[89]\|^ff'; fi
  od -An -v -tx1 "$log" | tr -s ' ' '\n' | grep -q "$high" &&
    fail "$name: bytes sent: $(od -An -v -tx1 "$log" | tr -s ' ' '\n' | grep "$high" | sort -u | tr '\n' ' ')"
  echo "ok: $name"
}

run_in_charset LANG=C ascii "$ascii_row" -u LC_ALL LANG=C
run_in_charset POSIX ascii "$ascii_row" LC_ALL=POSIX

# An ISO-8859-1 locale, compiled for this test alone when the machine has the locale sources.
locales="$TMUX_WORK/locales"
mkdir -p "$locales"
localedef -i en_US -f ISO-8859-1 "$locales/en_US.ISO-8859-1" >/dev/null 2>&1 || true
if [ "$(LOCPATH="$locales" LC_ALL=en_US.ISO-8859-1 locale charmap 2>/dev/null)" = ISO-8859-1 ]; then
  run_in_charset ISO-8859-1 iso-8859-1 "$latin1_row" LOCPATH="$locales" LC_ALL=en_US.ISO-8859-1
else
  echo "skipped: ISO-8859-1 (no locale sources here: install the locales package)"
fi
echo "character sets: ok"

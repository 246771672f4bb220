#!/usr/bin/env bash
# The 80x25 screen on terminals of other sizes: a listing that scrolls past row 24 keeps row 25
# blank; a larger terminal shows the screen in its top-left corner and nothing elsewhere; a
# smaller one shows what fits and still runs; a size change while a question waits redraws
# the screen.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: window_sizes.sh path/to/marvoc}")

# run_to_listing: starts the program and lists MANY (120 images, 30 listing rows).
run_to_listing() {
  tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  tmux_wait_for '^\?$' || fail "no first question"
  tmux_type "MANY"
  tmux_keys Enter
}

end_with_break() {
  tmux_keys C-c
  tmux_end_closing_prompt
  tmux_wait_marvoc_end
  [ "$MARVOC_STATUS" -eq 130 ] || fail "exit status $MARVOC_STATUS"
}

tmux_start 80 25
make_drive "$TMUX_WORK/c"

# 80x25: the listing scrolls rows 1-24; row 25 stays blank.
run_to_listing
tmux_wait_for '^Load which file\?$' || fail "no file question"
expect_row 20 'R117    .NES      R118    .NES      R119    .NES      R120    .NES'
expect_row 21 ''
tmux_row 22 | grep -qE '^ [0-9]+ Bytes free$' || fail "row 22: $(tmux_row 22)"
expect_row 23 'Load which file?'
expect_row 24 '?'
expect_row 25 ''
tmux_screen | grep -q '^Marvoc' && fail "the title did not scroll away"
# Answer the file question so that the answer line scrolls too.
tmux_type "R001.NES"
tmux_keys Enter
tmux_wait_for '^Dump opcode output' || fail "no dump question"
expect_row 21 'Load which file?'
expect_row 22 '? R001.NES'
expect_row 23 'Dump opcode output to screen? (y or n)'
expect_row 24 '?'
expect_row 25 ''
end_with_break
echo "ok: 80x25 scroll"

# A larger terminal: the screen in the top-left corner.
tmux_clear
tmux_resize 100 30
run_to_listing
tmux_wait_for '^Load which file\?$' || fail "no file question (100x30)"
expect_row 23 'Load which file?'
expect_row 24 '?'
for r in 25 26 27 28 29 30; do expect_row $r ''; done
[ "$(tmux_screen | awk 'length > 80' | wc -l)" -eq 0 ] || fail "something drawn right of column 80"
expect_cursor "1 24 3" "cursor (100x30)"
end_with_break
echo "ok: 100x30"

# A smaller terminal: what fits is shown, the program still runs.
tmux_clear
tmux_resize 60 20
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "no first question (60x20)"
expect_row 3 "Please type in the path for your nes roms. (Enter for C:)"
tmux_keys Enter
tmux_wait_for '^Load which file\?$' || fail "no file question (60x20)"
expect_row 7 'ALPHA   .NES      BETA    .NES'
[ "$(tmux_screen | awk 'length > 60' | wc -l)" -eq 0 ] || fail "rows wider than the terminal"
# Scrolled past the bottom of the small terminal: keys still work.
tmux_type "x"
tmux_keys Enter
tmux_wait_for '^Dump opcode output to screen\? \(y or n\)$' || fail "no dump question (60x20)"
end_with_break
echo "ok: 60x20"

# A small window while an answer is typed. After eight refused answers the question is on row
# 24, below the window: the part shown follows the cursor, so the typed text is in view at the
# cursor, also past the window's right edge. Back at 80x25 the whole screen is shown.

# wait_question TEXT [ABOVE]: waits until the cursor's row shows TEXT (and the row above ABOVE).
wait_question() {
  local deadline=$((SECONDS + 10)) row
  while :; do
    row=$(tmux_cursor | cut -d' ' -f2)
    if [ "$(tmux_row "$row")" = "$1" ] && { [ $# -lt 2 ] || [ "$(tmux_row $((row - 1)))" = "$2" ]; }; then
      return 0
    fi
    [ $SECONDS -le $deadline ] || fail "cursor row: '$(tmux_row "$row")', expected '$1'"
    sleep 0.05
  done
}

answer=$(printf 'abcdefghij%.0s' 1 2 3 4 5 6 7)  # 70 characters: "? " and it fill 72 columns
for size in "60 20" "40 12"; do
  read -r columns rows <<<"$size"
  tmux_resize "$columns" "$rows"
  tmux_clear
  tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  tmux_wait_for '^\?$' || fail "no first question (${columns}x$rows)"
  for i in 1 2 3 4 5 6 7 8; do
    tmux_type "a,b"
    wait_question "? a,b"
    tmux_keys Enter
    wait_question "?" "Redo from start"
  done
  tmux_type "abc"
  wait_question "? abc"
  expect_cursor "1 $rows 6" "short answer (${columns}x$rows)"
  # The rest of the answer: the row ends with its last characters, the cursor right after them.
  tmux_type "${answer:3}"
  expect_cursor "1 $rows $columns" "long answer (${columns}x$rows)"
  expect_row "$rows" "${answer: -$((columns - 1))}"
  tmux_resize 80 25
  for r in $(seq 1 23); do
    case $((r % 3)) in
      0) expect_row "$r" "? a,b" ;;
      1) expect_row "$r" "" ;;
      2) expect_row "$r" "Redo from start" ;;
    esac
  done
  expect_row 24 "? $answer"
  expect_row 25 ""
  expect_cursor "1 24 73" "cursor back at 80x25"
  end_with_break
  echo "ok: answer in view at ${columns}x$rows"
done

# A size change while a question waits: the screen is drawn again in full. Text scribbled on
# the terminal behind the program's back shows whether it was: only a full redraw removes it.
tmux_clear
tmux_resize 80 25
tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_for '^\?$' || fail "no first question (resize)"
tmux_keys Enter
tmux_wait_for '^Load which file\?$' || fail "no file question (resize)"
expect_cursor "1 10 3" "cursor before the size changes"
before=$(tmux_screen)
printf '\033[1;1HSCRIBBLED\033[12;1HSCRIBBLED' >"$(tmux_cmd display-message -p '#{pane_tty}')"
tmux_wait_for '^SCRIBBLED' || fail "could not scribble on the terminal"
tmux_resize 30 10
tmux_wait_for '^Marvoc interactive file select$' || fail "not drawn again at 30x10"
tmux_resize 80 25
deadline=$((SECONDS + 30))
while [ "$(tmux_screen)" != "$before" ]; do
  [ $SECONDS -le $deadline ] || fail "screen not drawn again after the size changes"
  sleep 0.05
done
expect_cursor "1 10 3" "cursor after the size changes"
echo "ok: resize redraw"
echo "window sizes: ok"

# Helpers for the tests/tmux/*.sh scripts: marvoc on a real terminal, a private tmux server
# running one bash pane of a given size. Source this file; every helper works on that pane.
#
# The scripts run beside the rest of the test suite, so nothing here waits a fixed time for the
# program: every helper polls for what it expects, with a generous deadline that only a failing
# test reaches.
#
#   tmux_start COLUMNS ROWS      starts the server (killed again when the script exits)
#   tmux_type TEXT...            types literal text into the pane
#   tmux_keys KEY...             sends tmux key names (Enter, Left, C-c, ...)
#   tmux_screen                  prints the pane's rows (trailing blanks trimmed)
#   tmux_wait_for REGEX [SECS]   waits until the pane shows a line matching REGEX
#   tmux_run_marvoc PROG ENV...  runs PROG in the pane with the given VAR=value settings,
#                                saving the terminal modes before and after and the exit status;
#                                MARVOC_TAIL, if set, follows PROG on the command line
#                                (redirections, a pipe); RUN_TAIL follows the command that
#                                runs the script (2>/dev/null keeps its job messages off)
#   tmux_wait_marvoc_end [SECS]  waits for that run to end; sets MARVOC_STATUS
#   tmux_run_to_answer WHAT PROG ENV...
#                                runs PROG as tmux_run_marvoc does and types "ab" at the first
#                                question (WHAT names the case when that fails)
#   tmux_wait_key_wait [SECS]    waits until the program sleeps waiting for a key
#   tmux_end_closing_prompt      waits for "Hit any key to return to system" and the wait for
#                                the key after it, then presses one key
#   tmux_row N                   prints row N of the pane (from 1)
#   expect_row N TEXT            fails unless row N is exactly TEXT (trailing blanks trimmed)
#   tmux_cursor                  prints "VISIBLE ROW COLUMN" of the pane's cursor (1 = shown)
#   expect_cursor "V R C" [WHAT] fails unless the cursor comes to be that
#   tmux_resize COLUMNS ROWS     changes the pane's size
#   tmux_clear                   clears the pane with the shell (Ctrl-L) and waits for it
#   marvoc_pid                   the pid of the program running in the pane
#   fail MESSAGE                 prints the message and the pane, and fails the test

export LC_ALL=C.UTF-8
TMUX_SOCKET="marvoc-test-$$"
TMUX_WORK="$(mktemp -d)"

tmux_cmd() { tmux -u -L "$TMUX_SOCKET" -f /dev/null "$@"; }

tmux_stop() {
  tmux_cmd kill-server >/dev/null 2>&1 || true
  # A script still running in the pane may write its last files while they are removed.
  local tries
  for tries in 1 2 3 4 5 6 7 8 9 10; do
    rm -rf "$TMUX_WORK" 2>/dev/null && return 0
    sleep 0.1
  done
  rm -rf "$TMUX_WORK"
}

tmux_start() {
  local columns=$1 rows=$2
  trap tmux_stop EXIT
  tmux_cmd new-session -d -x "$columns" -y "$rows" \
    "env -i PATH='$PATH' HOME='$TMUX_WORK' TERM=screen LC_ALL=C.UTF-8 HISTFILE=/dev/null PS1='$ ' bash --norc --noprofile"
  # No status line: the pane gets every row of the window.
  tmux_cmd set-option -g status off
  tmux_cmd resize-window -x "$columns" -y "$rows" >/dev/null 2>&1 || true
  tmux_wait_for '^\$' || fail "the shell did not start"
}

tmux_type() { tmux_cmd send-keys -l -- "$*"; }
tmux_keys() { tmux_cmd send-keys -- "$@"; }
tmux_screen() { tmux_cmd capture-pane -p; }

tmux_row() { tmux_screen | sed -n "${1}p"; }

# Polls a moment, since a frame may reach the pane in more than one piece.
expect_row() {
  local got deadline=$((SECONDS + 5))
  while got=$(tmux_row "$1") && [ "$got" != "$2" ]; do
    [ $SECONDS -le $deadline ] || fail "row $1 is '$got', expected '$2'"
    sleep 0.05
  done
}

tmux_cursor() {
  tmux_cmd display-message -p '#{cursor_flag} #{e|+:#{cursor_y},1} #{e|+:#{cursor_x},1}'
}

expect_cursor() {
  local got deadline=$((SECONDS + 5))
  while got=$(tmux_cursor) && [ "$got" != "$1" ]; do
    [ $SECONDS -le $deadline ] || fail "${2:-cursor}: '$got', expected '$1'"
    sleep 0.05
  done
}

tmux_resize() { tmux_cmd resize-window -x "$1" -y "$2"; }

tmux_clear() {
  tmux_keys C-l
  tmux_wait_for '^\$$' || fail "no shell prompt after clearing"
}

# The pane runs bash, which runs run.sh, which runs the program (env replaces itself with it),
# or a wrapper that runs it (charset_terminal.py).
marvoc_pid() {
  local script wrapper pid
  script=$(pgrep -P "$(tmux_cmd display-message -p '#{pane_pid}')" | head -1)
  [ -n "$script" ] || return 1
  pid=$(pgrep -x -P "$script" marvoc | head -1)
  if [ -z "$pid" ]; then
    wrapper=$(pgrep -P "$script" | head -1)
    [ -n "$wrapper" ] && pid=$(pgrep -x -P "$wrapper" marvoc | head -1)
  fi
  [ -n "$pid" ] && echo "$pid"
}

# The program sleeps only while it waits for a key (its drawing never fills the pane's
# buffer for long), so a sleeping process has read everything before the wait.
tmux_wait_key_wait() {
  local seconds=${1:-30} pid state
  local deadline=$((SECONDS + seconds))
  while :; do
    pid=$(marvoc_pid) || pid=
    if [ -n "$pid" ]; then
      state=$(sed 's/.*) //' "/proc/$pid/stat" 2>/dev/null | cut -d' ' -f1) || state=
      [ "$state" = S ] && return 0
    fi
    [ $SECONDS -le $deadline ] || fail "the program did not come to wait for a key"
    sleep 0.05
  done
}

# The prompt is drawn before the pause and the discarding of typed-ahead keys, so a key sent
# as soon as it shows could be thrown away: wait until the program waits for the key.
tmux_end_closing_prompt() {
  tmux_wait_for '^Hit any key to return to system$' || fail "no closing prompt"
  tmux_wait_key_wait
  tmux_keys "${1:-x}"
}

tmux_wait_for() {
  local regex=$1 seconds=${2:-30}
  local deadline=$((SECONDS + seconds))
  while [ $SECONDS -le $deadline ]; do
    if tmux_screen | grep -qE -- "$regex"; then return 0; fi
    sleep 0.05
  done
  return 1
}

tmux_run_marvoc() {
  local program=$1
  shift
  rm -f "$TMUX_WORK/status"
  # A script of its own, so that an interactive shell's reaction to a child ended by SIGINT
  # (dropping the rest of the command line) cannot lose the status.
  cat >"$TMUX_WORK/run.sh" <<SCRIPT
stty -g >'$TMUX_WORK/modes.before'
env $* '$program' ${MARVOC_TAIL:-}
echo \${PIPESTATUS[0]} >'$TMUX_WORK/status.tmp'
stty -g >'$TMUX_WORK/modes.after'
mv '$TMUX_WORK/status.tmp' '$TMUX_WORK/status'
SCRIPT
  tmux_type "bash '$TMUX_WORK/run.sh' ${RUN_TAIL:-}"
  tmux_keys Enter
}

tmux_run_to_answer() {
  local what=$1
  shift
  tmux_run_marvoc "$@"
  tmux_wait_for '^\?$' || fail "$what: no first question"
  tmux_type "ab"
  tmux_wait_for '^\? ab$' || fail "$what: typing not shown"
}

tmux_wait_marvoc_end() {
  local seconds=${1:-60}
  local deadline=$((SECONDS + seconds))
  while [ ! -f "$TMUX_WORK/status" ]; do
    [ $SECONDS -le $deadline ] || fail "marvoc did not end within $seconds s"
    sleep 0.05
  done
  MARVOC_STATUS=$(cat "$TMUX_WORK/status")
  cmp -s "$TMUX_WORK/modes.before" "$TMUX_WORK/modes.after" ||
    fail "terminal modes not restored: $(cat "$TMUX_WORK/modes.before") -> $(cat "$TMUX_WORK/modes.after")"
}

fail() {
  echo "FAIL: $*" >&2
  echo "--- pane:" >&2
  tmux_screen >&2 2>/dev/null || true
  echo "---" >&2
  exit 1
}

# make_drive DIR: a drive C for the dialogue: two cartridge images at its root, a directory ROMS
# with one, a directory MANY with 120 (a listing that scrolls the screen), and the shipped
# opcode resource file when there is one.
make_drive() {
  local dir=$1 i
  mkdir -p "$dir/ROMS" "$dir/MANY"
  make_rom "$dir/ALPHA.NES"
  make_rom "$dir/BETA.NES"
  make_rom "$dir/ROMS/GAME.NES"
  for i in $(seq -w 1 120); do make_rom "$dir/MANY/R$i.NES"; done
  local repo
  repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  if [ -f "$repo/examples/OPCODES.RES" ]; then cp "$repo/examples/OPCODES.RES" "$dir/"; fi
}

# make_rom FILE: an iNES image with one 16 KiB program bank and one 8 KiB video bank.
make_rom() {
  { printf 'NES\032\001\001\001\000\000\000\000\000\000\000\000\000'; head -c 24576 /dev/zero; } >"$1"
}

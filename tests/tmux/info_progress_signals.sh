#!/usr/bin/env bash
# The progress line of marvoc --info on a terminal does not outlive the run: every signal that
# ends a process, sent from outside during a long scan, erases it before the program ends with
# 128+N; a stop (Ctrl-Z) erases it before the shell says the job stopped, and fg draws it again;
# SIGSTOP, which nothing can catch, leaves it, and the continue draws it afresh.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: info_progress_signals.sh path/to/marvoc}")

ulimit -c 0
SIGNALS="HUP INT QUIT USR1 USR2 ALRM TERM XCPU VTALRM PROF IO PWR STKFLT RTMIN RTMAX PIPE XFSZ
  ABRT TRAP SYS"
# A sanitizer build reports the faults itself.
LC_ALL=C grep -qa __asan_init "$MARVOC" || SIGNALS="$SIGNALS SEGV BUS FPE ILL"

tmux_start 80 24
roms="$TMUX_WORK/roms"
mkdir -p "$roms"
# Sparse images of 64 GB: no disk space, and a scan far longer than any of these cases.
printf 'NES\032\001\001\000\000\000\000\000\000\000\000\000\000' >"$roms/big.nes"
truncate -s 64G "$roms/big.nes"
PROGRESS="^marvoc: 0 of 1 files: $roms/big\.nes\$"

# start_scan WHAT: a scan whose progress line is on the pane.
start_scan() {
  tmux_clear
  # The script's messages about a job ended by a signal would write over the line.
  RUN_TAIL="2>/dev/null" MARVOC_TAIL="--info '$roms' >/dev/null 2>/dev/tty" tmux_run_marvoc "$MARVOC"
  tmux_wait_for "$PROGRESS" 30 || fail "$1: no progress line"
}

# expect_erased WHAT: the pane shows no progress line.
expect_erased() {
  ! tmux_screen | grep -q ' files: ' || fail "$1: the progress line was left on the screen"
}

for signal in $SIGNALS; do
  start_scan "SIG$signal"
  kill -s "$signal" "$(marvoc_pid)"
  tmux_wait_marvoc_end
  expected=$((128 + $(kill -l "$signal")))
  [ "$MARVOC_STATUS" -eq "$expected" ] || fail "SIG$signal: exit status $MARVOC_STATUS"
  tmux_wait_for '^\$ *$' || fail "SIG$signal: no prompt"
  expect_erased "SIG$signal"
  echo "ok: SIG$signal"
done

# Ctrl-Z: erased before the shell's "Stopped"; fg draws it again; SIGTERM then ends the run.
# Typed at the prompt, so that the shell waits on the program itself, as a user's shell does:
# through run.sh it would say "Stopped" as soon as the script stops, which may come before the
# program has erased its line.
tmux_clear
tmux_type "'$MARVOC' --info '$roms' >/dev/null"
tmux_keys Enter
tmux_wait_for "$PROGRESS" 30 || fail "Ctrl-Z: no progress line"
tmux_keys C-z
tmux_wait_for 'Stopped' || fail "Ctrl-Z: the job did not stop"
expect_erased "Ctrl-Z"
echo "ok: erased on a stop"
tmux_type "fg"
tmux_keys Enter
tmux_wait_for "$PROGRESS" 10 || fail "fg: the progress line was not drawn again"
echo "ok: drawn again on continue"
kill -s TERM "$(pgrep -x -P "$(tmux_cmd display-message -p '#{pane_pid}')" marvoc)"
tmux_wait_for '^\$ *$' || fail "SIGTERM after fg: no prompt"
tmux_type 'echo "status=$?"'
tmux_keys Enter
tmux_wait_for '^status=143$' 10 || fail "after fg: the exit status was not 143"
expect_erased "SIGTERM after fg"

# SIGSTOP cannot be caught; the continue draws the line again over whatever came meanwhile.
start_scan "SIGSTOP"
pid=$(marvoc_pid)
kill -s STOP "$pid"
printf '\r%-60s\r' 'written over by another program' >"$(tmux_cmd display-message -p '#{pane_tty}')"
tmux_wait_for 'written over by another program' 5 || fail "SIGSTOP: could not write on the pane"
kill -s CONT "$pid"
tmux_wait_for "$PROGRESS" 10 || fail "SIGCONT: the progress line was not drawn again"
echo "ok: drawn again after SIGSTOP"
kill -s INT "$pid"
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "SIGINT after SIGSTOP: exit status $MARVOC_STATUS"
expect_erased "SIGINT after SIGSTOP"
echo "info_progress_signals: ok"

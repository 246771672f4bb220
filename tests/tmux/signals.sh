#!/usr/bin/env bash
# Every signal whose default action ends a process, sent from outside while the program waits
# at a question: the terminal is handed back as it was found (modes, cursor shown, colours
# reset) and the program ends as the signal ends a process; one ignored by whoever started the
# program is ignored.
set -euo pipefail
source "$(dirname "$0")/../lib/tmux.sh"
MARVOC=$(realpath "${1:?usage: signals.sh path/to/marvoc}")

# The terminating signals, those that dump core included (no core files here).
ulimit -c 0
SIGNALS="HUP INT QUIT ILL TRAP ABRT USR1 USR2 PIPE ALRM TERM STKFLT XCPU XFSZ VTALRM PROF IO PWR
  SYS RTMIN RTMAX"
# A sanitizer build reports the faults itself.
LC_ALL=C grep -qa __asan_init "$MARVOC" || SIGNALS="$SIGNALS SEGV BUS FPE"

tmux_start 80 25
make_drive "$TMUX_WORK/c"
for signal in $SIGNALS; do
  tmux_clear
  tmux_run_to_answer "SIG$signal" "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
  pid=$(marvoc_pid)
  [ -n "$pid" ] || fail "SIG$signal: no program running"
  kill -s "$signal" "$pid"
  tmux_wait_marvoc_end
  expected=$((128 + $(kill -l "$signal")))
  [ "$MARVOC_STATUS" -eq "$expected" ] || fail "SIG$signal: exit status $MARVOC_STATUS"
  [ "$(tmux_cursor | cut -d' ' -f1)" = 1 ] || fail "SIG$signal: cursor left hidden"
  # Colours reset: the shell's text after the end carries no attributes.
  tmux_type "echo after-$signal"
  tmux_keys Enter
  tmux_wait_for "^after-$signal\$" || fail "SIG$signal: shell does not echo typing"
  tmux_cmd capture-pane -p -e | grep "^after-$signal" | grep -q $'\e' && fail "SIG$signal: colours not reset"
  echo "ok: SIG$signal"
done

# A signal that was ignored when the program was started (as nohup does with SIGHUP) stays
# ignored: the run goes on.
tmux_clear
tmux_run_to_answer "ignored SIGHUP" "$MARVOC" --ignore-signal=HUP MARVOC_DRIVE_C="$TMUX_WORK/c"
kill -s HUP "$(marvoc_pid)"
# A pending signal is acted on before the next key is read, so the echo proves it was ignored.
tmux_type "c"
tmux_wait_for '^\? abc$' || fail "ignored SIGHUP: the program did not go on"
tmux_keys C-c
tmux_end_closing_prompt
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq 130 ] || fail "ignored SIGHUP: exit status $MARVOC_STATUS"
echo "ok: ignored SIGHUP"

# A real limit rather than kill: standard output into a file under a 1 KiB file-size limit,
# reached while the listing of 120 images is written (the shell keeps the limit: this runs last).
tmux_clear
tmux_type "ulimit -f 1"
tmux_keys Enter
MARVOC_TAIL=">'$TMUX_WORK/out'" tmux_run_marvoc "$MARVOC" MARVOC_DRIVE_C="$TMUX_WORK/c"
tmux_wait_key_wait
tmux_type "MANY"
tmux_keys Enter
tmux_wait_marvoc_end
[ "$MARVOC_STATUS" -eq $((128 + $(kill -l XFSZ))) ] || fail "file-size limit: exit status $MARVOC_STATUS"
[ "$(tmux_cursor | cut -d' ' -f1)" = 1 ] || fail "file-size limit: cursor left hidden"
echo "ok: file-size limit"
echo "signals: ok"

#!/usr/bin/env bash
# Runs that share one answer file or one pipe: standard input is read one byte at a time, so
# each run takes exactly its own answers and leaves the rest to the next reader. The output of
# two runs in a row is the output of each run alone, byte for byte.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"
cp "$REPO/examples/OPCODES.RES" "$C/OPCODES.RES"
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000\251\005\002\000\215\000\002' \
  >"$C/GAME.NES"

FIRST='\rgame.nes\rn\r'
SECOND='\rgame.nes\ry\r'

# alone INPUT OUT: one run on INPUT (printf %b escapes), its output in OUT; must end with 0.
alone() {
  run_marvoc "$1"
  expect_status "alone $1" 0
  cp "$WORK/out" "$2"
}
alone "$FIRST" "$WORK/first"
alone "$SECOND" "$WORK/second"
cat "$WORK/first" "$WORK/second" >"$WORK/expected"
printf 'left over\n' >>"$WORK/expected"

# Two runs and then cat, the three of them reading one standard input.
printf '%b' "${FIRST}${SECOND}left over\n" >"$WORK/answers"
two_runs='cd "$1" && "$2"; s1=$?; "$2"; s2=$?; cat; echo "$s1 $s2" >"$1/statuses"'

setsid -w env MARVOC_DRIVE_C="$C" bash -c "$two_runs" - "$WORK" "$MARVOC" \
  <"$WORK/answers" >"$WORK/actual" 2>"$WORK/err" || true
compare_expected answer-file
check answer-file-statuses [ "$(cat "$WORK/statuses")" = "0 0" ]

cat "$WORK/answers" | setsid -w env MARVOC_DRIVE_C="$C" bash -c "$two_runs" - "$WORK" "$MARVOC" \
  >"$WORK/actual" 2>"$WORK/err" || true
compare_expected pipe
check pipe-statuses [ "$(cat "$WORK/statuses")" = "0 0" ]

# A pipe whose writer sends one byte at a time, with pauses: the same output.
python3 - "$WORK/answers" <<'PY' | setsid -w env MARVOC_DRIVE_C="$C" bash -c "$two_runs" - "$WORK" "$MARVOC" >"$WORK/actual" 2>"$WORK/err" || true
import os, sys, time
for byte in open(sys.argv[1], "rb").read():
    os.write(1, bytes([byte]))
    time.sleep(0.002)
PY
compare_expected slow-pipe
check slow-pipe-statuses [ "$(cat "$WORK/statuses")" = "0 0" ]

finish

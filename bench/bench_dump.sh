#!/usr/bin/env bash
# The program-ROM dump at full size: a 255-bank image (4 MB of random bytes), measured side by
# side with the floor program (bench/dump_floor.cpp: map, 256-entry table, 64 KB buffer):
#  - marvoc "y" with standard output redirected to a file, against the floor's run;
#  - marvoc "n" (the walk without printing), against the floor's run;
#  - marvoc "y" on an 80x25 tmux pane, against marvoc's redirected run.
# The floor's output must equal the part of marvoc's "y" output after the emulation banner.
# Prints the best of several runs of each, the ratios against the goals, and the peak memory.
#
# Usage: bash bench/bench_dump.sh <build dir>
set -euo pipefail

build=$(realpath "${1:-build}")
repo=$(cd "$(dirname "$0")/.." && pwd)
marvoc="$build/marvoc"
[ -x "$marvoc" ] || { echo "no program at $marvoc (build first)" >&2; exit 1; }
cmake --build "$build" --target dump_floor >/dev/null
floor="$build/dump_floor"
runs=${BENCH_RUNS:-7}

work=$(mktemp -d)
socket="marvoc-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# Drive C: the image and the shipped resource file.
mkdir -p "$work/c"
cp "$repo/examples/OPCODES.RES" "$work/c/OPCODES.RES"
python3 - "$work/c/BENCH.NES" <<'PY'
import random, sys
banks = 255
header = b"NES\x1a" + bytes([banks, 0, 0, 0]) + bytes(8)
body = random.Random(6502).randbytes(banks * 16384)
open(sys.argv[1], "wb").write(header + body)
PY
printf '\rBENCH.NES\ry\r' >"$work/answers-y"
printf '\rBENCH.NES\rn\r' >"$work/answers-n"

# Peak memory comes from GNU time: a small C program that forks, so its own pages hardly count
# in the child's figure (a Python parent's would).
if [ ! -x /usr/bin/time ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null 2>&1 || true
fi

# measure OUT IN CMD...: runs CMD $runs times with standard input IN and standard output OUT,
# in a session of its own (no controlling terminal); prints the best wall time in seconds and
# the largest peak resident set in KB ("?" without GNU time).
measure() {
  python3 - "$work/peak" "$runs" "$@" <<'PY'
import os, subprocess, sys, time
peak_path, runs, out_path, in_path, cmd = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5:]
have_time = os.access("/usr/bin/time", os.X_OK)
if have_time:
    cmd = ["/usr/bin/time", "-f", "%M", "-o", peak_path] + cmd
best, peak = None, 0
for _ in range(runs):
    with open(in_path, "rb") as stdin, open(out_path, "wb") as stdout:
        start = time.perf_counter()
        code = subprocess.run(cmd, stdin=stdin, stdout=stdout, stderr=subprocess.DEVNULL,
                              start_new_session=True).returncode
        elapsed = time.perf_counter() - start
    if code != 0:
        sys.exit(f"{cmd} exited with {code}")
    best = elapsed if best is None else min(best, elapsed)
    if have_time:
        peak = max(peak, int(open(peak_path).read().split()[-1]))
print(f"{best:.4f} {peak if have_time else '?'}")
PY
}

cd "$work"
read -r floor_time floor_peak < <(measure "$work/floor.out" /dev/null "$floor" "$work/c/BENCH.NES" "$work/c/OPCODES.RES")
read -r y_time y_peak < <(measure "$work/y.out" "$work/answers-y" env MARVOC_DRIVE_C="$work/c" "$marvoc")
read -r n_time n_peak < <(measure "$work/n.out" "$work/answers-n" env MARVOC_DRIVE_C="$work/c" "$marvoc")

# The same bytes: marvoc's output after the banner is the floor's output.
identical=no
python3 - "$work/y.out" "$work/floor.out" <<'PY' && identical=yes
import sys
marvoc, floor = (open(p, "rb").read() for p in sys.argv[1:3])
banner = b"Starting CPU Emulation......."
at = marvoc.find(banner)
sys.exit(0 if at >= 0 and marvoc[at + len(banner):] == floor and len(floor) > 0 else 1)
PY

# The "y" run on a terminal: the program's standard output is an 80x25 tmux pane, its standard
# input the answers file. The pane's own command times the run, so tmux start-up is not counted.
tty_time=""
if command -v tmux >/dev/null 2>&1; then
  cat >"$work/tty-run.py" <<'PY'
import os, subprocess, sys, time
marvoc, answers, marker = sys.argv[1:4]
start = time.perf_counter()
with open(answers, "rb") as stdin:
    subprocess.run([marvoc], stdin=stdin)
elapsed = time.perf_counter() - start
open(marker + ".tmp", "w").write(f"{elapsed:.4f}")
os.rename(marker + ".tmp", marker)
PY
  for round in $(seq 1 "$runs"); do
    marker="$work/tty-$round"
    tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 \
      "cd '$work' && LC_ALL=C.UTF-8 MARVOC_DRIVE_C='$work/c' python3 '$work/tty-run.py' '$marvoc' '$work/answers-y' '$marker'"
    for _ in $(seq 1 1200); do
      [ -e "$marker" ] && break
      sleep 0.1
    done
    tmux -L "$socket" kill-server 2>/dev/null || true
    [ -e "$marker" ] || { echo "terminal run did not finish" >&2; break; }
    t=$(cat "$marker")
    if [ -z "$tty_time" ] || python3 -c "import sys; sys.exit(0 if $t < $tty_time else 1)"; then
      tty_time=$t
    fi
  done
fi

ratio() { python3 -c "print(f'{$1 / $2:.2f}')"; }
# verdict A B GOAL: whether A / B is within GOAL, judged on the unrounded quotient.
verdict() { python3 -c "print('met' if $1 / $2 <= $3 else 'MISSED')"; }

y_lines=$(grep -c '' "$work/y.out" || true)
echo "image: 255 banks, $((255 * 16384)) bytes of program ROM; \"y\" output $y_lines lines (best of $runs)"
echo "marvoc's mnemonic lines byte-identical to the floor's: $identical"
printf '%-34s %7s s  %6s KB peak\n' "floor \"y\", output to a file" "$floor_time" "$floor_peak"
printf '%-34s %7s s  %6s KB peak  %s x floor (goal <= 1.5: %s)\n' "marvoc \"y\", output to a file" \
  "$y_time" "$y_peak" "$(ratio "$y_time" "$floor_time")" "$(verdict "$y_time" "$floor_time" 1.5)"
printf '%-34s %7s s  %6s KB peak  %s x floor (goal <= 0.5: %s)\n' "marvoc \"n\"" \
  "$n_time" "$n_peak" "$(ratio "$n_time" "$floor_time")" "$(verdict "$n_time" "$floor_time" 0.5)"
if [ -n "$tty_time" ]; then
  printf '%-34s %7s s                 %s x the file run (goal <= 1.5: %s)\n' \
    "marvoc \"y\", 80x25 tmux pane" "$tty_time" "$(ratio "$tty_time" "$y_time")" \
    "$(verdict "$tty_time" "$y_time" 1.5)"
else
  echo "terminal run skipped (no tmux)"
fi
if [ "$y_peak" != "?" ]; then
  peak=$((y_peak > n_peak ? y_peak : n_peak))
  echo "peak memory of the marvoc runs: $peak KB (goal < 16384 KB: $([ "$peak" -lt 16384 ] && echo met || echo MISSED))"
else
  echo "peak memory not measured (no /usr/bin/time)"
fi
[ "$identical" = yes ]

#!/usr/bin/env bash
# The program-ROM dump at full size: a 255-bank image (4 MB of random bytes), measured in
# interleaved rounds against the floor program (bench/dump_floor.cpp: the image mapped and
# populated, each line in a 32-byte slot copied with one fixed 16-byte copy, 1 MB writes):
#  - marvoc "y" with standard output redirected to a file, against the floor's run;
#  - marvoc "n" (the walk without printing), against the floor's run;
#  - marvoc "y" on an 80x25 tmux pane, against marvoc's redirected run of the same round.
# The floor's output must equal the part of marvoc's "y" output after the emulation banner.
# Prints min / median / max over the rounds (BENCH_RUNS, at least 7) and the peak memory.
#
# Usage: bash bench/bench_dump.sh <build dir>
set -euo pipefail

build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/.." && pwd)
marvoc="$build/marvoc"
[ -x "$marvoc" ] || { echo "no program at $marvoc (build first)" >&2; exit 1; }
cmake --build "$build" --target dump_floor >/dev/null
runs=${BENCH_RUNS:-7}
[ "$runs" -ge 7 ] || runs=7

work=$(mktemp -d)
socket="marvoc-bench-$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

if [ ! -x /usr/bin/time ] && [ "$(id -u)" -eq 0 ] && command -v apt-get >/dev/null 2>&1; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -q time >/dev/null 2>&1 || true
fi
tmux_ok=no
if command -v tmux >/dev/null 2>&1; then
  tmux -u -L "$socket" -f /dev/null new-session -d -x 80 -y 25 "sleep 3600"
  tmux -L "$socket" set-option -g status off
  tmux_ok=yes
fi

PYTHONPATH="$here" python3 - "$work" "$repo" "$marvoc" "$build/dump_floor" "$runs" \
  "$socket" "$tmux_ok" <<'PY'
import os, random, subprocess, sys, time
from timing import peak_kb, ratios, run_timed, spread, verdict

work, repo, marvoc, floor, runs, socket, tmux_ok = sys.argv[1:8]
runs = int(runs)
drive = os.path.join(work, "c")
os.mkdir(drive)
with open(os.path.join(repo, "examples", "OPCODES.RES"), "rb") as src:
    open(os.path.join(drive, "OPCODES.RES"), "wb").write(src.read())
banks = 255
image = os.path.join(drive, "BENCH.NES")
header = b"NES\x1a" + bytes([banks, 0, 0, 0]) + bytes(8)
open(image, "wb").write(header + random.Random(6502).randbytes(banks * 16384))
answers = {}
for answer in "yn":
    answers[answer] = os.path.join(work, "answers-" + answer)
    open(answers[answer], "wb").write(b"\rBENCH.NES\r" + answer.encode() + b"\r")
env = dict(os.environ, MARVOC_DRIVE_C=drive)
out = lambda name: os.path.join(work, name)

floor_cmd = [floor, image, os.path.join(drive, "OPCODES.RES")]

# The terminal run: the pane's own command times marvoc, so tmux's work before and after the
# run is not counted; its standard input is the answers file, its standard output the pane.
tty_runner = out("tty-run.py")
open(tty_runner, "w").write(
    "import os, subprocess, sys, time\n"
    "marvoc, answers, marker = sys.argv[1:4]\n"
    "start = time.perf_counter()\n"
    "with open(answers, 'rb') as stdin:\n"
    "    subprocess.run([marvoc], stdin=stdin)\n"
    "elapsed = time.perf_counter() - start\n"
    "open(marker + '.tmp', 'w').write(f'{elapsed:.6f}')\n"
    "os.rename(marker + '.tmp', marker)\n")

def tty_run(round_):
    marker = out(f"tty-{round_}")
    command = (f"cd '{work}' && LC_ALL=C.UTF-8 MARVOC_DRIVE_C='{drive}' python3 '{tty_runner}' "
               f"'{marvoc}' '{answers['y']}' '{marker}'; sleep 3600")
    subprocess.run(["tmux", "-L", socket, "respawn-pane", "-k", command], check=True)
    deadline = time.monotonic() + 120
    while not os.path.exists(marker):
        if time.monotonic() > deadline:
            raise SystemExit("terminal run did not finish")
        time.sleep(0.02)
    return float(open(marker).read())

times = {"floor": [], "y": [], "n": [], "tty": []}
for round_ in range(runs):
    times["floor"].append(run_timed(floor_cmd, "/dev/null", out("floor.out")))
    times["y"].append(run_timed([marvoc], answers["y"], out("y.out"), env))
    times["n"].append(run_timed([marvoc], answers["n"], out("n.out"), env))
    if tmux_ok == "yes":
        times["tty"].append(tty_run(round_))

marvoc_out = open(out("y.out"), "rb").read()
floor_out = open(out("floor.out"), "rb").read()
banner = b"Starting CPU Emulation......."
at = marvoc_out.find(banner)
identical = at >= 0 and len(floor_out) > 0 and marvoc_out[at + len(banner):] == floor_out

peaks = {name: peak_kb(cmd, stdin, out(name + ".peak"), run_env)
         for name, cmd, stdin, run_env in (("floor", floor_cmd, "/dev/null", None),
                                           ("y", [marvoc], answers["y"], env),
                                           ("n", [marvoc], answers["n"], env))}

lines = marvoc_out.count(b"\n")
print(f"image: {banks} banks, {banks * 16384} bytes of program ROM; \"y\" output {lines} "
      f"lines; {runs} interleaved rounds, min / median / max")
print(f"marvoc's mnemonic lines byte-identical to the floor's: {'yes' if identical else 'NO'}")
row = "{:<38} {:>26}   {}"
print(row.format("floor \"y\", output to a file", spread(times["floor"], " s"), ""))
print(row.format("marvoc \"y\", output to a file", spread(times["y"], " s"), ""))
print(row.format("marvoc \"n\"", spread(times["n"], " s"), ""))
if times["tty"]:
    print(row.format("marvoc \"y\", 80x25 tmux pane", spread(times["tty"], " s"), ""))
y_floor = ratios(times["y"], times["floor"])
n_floor = ratios(times["n"], times["floor"])
print(row.format("\"y\" to a file / floor", spread(y_floor, "x", digits=2),
                 verdict(y_floor, 1.5, 1.2)))
print(row.format("\"n\" walk / floor \"y\"", spread(n_floor, "x", digits=2),
                 verdict(n_floor, 0.5, 0.3)))
if times["tty"]:
    tty_file = ratios(times["tty"], times["y"])
    print(row.format("\"y\" on the pane / redirected", spread(tty_file, "x", digits=2),
                     verdict(tty_file, 1.1, 0.9)))
else:
    print("terminal run skipped (no tmux)")
if None not in peaks.values():
    peak = max(peaks["y"], peaks["n"])
    print(f"peak memory: marvoc {peak} KB (\"y\" {peaks['y']}, \"n\" {peaks['n']}), floor "
          f"{peaks['floor']} KB (marvoc under 16384 KB: {'met' if peak < 16384 else 'MISSED'})")
else:
    print("peak memory not measured (no /usr/bin/time)")
sys.exit(0 if identical else 1)
PY

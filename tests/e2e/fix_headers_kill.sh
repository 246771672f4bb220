#!/usr/bin/env bash
# marvoc --fix-headers --write killed with SIGKILL at random moments, run after run, on a tree
# of images that all need a new header: after every kill each image is, byte for byte, the old
# file or the new one; every new one has its old bytes in a backup folder; and anything else
# in the tree is a hidden leftover the next run names and no scan takes for an image. Before
# each run some images are put back to their old bytes so that every run has work to be killed
# in; the kill comes anywhere within the time a whole run takes, or (every other run) within
# 20 ms after the run has backed up a number of images drawn from those it has to write, so
# that kills land while it writes whatever the machine's load.
source "$(dirname "$0")/../lib/e2e.sh"
RUNS=${FIX_KILL_RUNS:-60}
IMAGES=40

python3 "$REPO/tests/lib/fix_headers_fixtures.py" many "$WORK/t" "$IMAGES"
cp -a "$WORK/t" "$WORK/pristine"
T=$WORK/t
ARGS=(--fix-headers --write --dat nes20db.xml roms)

# A whole run, not killed, gives the time to kill within; then the tree goes back to old.
start=$(date +%s%N)
(cd "$T" && "$MARVOC" "${ARGS[@]}" >/dev/null 2>&1) || true
whole_us=$((($(date +%s%N) - start) / 1000))
rm -rf "$T"/marvoc-backup-*
cp -a "$WORK/pristine/roms/." "$T/roms/"

cat >"$WORK/check.py" <<'PY'
import json, os, random, sys
t, pristine, run, phase = sys.argv[1], sys.argv[2], int(sys.argv[3]), sys.argv[4]
expected = json.load(open(pristine + "/expected.json"))
rng = random.Random(run)
backups = [os.path.join(t, d) for d in os.listdir(t) if d.startswith(("marvoc-backup-", "bk"))]
news = 0
for rel, e in sorted(expected.items()):
    old = open(os.path.join(pristine, rel), "rb").read()
    new = bytes.fromhex(e["nes2"]) + old[16:]
    now = open(os.path.join(t, rel), "rb").read()
    if phase == "reset":
        if now == new and rng.random() < 0.5:
            open(os.path.join(t, rel), "wb").write(old)
            now = old
        news += now == new
        continue
    if now not in (old, new):
        sys.exit("run %d: %s is neither the old file nor the new one" % (run, rel))
    if now == new:
        news += 1
        inside = rel[len("roms/"):]
        if not any(os.path.exists(os.path.join(b, inside)) and
                   open(os.path.join(b, inside), "rb").read() == old for b in backups):
            sys.exit("run %d: %s is new but no backup holds its old bytes" % (run, rel))
if phase == "reset":
    print(news)
if phase == "check":
    for folder, dirs, files in os.walk(os.path.join(t, "roms")):
        for name in files:
            if name.lower().endswith(".nes") == name.startswith("."):
                sys.exit("run %d: stray entry %s" % (run, os.path.join(folder, name)))
            if name.startswith(".") and ".marvoc-" not in name:
                sys.exit("run %d: unknown hidden entry %s" % (run, name))
    print(news)
PY

cat >"$WORK/kill.py" <<'PY'
# One run, killed: at a moment drawn from the whole run's time (odd runs), or a moment drawn
# from the 20 ms after the run has backed up a number of images drawn from those it has to
# write (even runs), so that kills land while it writes whatever the machine's load.
import os, random, signal, subprocess, sys, time
t, marvoc, run, whole_us, pending = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
rng = random.Random(run)
backup = os.path.join(t, "bk%d" % run)
args = [marvoc, "--fix-headers", "--write", "--backup", backup, "--dat", "nes20db.xml", "roms"]
process = subprocess.Popen(args, cwd=t, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if run % 2 or pending < 2:
    time.sleep(rng.uniform(0, whole_us / 1e6))
else:
    wanted = rng.randint(1, pending - 1)
    def backed_up():
        count = 0
        for folder, dirs, files in os.walk(backup):
            count += sum(1 for name in files if not name.startswith("."))
        return count
    while process.poll() is None and backed_up() < wanted:
        time.sleep(0.0005)
    time.sleep(rng.uniform(0, 0.02))
process.send_signal(signal.SIGKILL)
process.wait()
print(process.returncode)
PY

midway=0  # runs killed after writing some images and before the last
for run in $(seq "$RUNS"); do
  before=$(python3 "$WORK/check.py" "$T" "$WORK/pristine" "$run" reset)
  status=$(python3 "$WORK/kill.py" "$T" "$MARVOC" "$run" "$whole_us" $((IMAGES - before)))
  if ! news=$(python3 "$WORK/check.py" "$T" "$WORK/pristine" "$run" check); then
    FAILURES=$((FAILURES + 1))
    echo "FAIL kill-run-$run: $news"
    break
  fi
  PASSES=$((PASSES + 1))
  if [ "$status" -eq -9 ] && [ "$news" -gt "$before" ] && [ "$news" -lt "$IMAGES" ]; then
    midway=$((midway + 1))
  fi
done
echo "kill test: $RUNS runs, a whole run ${whole_us} us, $midway killed midway through writing"
check kills-landed-midway test "$midway" -ge $((RUNS / 10))

# A run after all that finishes the work and names what the killed runs left.
(cd "$T" && "$MARVOC" "${ARGS[@]}" >/dev/null 2>"$WORK/err") || true
check final-all-new test "$(python3 "$WORK/check.py" "$T" "$WORK/pristine" 0 check)" -eq "$IMAGES"
leftovers=$(find "$T/roms" -name '.*' | wc -l)
check final-leftovers-named test "$(grep -c 'left over by an interrupted --fix-headers run' "$WORK/err" || true)" -eq "$leftovers"
finish

#!/usr/bin/env bash
# marvoc --info on a collection: 2,000 generated images (sizes mixed up to 4 MB; some NES 2.0,
# some archaic, some broken) in a temporary directory, the whole scan timed against
# `rhash --crc32 --sha1 -r` and against `sha1sum` on the same files, runs interleaved, best of
# BENCH_RUNS (default 5), with each program's peak memory (GNU time's maximum RSS). The files
# are read from the page cache after the first run, so the figures compare the programs' work,
# not the disk. The goal: at most 1.0x rhash for the whole scan, and under 32 MB peak memory.
# usage: bash bench/bench_info.sh <build dir>
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-5}
count=${BENCH_INFO_FILES:-2000}
marvoc="$build/marvoc"
[ -x "$marvoc" ] || { echo "no $marvoc: build first"; exit 1; }
if ! command -v rhash >/dev/null 2>&1; then
  if [ "$(id -u)" -eq 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends rhash >/dev/null
  else
    echo "skipped: rhash is not installed (apt-get install rhash)"
    exit 0
  fi
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$marvoc" "$runs" "$count" <<'PY'
import os, random, subprocess, sys, time
work, marvoc, runs, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
roms = os.path.join(work, "roms")
rng = random.Random(2026)
# Sizes as a collection has them: most images small, a few large.
prg_banks = [1, 2, 2, 2, 4, 8, 8, 8, 16, 16, 32, 64, 128, 255]
chr_banks = [0, 0, 1, 1, 2, 4, 8, 16, 32, 64]
pool = os.urandom(4 << 20 | 1 << 16)
total = 0
for i in range(count):
    folder = os.path.join(roms, "set%02d" % (i % 20), "sub%d" % (i % 3))
    os.makedirs(folder, exist_ok=True)
    prg, chr_ = rng.choice(prg_banks), rng.choice(chr_banks)
    body = min(prg * 16384 + chr_ * 8192, (4 << 20) - 16)
    kind = i % 20
    if kind == 0:    # broken: no magic
        header = b"NES\0" + bytes(12)
    elif kind == 1:  # broken: shorter than a header
        header, body = b"NES\x1a\x01", 0
    elif kind < 5:   # archaic: a signature in bytes 7-15
        header = b"NES\x1a" + bytes([prg, chr_, 0x41]) + b"DiskDude!"
    elif kind < 9:   # NES 2.0
        header = b"NES\x1a" + bytes([prg, chr_, 0x42, 0x08, 0x10, 0, 0x07, 0x07, 0, 0, 0, 1])
    else:            # iNES
        header = b"NES\x1a" + bytes([prg, chr_, 0x10, 0]) + bytes(8)
    offset = rng.randrange(1 << 16)
    with open(os.path.join(folder, "Game %04d (USA).nes" % i), "wb") as f:
        f.write(header + pool[offset:offset + body])
    total += len(header) + body
files = sorted(os.path.join(d, n) for d, _, names in os.walk(roms) for n in names)
print("%d images, %.0f MB, in %d folders; %d CPUs" %
      (len(files), total / 1e6, len({os.path.dirname(f) for f in files}), os.cpu_count()))

with open(os.path.join(work, "list"), "wb") as f:
    f.write(b"\0".join(p.encode() for p in files))

# Peak memory from GNU time: a child's own getrusage figure would include the memory of the
# Python process it was forked from.
gnu_time = "/usr/bin/time" if os.access("/usr/bin/time", os.X_OK) else None
peak_file = os.path.join(work, "peak")

def run(command):
    if gnu_time:
        command = [gnu_time, "-f", "%M %U %S", "-o", peak_file] + command
    start = time.perf_counter()
    with open(os.path.join(work, "out"), "wb") as out:
        subprocess.run(command, stdout=out, stderr=subprocess.DEVNULL, cwd=work)
    seconds = time.perf_counter() - start
    if gnu_time:
        peak_kb, user, system = open(peak_file).read().split()[-3:]
        return seconds, float(peak_kb) / 1024.0, float(user) + float(system)
    return seconds, float("nan"), float("nan")

commands = {
    "marvoc --info": [marvoc, "--info", roms],
    "marvoc --info --json": [marvoc, "--info", "--json", roms],
    "rhash --crc32 --sha1 -r": ["rhash", "--crc32", "--sha1", "-r", roms],
    "sha1sum": ["xargs", "-0", "-a", os.path.join(work, "list"), "sha1sum"],
}
best = {name: (float("inf"), 0.0, float("inf")) for name in commands}
for name, command in commands.items():
    run(command)  # the page cache warm for every program alike
for _ in range(runs):
    for name, command in commands.items():
        seconds, peak, cpu = run(command)
        best[name] = (min(best[name][0], seconds), max(best[name][1], peak), min(best[name][2], cpu))
rhash = best["rhash --crc32 --sha1 -r"][0]
# CPU time (user and system, all threads) shows the work done, which a loaded machine's wall
# time hides.
for name, (seconds, peak, cpu) in best.items():
    print("%-26s %8.1f ms  %5.2f x rhash  CPU %7.1f ms  peak %6.1f MB" %
          (name, seconds * 1e3, seconds / rhash, cpu * 1e3, peak))
marvoc_seconds, marvoc_peak, _ = best["marvoc --info"]
print("goal <= 1.0 x rhash: %s; peak memory < 32 MB: %s" %
      ("met" if marvoc_seconds <= rhash else "MISSED", "met" if marvoc_peak < 32 else "MISSED"))
PY

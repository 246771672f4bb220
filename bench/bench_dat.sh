#!/usr/bin/env bash
# --info --dat: the time to load a 14,000-entry clrmamepro DAT (goal 50 ms) and a 10,000-game
# NES 2.0 database (goal 100 ms) on one core (dat_load_bench); then 2,000 generated images
# whose headers are right, scanned with and without both databases (2,000 of their entries
# among generated ones of the same sizes), best of BENCH_RUNS (default 5) interleaved: the
# matching's share of the scan (goal at most 10%) and the peak memory of the scan with both
# loaded (goal at most 40 MB, GNU time's maximum RSS).
# usage: bash bench/bench_dat.sh <build dir>
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-5}
marvoc="$build/marvoc"
[ -x "$marvoc" ] || { echo "no $marvoc: build first"; exit 1; }
[ -x "$build/dat_load_bench" ] || { echo "no $build/dat_load_bench: build first"; exit 1; }

echo "== loading databases, one core"
core=$(python3 -c 'import os; print(min(os.sched_getaffinity(0)))')
taskset -c "$core" "$build/dat_load_bench" "$runs"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 - "$work" "$marvoc" "$runs" <<'PY'
import hashlib, os, random, subprocess, sys, time, zlib
work, marvoc, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
rng = random.Random(2024)
roms = os.path.join(work, "roms")
pool = os.urandom(1 << 20)
games, pairs = [], []
for i in range(2000):
    folder = os.path.join(roms, "set%02d" % (i % 20))
    os.makedirs(folder, exist_ok=True)
    prg, chr_ = rng.choice([1, 2, 2, 4, 8, 8, 16, 32]), rng.choice([0, 1, 2, 4, 8, 16])
    mapper = rng.choice([0, 1, 2, 3, 4, 7])
    body = bytearray(pool[(i * 4099) % 65536:][:prg * 16384 + chr_ * 8192])
    body[0:4] = i.to_bytes(4, "little")  # every image its own bytes
    body = bytes(body)
    header = bytes([0x4E, 0x45, 0x53, 0x1A, prg, chr_, (mapper & 15) << 4, mapper & 0xF0]) + bytes(8)
    name = "Game %04d (USA)" % i
    with open(os.path.join(folder, name + ".nes"), "wb") as f:
        f.write(header + body)
    crc = lambda b: "%08X" % (zlib.crc32(b) & 0xFFFFFFFF)
    sha = lambda b: hashlib.sha1(b).hexdigest().upper()
    games.append('<!-- Licensed\\%s.nes -->\n<game>\n\t<prgrom size="%d"/>\n%s\t<rom size="%d" crc32="%s" sha1="%s"/>\n'
                 '\t<pcb mapper="%d" submapper="0" mirroring="H" battery="0"/>\n\t<console type="0" region="0"/>\n</game>\n'
                 % (name, prg * 16384, '\t<chrrom size="%d"/>\n' % (chr_ * 8192) if chr_ else '\t<chrram size="8192"/>\n',
                    len(body), crc(body), sha(body), mapper))
    whole = header + body
    pairs.append('game (\n\tname "%s"\n\trom ( name "%s.nes" size %d crc %s sha1 %s )\n\trom ( name "%s.unh" size %d crc %s sha1 %s )\n)\n'
                 % (name, name, len(whole), crc(whole), sha(whole), name, len(body), crc(body), sha(body)))
hexd = lambda n: "".join(rng.choice("0123456789ABCDEF") for _ in range(n))
for i in range(8000):
    games.append('<!-- Unlicensed\\Filler %d.nes -->\n<game>\n\t<rom size="%d" crc32="%s" sha1="%s"/>\n\t<pcb mapper="1" mirroring="V"/>\n</game>\n'
                 % (i, 16384 << rng.randrange(5), hexd(8), hexd(40)))
for i in range(5000):
    pairs.append('game (\n\tname "Filler %d"\n\trom ( name "Filler %d.nes" size %d crc %s sha1 %s )\n)\n'
                 % (i, i, 16400 << rng.randrange(5), hexd(8), hexd(40)))
with open(os.path.join(work, "nes20db.xml"), "w") as f:
    f.write('<?xml version="1.0"?>\n<nes20db>\n' + "".join(games) + "</nes20db>\n")
with open(os.path.join(work, "libretro.dat"), "w") as f:
    f.write('clrmamepro (\n\tname "generated"\n)\n\n' + "".join(pairs))

plain = [marvoc, "--info", roms]
with_dat = [marvoc, "--info", "--dat", os.path.join(work, "nes20db.xml"), "--dat",
            os.path.join(work, "libretro.dat"), roms]
def run(command):
    start = time.perf_counter()
    done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    return time.perf_counter() - start, done.stderr
subprocess.run(plain, stdout=subprocess.DEVNULL)  # the page cache
best_plain = best_dat = 1e9
summary = ""
for _ in range(runs):
    best_plain = min(best_plain, run(plain)[0])
    t, summary = run(with_dat)
    best_dat = min(best_dat, t)
print("== 2,000 images with right headers, %d ROM database entries" % (len(games) + 2 * len(pairs)))
print("--info:            %.3f s" % best_plain)
print("--info --dat (2):  %.3f s  (+%.1f%%; goal at most 10%%)" % (best_dat, 100 * (best_dat / best_plain - 1)))
print("summary line:      " + summary.strip().splitlines()[-1])
if not os.access("/usr/bin/time", os.X_OK):
    print("peak memory not measured (no /usr/bin/time)")
    sys.exit(0)
peak_file = os.path.join(work, "peak")
subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak_file] + with_dat, stdout=subprocess.DEVNULL,
               stderr=subprocess.DEVNULL)
print("peak memory, both databases loaded: %.1f MB (goal at most 40 MB)" % (int(open(peak_file).read().split()[-1]) / 1024))
PY

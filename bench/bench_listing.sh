#!/usr/bin/env bash
# Listing speed. First the host file system alone (bench/listing_bench.cpp: the search and the
# printed listing of "*.nes" in directories of 500 and 5,000 images, and one-byte reads of a
# 4 MB image). Then whole program runs against `ls`: folders of 5,000 and 50,000 long-named
# images, marvoc's time from start to the file question (Enter at the first question lists
# drive C; the input then ends, so the run stops at the file question) against `ls` of the
# same folder, both writing to a file; and how marvoc's time grows against n log n.
# usage: bash bench/bench_listing.sh <build dir>
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-7}
cmake --build "$build" --target listing_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/listing_bench" "$work"

marvoc="$build/marvoc"
[ -x "$marvoc" ] || exit 0
python3 - "$work" "$marvoc" "$runs" <<'PY'
import math, os, subprocess, sys, time
work, marvoc, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
titles = ["Super Mario Bros.", "Legend of Zelda, The", "Mega Man", "Castlevania",
          "Final Fantasy", "Dragon Quest", "Metroid", "Kid Icarus", "Contra", "Ninja Gaiden"]
tags = ["(USA)", "(Europe)", "(Japan)", "(World)", "(USA) (Rev A)", "(Hack) [!]",
        "(Japan) [T+Eng]", "(Proto)"]

def name(i):
    return "%s %d %s%s" % (titles[i % 10], i // 80 + 1, tags[(i // 10) % 8],
                           ".NES" if i % 7 == 0 else ".nes")

def best(cmd, stdin_bytes, env=None):
    times = []
    for _ in range(runs):
        with open(os.path.join(work, "out"), "wb") as out:
            start = time.perf_counter()
            subprocess.run(cmd, input=stdin_bytes, stdout=out, stderr=subprocess.DEVNULL,
                           env=env, start_new_session=True)
            times.append(time.perf_counter() - start)
    return min(times)

figures = {}
for n in (5000, 50000):
    folder = os.path.join(work, "list%d" % n)
    os.mkdir(folder)
    for i in range(n):
        open(os.path.join(folder, name(i)), "wb").close()
    env = dict(os.environ, MARVOC_DRIVE_C=folder, LC_ALL="C.UTF-8")
    t_marvoc = best([marvoc], b"\r", env)
    listed = open(os.path.join(work, "out"), "rb").read()
    if b"Load which file?" not in listed:
        sys.exit("the run did not reach the file question")
    t_ls = best(["ls", folder], b"", dict(os.environ, LC_ALL="C.UTF-8"))
    figures[n] = t_marvoc
    # The goal is for the large folder; the small one shows the growth (and process start-up).
    goal = " (goal <= 1: %s)" % ("met" if t_marvoc <= t_ls else "MISSED") if n == 50000 else ""
    print("%6d files: marvoc to the file question %7.1f ms, ls %7.1f ms: %.2f x ls%s" %
          (n, t_marvoc * 1e3, t_ls * 1e3, t_marvoc / t_ls, goal))
growth = figures[50000] / figures[5000]
nlogn = (50000 * math.log2(50000)) / (5000 * math.log2(5000))
print("growth 5,000 -> 50,000: time x%.1f against n log n x%.1f (%s)" %
      (growth, nlogn, "met" if growth <= nlogn else "MISSED"))
PY

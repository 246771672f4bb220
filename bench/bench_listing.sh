#!/usr/bin/env bash
# Listing speed. First the host file system alone (bench/listing_bench.cpp: the search and the
# printed listing of "*.nes" in directories of 500 and 5,000 images, and one-byte reads of a
# 4 MB image). Then whole program runs against `ls`, in interleaved rounds: folders of 5,000,
# 50,000 and 500,000 long-named images, marvoc's time from start to the file question (Enter at
# the first question lists drive C; the input then ends, so the run stops at the file question)
# against `ls` of the same folder, both writing to a file; the peak memory of both at 500,000;
# and how marvoc's time grows against n log n. Figures are min / median / max over the rounds
# (BENCH_RUNS, at least 7).
# usage: bash bench/bench_listing.sh <build dir>
set -euo pipefail
build=$(realpath "${1:-build}")
here=$(cd "$(dirname "$0")" && pwd)
runs=${BENCH_RUNS:-7}
[ "$runs" -ge 7 ] || runs=7
cmake --build "$build" --target listing_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/listing_bench" "$work"

marvoc="$build/marvoc"
[ -x "$marvoc" ] || exit 0
PYTHONPATH="$here" python3 - "$work" "$marvoc" "$runs" <<'PY'
import math, os, statistics, sys
from timing import peak_kb, ratios, run_timed, spread, verdict

work, marvoc, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
titles = ["Super Mario Bros.", "Legend of Zelda, The", "Mega Man", "Castlevania",
          "Final Fantasy", "Dragon Quest", "Metroid", "Kid Icarus", "Contra", "Ninja Gaiden"]
tags = ["(USA)", "(Europe)", "(Japan)", "(World)", "(USA) (Rev A)", "(Hack) [!]",
        "(Japan) [T+Eng]", "(Proto)"]

def name(i):
    return "%s %d %s%s" % (titles[i % 10], i // 80 + 1, tags[(i // 10) % 8],
                           ".NES" if i % 7 == 0 else ".nes")

enter = os.path.join(work, "enter")
open(enter, "wb").write(b"\r")
out = os.path.join(work, "out")
sizes = (5000, 50000, 500000)
commands = {}
for n in sizes:
    folder = os.path.join(work, "list%d" % n)
    os.mkdir(folder)
    for i in range(n):
        open(os.path.join(folder, name(i)), "wb").close()
    commands[n] = (
        ([marvoc], enter, dict(os.environ, MARVOC_DRIVE_C=folder, LC_ALL="C.UTF-8")),
        (["ls", folder], "/dev/null", dict(os.environ, LC_ALL="C.UTF-8")))
    run_timed(*commands[n][0][:2], out, commands[n][0][2])
    if b"Load which file?" not in open(out, "rb").read():
        sys.exit("the run did not reach the file question")

times = {(n, who): [] for n in sizes for who in ("marvoc", "ls")}
for _ in range(runs):
    for n in sizes:
        for who, (cmd, stdin, env) in zip(("marvoc", "ls"), commands[n]):
            times[n, who].append(run_timed(cmd, stdin, out, env))

print("whole runs, %d interleaved rounds, min / median / max:" % runs)
bars = {50000: (0.7, 0.5), 500000: (0.6, None)}
for n in sizes:
    against_ls = ratios(times[n, "marvoc"], times[n, "ls"])
    judged = ("  " + verdict(against_ls, *bars[n])) if n in bars else "  (mostly process start-up)"
    print("%7d files: marvoc %s, ls %s: %s x ls%s" %
          (n, spread(times[n, "marvoc"], " ms", 1e3, 1), spread(times[n, "ls"], " ms", 1e3, 1),
           spread(against_ls, "", digits=2), judged))
(marvoc_cmd, marvoc_in, marvoc_env), (ls_cmd, ls_in, ls_env) = commands[500000]
marvoc_peak = peak_kb(marvoc_cmd, marvoc_in, out, marvoc_env)
ls_peak = peak_kb(ls_cmd, ls_in, out, ls_env)
if marvoc_peak is not None:
    print("peak memory at 500,000 files: marvoc %.1f MB, ls %.1f MB (bar <= ls: %s)" %
          (marvoc_peak / 1024, ls_peak / 1024, "met" if marvoc_peak <= ls_peak else "MISSED"))
for small, large in ((5000, 50000), (50000, 500000)):
    growth = statistics.median(times[large, "marvoc"]) / statistics.median(times[small, "marvoc"])
    nlogn = (large * math.log2(large)) / (small * math.log2(small))
    print("growth %d -> %d (medians): time x%.1f against n log n x%.1f (%s)" %
          (small, large, growth, nlogn, "met" if growth <= nlogn else "MISSED"))
PY

#!/usr/bin/env bash
# The cost of a --fix-headers dry run against `--info --dat` on the same tree and database:
# 2,000 images whose headers are right (so the dry run lists nothing) and an NES 2.0 database
# that knows them all, the two commands interleaved, best and median of BENCH_RUNS (default 7)
# each, from the page cache. The goal: the dry run costs no more than --info --dat.
# usage: bash bench/bench_fix_headers.sh <build dir>
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${BENCH_RUNS:-7}
count=${BENCH_FIX_FILES:-2000}
marvoc="$build/marvoc"
[ -x "$marvoc" ] || { echo "no $marvoc: build first"; exit 1; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
python3 "$here/../tests/lib/fix_headers_fixtures.py" right "$work" "$count"

python3 - "$work" "$marvoc" "$runs" "$count" <<'PY'
import os, statistics, subprocess, sys, time
work, marvoc, runs, count = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
commands = {
    "--info --dat": [marvoc, "--info", "--dat", "nes20db.xml", "roms"],
    "--fix-headers (dry run)": [marvoc, "--fix-headers", "--dat", "nes20db.xml", "roms"],
}
times = {name: [] for name in commands}
for _ in range(runs + 1):  # the first round warms the page cache and is not counted
    for name, command in commands.items():
        start = time.perf_counter()
        done = subprocess.run(command, cwd=work, stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
        times[name].append(time.perf_counter() - start)
        if done.returncode not in (0, 1):
            sys.exit("%s failed (%d): %s" % (name, done.returncode, done.stderr.decode()))
print("%d images with right headers, an NES 2.0 database of %d games, best of %d" %
      (count, count, runs))
for name, values in times.items():
    values = values[1:]
    print("  %-24s best %6.1f ms   median %6.1f ms" %
          (name, min(values) * 1000, statistics.median(values) * 1000))
info, fix = (statistics.median(times[n][1:]) for n in commands)
print("  dry run / --info --dat: %.2fx (median)" % (fix / info))
PY

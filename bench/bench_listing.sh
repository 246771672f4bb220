#!/usr/bin/env bash
# Listing and read speed of the host file system: the search and the whole printed listing of
# "*.nes" in directories of 500 and 5,000 cartridge images (growth compared with n log n) and
# one-byte reads of a 4 MB image. With a built program, also whole runs that list each
# directory (process start included).
# usage: bash bench/bench_listing.sh <build dir>
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target listing_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/listing_bench" "$work"

marvoc="$build/marvoc"
if [ -x "$marvoc" ]; then
  for n in 500 5000; do
    [ -d "$work/roms$n" ] || continue
    # Enter at the directory question, then a missing file name: the run lists drive C and ends.
    start=$(date +%s%N)
    printf '\r\nNOSUCH.NES\r\nn\r\n' |
      MARVOC_DRIVE_C="$work/roms$n" setsid -w "$marvoc" >"$work/out" 2>/dev/null || true
    end=$(date +%s%N)
    lines=$(grep -c 'NES' "$work/out" || true)
    echo "program run listing $n files: $(( (end - start) / 1000000 )) ms ($lines output lines with NES)"
  done
fi

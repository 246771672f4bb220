#!/usr/bin/env bash
# Channel-layer cost of the one-byte binary reads of a program-ROM walk.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_read_binary >/dev/null
"$build/bench_read_binary"

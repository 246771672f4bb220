#!/usr/bin/env bash
# Console layer: the per-line cost of a 2.5-million-line opcode dump, redirected and on screen.
set -euo pipefail
build=${1:-build}
cmake --build "$build" --target bench_console >/dev/null
"$build/bench_console"

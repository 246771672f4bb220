#!/usr/bin/env bash
# `make bench`: runs every bench/bench_*.sh with the build directory as its argument. Each piece
# prints its own figures; nothing here is a pass/fail test.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
status=0
for piece in "$here"/bench_*.sh; do
  [ -e "$piece" ] || continue
  echo "== $(basename "$piece" .sh)"
  bash "$piece" "$build" || status=1
  echo
done
exit $status

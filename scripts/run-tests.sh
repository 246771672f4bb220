#!/usr/bin/env bash
# Runs one build's tests with ctest and shows only what needs reading: a line for each test
# that failed or was skipped, the whole output of each failed test, ctest's closing lines
# ("100% tests passed, 0 tests failed out of N", the lists of failed and skipped tests), and why
# each skip happened: a GoogleTest GTEST_SKIP message, or a test's own "skipped: WHY" line (a
# script that skips a part of its checks, or exits 77 to skip them all). ctest's exit status is
# this script's. With VERBOSE set, ctest's whole output. The whole output is kept in
# BUILD/Testing/ctest.log either way, the reasons of the skips in BUILD/Testing/skipped.log.
# With MARVOC_SKIPS=later the reasons of a run that passes are not printed: `make test` runs
# three builds and then prints each reason once, with the builds it came from (--skips).
#   run-tests.sh BUILD [CTEST_ARGUMENT...]
#   run-tests.sh --skips BUILD...
set -uo pipefail
if [ "${1:-}" = --skips ]; then
  shift
  for build in "$@"; do
    [ -f "$build/Testing/skipped.log" ] && sed "s|^|${build%/}\t|" "$build/Testing/skipped.log"
  done | awk -F '\t' '
    !($2 in builds) { order[++count] = $2; builds[$2] = $1; next }
    { builds[$2] = builds[$2] ", " $1 }
    END { for (i = 1; i <= count; i++) print order[i] " (" builds[order[i]] ")" }'
  exit 0
fi
build=${1:?usage: run-tests.sh BUILD [CTEST_ARGUMENT...]}
shift
# The tests themselves run without it: a test of this script sets it as it needs.
skips=${MARVOC_SKIPS:-}
unset MARVOC_SKIPS
log="$build/Testing/ctest.log"
mkdir -p "$build/Testing"
echo "$build/: test"

if [ -n "${VERBOSE:-}" ]; then
  ctest --test-dir "$build" --output-on-failure "$@" 2>&1 | tee "$log"
  exit "${PIPESTATUS[0]}"
fi

# ctest's progress lines for started and passed tests go; a blank line is kept only between two
# kept lines, so the failed tests' output keeps its shape.
ctest --test-dir "$build" --output-on-failure "$@" 2>&1 | tee "$log" | awk '
  /^Test project /                                         { next }
  /^Internal ctest changing into directory: /              { next }
  /^ +Start +[0-9]+: /                                     { next }
  /^ *[0-9]+\/[0-9]+ Test +#[0-9]+: .* Passed +[0-9.]+ sec$/ { next }
  /^$/ { blank = printed; next }
  { if (blank) print ""; blank = 0; printed = 1; print; fflush() }'
status=${PIPESTATUS[0]}

# Why tests skipped, from each test's output in ctest's own log.
last="$build/Testing/Temporary/LastTest.log"
: >"$build/Testing/skipped.log"
if [ -f "$last" ]; then
  awk '
    /^[0-9]+\/[0-9]+ Test: /   { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); next }
    /^Output:$/                { output = 1; getline; next }
    /^<end of output>$/        { output = 0; gtest = 0; next }
    !output                    { next }
    /^skipped: /               { print name ": " $0; next }
    /: Skipped$/               { gtest = 1; next }
    gtest && /^\[  SKIPPED \]/ { gtest = 0; next }
    gtest                      { print name ": skipped: " $0; gtest = 0 }' "$last" >"$build/Testing/skipped.log"
  # A failed run ends `make test` here: its reasons come now.
  if [ "$skips" != later ] || [ "$status" -ne 0 ]; then
    cat "$build/Testing/skipped.log"
  fi
fi
exit "$status"

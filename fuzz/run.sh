#!/usr/bin/env bash
# Fuzzes every target built in BUILD (default build-fuzz) for SECONDS each (default 60), a few
# at a time, and prints one line per target: runs executed, seconds, findings.
#
# Each target starts from its seed corpus (fuzz/corpus/<surface>, only read) and keeps what it
# finds in BUILD/corpus/<surface>; an input that breaks a property or a sanitizer rule is
# written to BUILD/findings/<surface>/ and its report to BUILD/logs/<surface>.log.
# FUZZ_JOBS (default 4) targets run at once, at low priority; FUZZ_TARGETS picks some by
# surface name ("key_decoder resolve_name").
set -uo pipefail

build=${1:-build-fuzz}
seconds=${2:-60}
jobs=${FUZZ_JOBS:-4}
here=$(cd "$(dirname "$0")" && pwd)

symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

# Inputs longer than libFuzzer's default are needed where a property lives past a 16 KB
# read-ahead buffer.
extra_flags() {
  case $1 in
    read_line_memory | read_line_host | reader | opcode_table) echo "-max_len=20000" ;;
    *) echo "" ;;
  esac
}

targets=()
for binary in "$build"/fuzz/*_fuzz; do
  [ -x "$binary" ] || continue
  surface=$(basename "$binary" _fuzz)
  if [ -n "${FUZZ_TARGETS:-}" ] && [[ " $FUZZ_TARGETS " != *" $surface "* ]]; then continue; fi
  targets+=("$surface")
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $build/fuzz (run make fuzz)" >&2
  exit 1
fi

mkdir -p "$build/logs"
# Findings are counted from this run on; older ones stay in the findings folders.
started="$build/logs/.started"
touch "$started"
run_one() {
  local surface=$1
  mkdir -p "$build/corpus/$surface" "$build/findings/$surface"
  # shellcheck disable=SC2046
  nice -n 10 "$build/fuzz/${surface}_fuzz" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/findings/$surface/" $(extra_flags "$surface") \
    "$build/corpus/$surface" "$here/corpus/$surface" >"$build/logs/$surface.log" 2>&1
}

echo "fuzzing ${#targets[@]} targets for ${seconds}s each, $jobs at a time"
running=0
for surface in "${targets[@]}"; do
  run_one "$surface" &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

total_findings=0
printf '%-20s %14s %8s %9s\n' target execs seconds findings
for surface in "${targets[@]}"; do
  log="$build/logs/$surface.log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  time_used=$(sed -n 's/^Done [0-9]* runs in \([0-9]*\) second.*/\1/p' "$log" | tail -1)
  findings=$(find "$build/findings/$surface" -type f -newer "$started" | wc -l)
  total_findings=$((total_findings + findings))
  printf '%-20s %14s %8s %9s\n' "$surface" "${execs:-?}" "${time_used:-$seconds}" "$findings"
done
if [ "$total_findings" -gt 0 ]; then
  echo "findings (inputs and reports):"
  for surface in "${targets[@]}"; do
    find "$build/findings/$surface" -type f -newer "$started" |
      sed "s|\$|  (report: $build/logs/$surface.log)|; s|^|  |"
  done
  exit 1
fi

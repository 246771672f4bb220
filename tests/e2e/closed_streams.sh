#!/usr/bin/env bash
# Standard streams closed by whoever started the program: a closed input is an empty one (the
# end of input at the first question); a closed output cannot be written, which ends the run
# before the first question with status 74 and a line on standard error; a closed error stream
# changes nothing else.
source "$(dirname "$0")/../lib/e2e.sh"

# run_closed FD INPUT: like run_marvoc, with descriptor FD closed for the program.
run_closed() {
  local fd=$1
  mkdir -p "$WORK/c"
  printf '%b' "$2" >"$WORK/in"
  : >"$WORK/out"
  set +e
  (
    cd "$WORK"
    exec <"$WORK/in" >"$WORK/out" 2>"$WORK/err"
    eval "exec $fd>&-"
    setsid -w env MARVOC_DRIVE_C="$WORK/c" "$MARVOC"
  )
  STATUS=$?
  set -e
}

run_closed 0 'nosuch\r'
expect_output closed-input "${TITLE}${PATH_Q}? \r\nInput past end of file${REPORT_TAIL}"
expect_status closed-input 62

run_closed 1 'nosuch\r'
expect_output closed-output ""
expect_status closed-output 74
printf 'marvoc: cannot write to standard output: Bad file descriptor\n' >"$WORK/expected"
cp "$WORK/err" "$WORK/actual"
compare_expected closed-output-says-so

run_closed 2 'nosuch\r'
expect_output closed-error "${TITLE}${PATH_Q}? nosuch\r\n\r\nPath not found${REPORT_TAIL}"
expect_status closed-error 76

finish

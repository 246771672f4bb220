#!/usr/bin/env bash
# `make run` in a fresh build folder builds the program and nothing else (no test programs),
# saying one line a step (configure, compile) before the program's own output; once built, it
# prints exactly what the program prints (no build lines), and a run that ends with a run-time
# error leaves no "Error" line from make and make itself succeeds.
source "$(dirname "$0")/../lib/package.sh" "$@"

make_run() { (cd "$SOURCE" && setsid -w make run BUILD="$WORK/build" JOBS=4); }
# A directory answer that does not exist: "Path not found", status 76.
answers=$'\\NOSUCH\r'

printf '%s' "$answers" | make_run >"$WORK/first.out" 2>&1 || { cat "$WORK/first.out" >&2; fail "first make run"; }
[ -x "$WORK/build/marvoc" ] || fail "make run built no program"
[ ! -e "$WORK/build/marvoc_tests" ] || fail "make run built the tests too"
echo "ok: make run builds only the program"

set +e
printf '%s' "$answers" | (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$SOURCE/examples" \
  "$WORK/build/marvoc") >"$WORK/direct.out" 2>&1
status=$?
set -e
[ "$status" -eq 76 ] || fail "the program's own status is $status, expected 76"
same_as_program() { # WHAT OUTPUT: fails unless OUTPUT holds exactly the program's own output
  if ! cmp -s "$2" "$WORK/direct.out"; then
    diff <(od -c "$WORK/direct.out") <(od -c "$2") | head -20 >&2 || true
    fail "$1 prints more than the program"
  fi
}

head -2 "$WORK/first.out" >"$WORK/first.steps"
expect_steps "the first make run" "$WORK/first.steps" "$WORK/build/: configure (RelWithDebInfo)" \
  "$WORK/build/: compile (the program alone)"
tail -n +3 "$WORK/first.out" >"$WORK/first.program"
same_as_program "the first make run, after its two steps," "$WORK/first.program"
echo "ok: the first make run says one line a step, then the program's output"

printf '%s' "$answers" | make_run >"$WORK/second.out" 2>&1 || fail "make run fails after a failing run"
same_as_program "make run on a built program" "$WORK/second.out"
echo "ok: make run once built prints only the program's output, and no Error line"
echo "make_run: ok"

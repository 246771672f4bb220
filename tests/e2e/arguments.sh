#!/usr/bin/env bash
# Command-line arguments through pipes: --help and --version answer on standard output with
# status 0, anything else is refused on one line of standard error with status 2. No dialogue
# runs on the answers waiting on standard input, and drive C is left untouched.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"
cp "$REPO/examples/DEMO.NES" "$REPO/examples/OPCODES.RES" "$C/"
# Every entry with its kind, size, mode and modification time.
snapshot() { find "$C" -printf '%p %y %s %m %T@\n' | LC_ALL=C sort; }
snapshot >"$WORK/snapshot-before"
# Answers that a dialogue would act on: opening the missing name creates (and removes) a file,
# which changes the directory's modification time.
answers='\rMISSING.NES\ry\r'

# run_with_arguments ARGUMENT...: like run_marvoc, with the answers above on standard input.
run_with_arguments() {
  printf '%b' "$answers" >"$WORK/in"
  set +e
  (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$C" "$MARVOC" "$@" <"$WORK/in" >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}

version=$(sed -n 's/^project(marvoc VERSION \([0-9.]*\) .*/\1/p' "$REPO/CMakeLists.txt")
check version-found-in-build [ -n "$version" ]

run_with_arguments --version
expect_status version-status 0
expect_output version-output "marvoc $version\n"
check version-no-stderr [ ! -s "$WORK/err" ]

run_with_arguments --help
expect_status help-status 0
check help-usage-first grep -q '^Usage: marvoc$' "$WORK/out"
check help-no-dialogue eval "! grep -q -a 'Please type in the path' '$WORK/out'"
check help-no-stderr [ ! -s "$WORK/err" ]

# Refusals: each is one line naming the argument, nothing on standard output.
while IFS='|' read -r name argument shown; do
  run_with_arguments "$argument"
  expect_status "$name-status" 2
  check "$name-no-stdout" [ ! -s "$WORK/out" ]
  printf "marvoc: unknown argument '%s' (see marvoc --help)\n" "$shown" >"$WORK/expected"
  cp "$WORK/err" "$WORK/actual"
  compare_expected "$name-message"
done <<'CASES'
unknown-long|--verbose|--verbose
short-unknown|-v|-v
a-directory|C:\ROMS|C:\\ROMS
empty||
CASES

# Several arguments: one unknown among them is refused even behind --help.
run_with_arguments --help extra
expect_status help-and-extra-status 2
check help-and-extra-names-extra grep -q "^marvoc: unknown argument 'extra'" "$WORK/err"
check help-and-extra-no-stdout [ ! -s "$WORK/out" ]

# The short forms answer as the long ones do.
run_with_arguments -h
expect_status short-help-status 0
check short-help-usage grep -q '^Usage: marvoc$' "$WORK/out"
run_with_arguments -V
expect_status short-version-status 0
expect_output short-version-output "marvoc $version\n"

# "--" ends the options: alone it runs the dialogue; the dialogue takes no operands.
set +e
(cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$C" "$MARVOC" -- </dev/null >"$WORK/out" 2>"$WORK/err")
STATUS=$?
set -e
expect_status end-of-options-runs-the-dialogue 62
check end-of-options-dialogue grep -q -a '^Please type in the path' "$WORK/out"
run_with_arguments -- --help
expect_status operand-status 2
check operand-no-stdout [ ! -s "$WORK/out" ]
check operand-named grep -qx "marvoc: unexpected operand '--help': the dialogue takes no arguments (see marvoc --help)" "$WORK/err"
run_with_arguments --version --
expect_status option-before-end-of-options 0
expect_output option-before-end-of-options-output "marvoc $version\n"

# Standard output that cannot take the answer (a full disk, a closed descriptor) is a failure.
for target in full closed; do
  set +e
  if [ "$target" = full ]; then
    "$MARVOC" --help >/dev/full 2>"$WORK/err"
  else
    "$MARVOC" --help >&- 2>"$WORK/err"
  fi
  STATUS=$?
  set -e
  expect_status "help-to-$target-output" 74
  check "help-to-$target-output-says-so" grep -q '^marvoc: cannot write to standard output: ' "$WORK/err"
done

snapshot >"$WORK/snapshot-after"
check drive-c-untouched diff "$WORK/snapshot-before" "$WORK/snapshot-after"
finish

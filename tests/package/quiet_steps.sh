#!/usr/bin/env bash
# What `make test` prints, shown on small stand-ins: scripts/quietly.sh prints one line for a
# step that works and the step's whole output and status for one that fails, and for a build
# step nothing while the build is up to date; `make run`, `make install` and `make deb` show a
# failed step's output (their one line a step when all goes well is checked by make_run.sh,
# install_tree.sh and debian_package.sh, which build them anyway); scripts/run-tests.sh
# on a ctest project of passing, failing and skipping tests prints no line of a passing test,
# the whole output of the failed one, ctest's closing lines, why each skip happened, and ends
# with ctest's status; under `make test`, each skip's reason comes once for all builds.
source "$(dirname "$0")/../lib/package.sh" "$@"
unset VERBOSE MARVOC_SKIPS

# A step that works: its label only. One that fails: the label, its output, its status.
out=$(bash "$SOURCE/scripts/quietly.sh" "step: works" "$WORK/logs/works.log" sh -c 'echo chatter' 2>&1)
[ "$out" = "step: works" ] || fail "a working step printed: $out"
set +e
out=$(bash "$SOURCE/scripts/quietly.sh" "step: fails" "$WORK/logs/fails.log" \
  sh -c 'echo "error: one"; echo "error: two" >&2; exit 3' 2>&1)
status=$?
set -e
[ "$status" -eq 3 ] || fail "a failing step ended with status $status, not its own 3"
for line in "step: fails" "error: one" "error: two"; do
  grep -q -x -F "$line" <<<"$out" || fail "a failing step's output lacks '$line': $out"
done
echo "ok: quietly.sh"

# A build step (--build): nothing at all while the build tools only say all is up to date, the
# label once when they report work, and on a failure the label, the output and the status.
up_to_date='echo "[ 50%] Built target marvoc_core"; echo "[100%] Built target marvoc"; echo "ninja: no work to do."'
out=$(bash "$SOURCE/scripts/quietly.sh" --build "step: build" "$WORK/logs/build.log" sh -c "$up_to_date" 2>&1)
[ -z "$out" ] || fail "an up-to-date build step printed: $out"
out=$(bash "$SOURCE/scripts/quietly.sh" --build "step: build" "$WORK/logs/build.log" \
  sh -c "$up_to_date; echo '[ 75%] Building CXX object main.cpp.o'; echo '[100%] Linking CXX executable marvoc'" 2>&1)
[ "$out" = "step: build" ] || fail "a build step with work printed: $out"
grep -q -x -F '[ 75%] Building CXX object main.cpp.o' "$WORK/logs/build.log" || fail "the build step's log lacks its output"
set +e
out=$(bash "$SOURCE/scripts/quietly.sh" --build "step: build" "$WORK/logs/build.log" \
  sh -c "$up_to_date; exit 4" 2>&1)
status=$?
set -e
[ "$status" -eq 4 ] || fail "a failing build step ended with status $status, not its own 4"
[ "$(head -1 <<<"$out")" = "step: build" ] || fail "a failing build step did not start with its label: $out"
grep -q -x -F "ninja: no work to do." <<<"$out" || fail "a failing build step's output is not shown: $out"
grep -q -x -F "step: build: failed (status 4; the output above is kept in $WORK/logs/build.log)" <<<"$out" ||
  fail "a failing build step does not say it failed: $out"
echo "ok: quietly.sh --build"

# make run, make install and make deb on a machine whose compiler fails: the first step's
# label, everything the step printed, the failure, and make fails.
printf '#!/bin/sh\necho "no-compiler: refusing $*" >&2\nexit 1\n' >"$WORK/no-compiler"
chmod +x "$WORK/no-compiler"
for target in run install deb; do
  set +e
  out=$(cd "$SOURCE" && CXX="$WORK/no-compiler" make "$target" BUILD="$WORK/$target" \
    RELEASE_BUILD="$WORK/$target" DEB_BUILD="$WORK/$target" PREFIX="$WORK/prefix" </dev/null 2>&1)
  status=$?
  set -e
  [ "$status" -ne 0 ] || fail "make $target with a failing compiler succeeded: $out"
  [[ "$(head -1 <<<"$out")" == "$WORK/$target/: configure ("* ]] ||
    fail "make $target with a failing compiler did not start with the configure step: $out"
  grep -q 'no-compiler: refusing' <<<"$out" || fail "make $target did not show the compiler's words: $out"
  grep -q "^$WORK/$target/: configure (.*): failed (status [0-9]*; the output above is kept in $WORK/$target/configure.log)\$" \
    <<<"$out" || fail "make $target does not say which step failed: $out"
done
echo "ok: make run, make install and make deb show a failed step's whole output"

# The stand-in project: each kind of test there is.
project="$WORK/project"
mkdir -p "$project"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(stand_in NONE)
enable_testing()
add_test(NAME passes COMMAND sh -c "echo passing-chatter")
add_test(NAME partly_skips COMMAND sh -c "echo 'ok: one part'; echo 'skipped: the other part (no frobnicator)'")
add_test(NAME skips_whole COMMAND sh -c "echo 'skipped: nothing to check here'; exit 77")
set_tests_properties(skips_whole PROPERTIES SKIP_RETURN_CODE 77)
add_test(NAME gtest_skips COMMAND sh -c "printf '%s\\n' '[ RUN      ] Suite.Case' 'case_test.cpp:7: Skipped' 'a sanitizer owns the signal' '[  SKIPPED ] Suite.Case (0 ms)'")
set_tests_properties(gtest_skips PROPERTIES SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]")
if(WITH_FAILURE)
  add_test(NAME fails COMMAND sh -c "echo 'first line of the failure'; echo; echo 'last line' >&2; exit 1")
endif()
CMAKE

run_tests() { # BUILD_FOLDER WITH_FAILURE: runs the stand-in, output in $out, status in $status
  cmake -S "$project" -B "$1" -DWITH_FAILURE="$2" >"$WORK/configure.log" 2>&1 ||
    { cat "$WORK/configure.log" >&2; fail "configuring the stand-in project"; }
  set +e
  out=$(bash "$SOURCE/scripts/run-tests.sh" "$1" -j 2 2>&1)
  status=$?
  set -e
}
expect_line() { # PATTERN (extended regular expression, whole line)
  grep -q -x -E -- "$1" <<<"$out" || fail "run-tests.sh printed no line '$1':"$'\n'"$out"
}
expect_no_line() { # PATTERN (extended regular expression, anywhere in a line)
  ! grep -q -E -- "$1" <<<"$out" || fail "run-tests.sh printed '$1':"$'\n'"$out"
}

run_tests "$WORK/all-pass" OFF
[ "$status" -eq 0 ] || fail "passing and skipping tests gave status $status"
expect_line '100% tests passed, 0 tests failed out of 4'
expect_line $'\t *[0-9]+ - gtest_skips \\(Skipped\\)'
expect_line $'\t *[0-9]+ - skips_whole \\(Skipped\\)'
expect_line 'Total Test time \(real\) = .*'
expect_no_line 'passing-chatter|Start +[0-9]+:|Passed|Test project'
expect_line 'partly_skips: skipped: the other part \(no frobnicator\)'
expect_line 'skips_whole: skipped: nothing to check here'
expect_line 'gtest_skips: skipped: a sanitizer owns the signal'
echo "ok: passing tests say nothing, ctest's closing lines and the reasons of the skips stay"

run_tests "$WORK/one-fails" ON
[ "$status" -ne 0 ] || fail "a failing test gave status 0"
expect_line '.*Test +#[0-9]+: fails .*\*\*\*Failed.*'
expect_line 'first line of the failure'
expect_line 'last line'
expect_line '80% tests passed, 1 tests failed out of 5'
expect_no_line 'passing-chatter'
echo "ok: a failed test's whole output and a non-zero status"

# As `make test` runs them: a passing build's reasons wait, and come once for all the builds.
run_tests() { # BUILD_FOLDER: runs the stand-in as make test does
  set +e
  out=$(MARVOC_SKIPS=later bash "$SOURCE/scripts/run-tests.sh" "$1" -j 2 2>&1)
  status=$?
  set -e
}
run_tests "$WORK/all-pass"
[ "$status" -eq 0 ] || fail "passing and skipping tests gave status $status"
expect_no_line 'skipped: '
expect_line $'\t *[0-9]+ - skips_whole \\(Skipped\\)'
run_tests "$WORK/one-fails"
expect_line 'skips_whole: skipped: nothing to check here'
out=$(bash "$SOURCE/scripts/run-tests.sh" --skips "$WORK/all-pass" "$WORK/one-fails")
expected="partly_skips: skipped: the other part (no frobnicator) ($WORK/all-pass, $WORK/one-fails)
skips_whole: skipped: nothing to check here ($WORK/all-pass, $WORK/one-fails)
gtest_skips: skipped: a sanitizer owns the signal ($WORK/all-pass, $WORK/one-fails)"
[ "$(sort <<<"$out")" = "$(sort <<<"$expected")" ] || fail "the skips of two builds: $out"
echo "ok: as make test runs them, each skip's reason once, with the builds"
echo "quiet_steps: ok"

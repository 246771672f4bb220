#!/usr/bin/env bash
# The dialogue through pipes: questions, answer rules, "Redo from start", and the ends that come
# before a cartridge is opened, compared byte for byte with their exit statuses.
source "$(dirname "$0")/../lib/e2e.sh"

# A directory answer that does not exist: the report follows the answer line after an empty
# line, no "Operation OK :)", no closing prompt in a pipe.
run_marvoc 'nosuch\r'
expect_output missing-directory "${TITLE}${PATH_Q}? nosuch\r\n\r\nPath not found${REPORT_TAIL}"
expect_status missing-directory 76

# The same run twice gives the same fault address.
cp "$WORK/out" "$WORK/first"
run_marvoc 'nosuch\r'
check same-address-every-run cmp -s "$WORK/first" "$WORK/out"

# Refused answers repeat the question; LF alone ends an answer too.
run_marvoc 'a,b\r"ab"c\n,\r  "no such dir"  \r'
expect_output redo-from-start "${TITLE}${PATH_Q}? a,b\r\n\r\nRedo from start\r\n? \"ab\"c\r\n\r\nRedo from start\r\n? ,\r\n\r\nRedo from start\r\n?   \"no such dir\"  \r\n\r\nPath not found${REPORT_TAIL}"
expect_status redo-from-start 76

# CR LF pairs end one answer each.
run_marvoc 'nosuch\r\n'
expect_output crlf-answer "${TITLE}${PATH_Q}? nosuch\r\n\r\nPath not found${REPORT_TAIL}"

# The end of input during a question: "Input past end of file"; the partial answer never
# reaches the output.
run_marvoc ''
expect_output eof-first-question "${TITLE}${PATH_Q}? \r\nInput past end of file${REPORT_TAIL}"
expect_status eof-first-question 62
run_marvoc 'abc'
expect_output eof-inside-answer "${TITLE}${PATH_Q}? \r\nInput past end of file${REPORT_TAIL}"
expect_status eof-inside-answer 62

# Enter at the first question lists drive C; an empty directory ends with "File not found"
# after the heading.
run_marvoc '\r'
expect_output empty-drive "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\n\r\nFile not found${REPORT_TAIL}"
expect_status empty-drive 53

# Ctrl-C (byte 3) at a question: "*Break*" right after the question line, exit status 130.
run_marvoc 'ab\003cd\r'
expect_output break "${TITLE}${PATH_Q}? *Break*"
expect_status break 130

# Editing bytes in a redirected answer: Backspace (8), Tab (9), Esc (27).
run_marvoc 'nox\bsuch\r'
expect_output backspace "${TITLE}${PATH_Q}? nosuch\r\n\r\nPath not found${REPORT_TAIL}"
run_marvoc 'junk\033nosuch\r'
expect_output escape "${TITLE}${PATH_Q}? nosuch\r\n\r\nPath not found${REPORT_TAIL}"
run_marvoc 'a\tb\r'
expect_output tab "${TITLE}${PATH_Q}? a       b\r\n\r\nPath not found${REPORT_TAIL}"

# Random bytes, NUL bytes and very long lines: always a report or a normal end, never a crash.
for seed in 1 2 3 4 5 6 7 8 9 10 11 12; do
  python3 -c "import random,sys; r=random.Random($seed); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(r.randrange(1, 3000))))" >"$WORK/random"
  set +e
  (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$WORK/c" "$MARVOC" <"$WORK/random" >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
  check "random-input-$seed-no-crash" test "$STATUS" -lt 128 -o "$STATUS" -eq 130
done
head -c 100000 /dev/zero | tr '\0' 'x' >"$WORK/long"
set +e
(cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$WORK/c" "$MARVOC" <"$WORK/long" >"$WORK/out" 2>"$WORK/err")
STATUS=$?
set -e
expect_status long-line-ends-at-eof 62

finish

#!/usr/bin/env bash
# Standard output a non-blocking pipe that is full and read late (1.5 s): the program waits for
# the reader instead of failing, so the dialogue's dump, --help and --info --json on hundreds of
# images arrive whole, byte for byte as through an ordinary pipe, with status 0.
source "$(dirname "$0")/../lib/e2e.sh"

LATE="python3 $REPO/tests/lib/late_reader.py 1.5"

# late NAME ARGUMENT...: the run through the late pipe and through a file, compared.
late() {
  local name=$1
  shift
  set +e
  (cd "$WORK" && "$@" <"$WORK/in" >"$WORK/expected" 2>/dev/null)
  (cd "$WORK" && $LATE "$WORK/actual" "$@" <"$WORK/in" 2>"$WORK/err")
  STATUS=$?
  set -e
  expect_status "$name-status" 0
  compare_expected "$name-output"
  check "$name-says-nothing-on-standard-error" test ! -s "$WORK/err"
}

# A dump of 32 KB of program ROM: about 170 KB of output, far more than the pipe holds.
mkdir -p "$WORK/c"
cp "$REPO/examples/OPCODES.RES" "$WORK/c/"
python3 -c 'import sys; sys.stdout.buffer.write(bytes.fromhex("4e45531a020100000000000000000000")
                                               + bytes((k * 7) & 0xFF for k in range(40960)))' \
  >"$WORK/c/BIG.NES"
printf '\r\nBIG.NES\r\ny\r\n' >"$WORK/in"
late dialogue-dump env MARVOC_DRIVE_C="$WORK/c" setsid -w "$MARVOC"
check dialogue-dump-is-long test "$(wc -c <"$WORK/actual")" -gt 100000

: >"$WORK/in"
late help "$MARVOC" --help

mkdir -p "$WORK/roms"
python3 - "$WORK/roms" <<'PY'
import os, sys
for i in range(600):
    header = bytes.fromhex("4e45531a010100000000000000000000")
    body = bytes((i + k) & 0xFF for k in range(16384 + 8192))
    with open(os.path.join(sys.argv[1], "image%03d.nes" % i), "wb") as f:
        f.write(header + body)
PY
late info-json "$MARVOC" --info --json roms
check info-json-has-every-image test "$(wc -l <"$WORK/actual")" -eq 600
late info-text "$MARVOC" --info roms

finish

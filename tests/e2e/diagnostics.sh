#!/usr/bin/env bash
# The line on standard error after an error report or "No such file my friend :)": the error,
# the name worked on and the host path it stands for, a hint where one helps; nothing after the
# other ends. Standard output keeps its bytes (the other e2e scripts compare them). A failed
# write to standard output ends the run with status 74 and a line of its own; a reader that
# went away with SIGPIPE ignored (EPIPE) is not counted.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C/ROMS" "$C/SUB" "$WORK/empty"
cp "$REPO/examples/DEMO.NES" "$C/"
: >"$C/EMPTY.NES"
printf 'NOT A ROM' >"$C/TEXT.NES"
# The installed data folder of this build, as --help names it.
data_dir=$("$MARVOC" --help | sed -n 's/.*is installed in \(.*\) with a demo.*/\1/p')
check data-dir-named [ -n "$data_dir" ]

# expect_diagnostic NAME STATUS EXPECTED-STDERR (printf %b; empty: nothing) INPUT [VAR=value...]
expect_diagnostic() {
  local name=$1 status=$2 expected=$3 input=$4
  shift 4
  run_marvoc "$input" MARVOC_DRIVE_C="$C" "$@"
  expect_status "$name-status" "$status"
  printf '%b' "$expected" >"$WORK/expected"
  cp "$WORK/err" "$WORK/actual"
  compare_expected "$name-stderr"
}

while IFS='|' read -r name status input expected; do
  expect_diagnostic "$name" "$status" "${expected//@C@/$C}" "$input"
done <<CASES
opcodes-missing|53|\rdemo.nes\rn\r|marvoc: error 53 (File not found): C:OPCODES.RES is @C@/OPCODES.RES (no such file); a copy is in $data_dir\n
missing-name|1|\rnosuch.nes\rn\r|marvoc: no cartridge image: nosuch.nes is @C@/NOSUCH.NES (no such file)\n
empty-file|1|\rempty.nes\rn\r|marvoc: no cartridge image: empty.nes is @C@/EMPTY.NES (an empty file)\n
host-path-answer|76|/home/u/roms\r|marvoc: error 76 (Path not found): /home/u/roms is @C@/HOME/U/ROMS (no such directory); answers are DOS names on marvoc's drives: to use the host folder /home/u/roms, run MARVOC_DRIVE_C=/home/u/roms marvoc and press Enter at the first question\n
missing-directory|76|games\r|marvoc: error 76 (Path not found): games is @C@/GAMES (no such directory)\n
drive-not-mapped|68|\rq:game.nes\rn\r|marvoc: error 68 (Device unavailable): q:game.nes is on drive Q:, which is not mapped (MARVOC_DRIVE_Q=FOLDER maps it)\n
empty-listing|53|roms\r|marvoc: error 53 (File not found): nothing in C:\\\\ROMS\\\\ (@C@/ROMS) matches *.nes; the listing needs at least one .nes file there\n
bad-name|64|\ra?.nes\rn\r|marvoc: error 64 (Bad file name): a?.nes is no DOS file name (8 characters, a dot and 3 more; no * or ?)\n
empty-answer|52|\r\rn\r|marvoc: error 52 (Bad file name or number): the file answer is empty\n
input-ends|62|\rdemo.nes\r|marvoc: error 62 (Input past end of file): standard input ended before the answer to "Dump opcode output to screen? (y or n)"\n
not-a-rom|1|\rtext.nes\rn\r|
directory-answer|75|\rsub\rn\r|marvoc: error 75 (Path/File access error): sub is @C@/SUB (it is a directory)\n
CASES

# A drive variable that names no directory: the folder it names.
expect_diagnostic drive-folder-missing 68 \
  "marvoc: error 68 (Device unavailable): d:game.nes is on drive D:, whose folder $WORK/gone (MARVOC_DRIVE_D) is no directory\n" \
  '\rd:game.nes\rn\r' MARVOC_DRIVE_D="$WORK/gone"

# A complete run says nothing on standard error.
cp "$REPO/examples/OPCODES.RES" "$C/"
expect_diagnostic complete-run 0 "" '\rdemo.nes\ry\r'

# Out of file handles, the resource file that is there is "File not found" as the rules say,
# and the line names the real cause, with no word of a copy elsewhere.
expect_diagnostic out-of-handles 53 \
  "marvoc: error 53 (File not found): C:OPCODES.RES is $C/OPCODES.RES (too many open files)\n" \
  '\rdemo.nes\rn\r' bash -c 'for fd in /proc/self/fd/*; do
    n=${fd##*/} && [ "$n" -gt 2 ] && eval "exec $n>&-" 2>/dev/null; done; ulimit -n 7 && exec "$0"'

# With fewer handles still the listing cannot read the folder: not "nothing matches".
expect_diagnostic out-of-handles-listing 53 \
  "marvoc: error 53 (File not found): listing *.nes in C:\\\\ ($C): too many open files\n" \
  '\rdemo.nes\rn\r' bash -c 'for fd in /proc/self/fd/*; do
    n=${fd##*/} && [ "$n" -gt 2 ] && eval "exec $n>&-" 2>/dev/null; done; ulimit -n 5 && exec "$0"'

# A missing name in a folder where no file may be made: why it cannot be made there.
drop_privileges
if [ "$CAN_DROP" -eq 1 ]; then
  OWN_MARVOC=$MARVOC
  MARVOC=$WORK/marvoc
  chmod 0555 "$C"
  expect_diagnostic missing-name-read-only-folder 75 \
    "marvoc: error 75 (Path/File access error): nosuch.nes is $C/NOSUCH.NES (no such file; it cannot be created there: the folder lacks write or search permission for you)\n" \
    '\rnosuch.nes\rn\r' "${AS_USER[@]}"
  chmod 0755 "$C"
  MARVOC=$OWN_MARVOC
else
  echo "skipped: the folder without write permission (no unprivileged user to run as)"
fi

# Standard output on a full disk: the dump's text is lost, and the run says so.
printf '\rdemo.nes\ry\r' >"$WORK/in"
set +e
(cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$C" "$MARVOC" <"$WORK/in" >/dev/full 2>"$WORK/err")
STATUS=$?
set -e
expect_status full-disk-status 74
printf 'marvoc: cannot write to standard output: No space left on device\n' >"$WORK/expected"
cp "$WORK/err" "$WORK/actual"
compare_expected full-disk-stderr

# A reader that went away, SIGPIPE ignored: EPIPE drops the rest, as before; no failure.
# Eight program banks of LDA # (A9): about 1 MB of text, far more than the reader takes.
{ printf 'NES\032\010\000\000\000\000\000\000\000\000\000\000\000'; head -c 131072 /dev/zero | tr '\0' '\251'; } \
  >"$C/BIG.NES"
printf '\rbig.nes\ry\r' >"$WORK/in"
set +e
(cd "$WORK" && trap '' PIPE && setsid -w env MARVOC_DRIVE_C="$C" "$MARVOC" <"$WORK/in" 2>"$WORK/err" |
  head -c 10 >/dev/null; exit "${PIPESTATUS[0]}")
STATUS=$?
set -e
expect_status closed-pipe-status 0
check closed-pipe-no-stderr [ ! -s "$WORK/err" ]
finish

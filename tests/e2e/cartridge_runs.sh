#!/usr/bin/env bash
# Whole runs from the questions to the end, through pipes, for every way a run can end once the
# listing is on the screen: the dump with "y" and with other answers, the two refusals, each
# refusal of the file answer by the channel layer, the end of input and the break key at the
# second and third question, each error of the resource file, random bytes in either file, and
# the shipped examples. Every run compares its output byte for byte and its exit status, and
# checks that drive C is as it was before the run.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"

# drive_state DIR: DIR and every entry under it with its kind, mode, size and times, and every
# file's checksum. Directory times count too: a name that did not exist is never made on the
# disk, so no run touches a directory.
drive_state() {
  (
    cd "$1"
    find . -printf '%p %y %m %s %T@ %C@\n' | LC_ALL=C sort
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum
  )
}

# whole_run NAME INPUT EXPECTED STATUS [VAR=value ...]: one run (INPUT and EXPECTED with printf
# %b escapes), its output, its exit status, and its drive C left unchanged.
whole_run() {
  local name=$1 input=$2 expected=$3 status=$4
  shift 4
  local drive=$C setting
  for setting in "$@"; do
    case $setting in MARVOC_DRIVE_C=*) drive=${setting#MARVOC_DRIVE_C=} ;; esac
  done
  drive_state "$drive" >"$WORK/state-before"
  run_marvoc "$input" "$@"
  expect_output "$name" "$expected"
  expect_status "$name" "$status"
  drive_state "$drive" >"$WORK/state-after"
  check "$name-drive-unchanged" cmp -s "$WORK/state-before" "$WORK/state-after"
}

# The dialogue up to the file question's answer line (printf %b escapes), for drive C listing
# the entries ENTRIES on one line.
up_to_file_question() {
  printf '%s' "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\n$1\r\n # Bytes free\r\n${FILE_Q}? "
}
# The dialogue up to the dump answer.
dialogue() {
  local entries=$1 answer=$2 dump=$3
  printf '%s' "$(up_to_file_question "$entries")${answer}\r\n${DUMP_Q}? ${dump}\r\n"
}

ONE_BANK_REPORT='NES cartridge rom found....\r\nLoading....\r\n 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\nLoading program rom.\r\nNo video rom, skipping.\r\n'
BANNER='Starting CPU Emulation.......'
GAME='GAME    .NES      '

cp "$REPO/examples/OPCODES.RES" "$C/OPCODES.RES"
# One program bank whose first bytes are LDA #$05, a byte without a record (0x02), a zero byte,
# STA $0200; the rest of the bank is missing from the file and reads as zero bytes.
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000\251\005\002\000\215\000\002' \
  >"$C/GAME.NES"
# Not listed (no .nes extension): a directory to give as the file answer.
mkdir "$C/SUB"

# --- Normal ends.
whole_run dump-y '\rgame.nes\ry\r' \
  "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}LDA #\r\nORA zp\r\nSTA abs\r\n" 0
for answer in n Y yes; do
  whole_run "dump-$answer" "\rGAME.NES\r$answer\r" \
    "$(dialogue "$GAME" GAME.NES "$answer")${ONE_BANK_REPORT}${BANNER}" 0
done

# --- The two refusals.
# A name that does not exist: the open's empty file is held in memory, so the drive is as before.
whole_run missing-file '\rnosuch.nes\ry\r' \
  "$(dialogue "$GAME" nosuch.nes y)No such file my friend :)\r\n" 1
# The same under a umask that makes new files read-only, or takes every permission away.
for mask in 0222 0777; do
  whole_run "missing-file-umask-$mask" '\rnosuch.nes\ry\r' \
    "$(dialogue "$GAME" nosuch.nes y)No such file my friend :)\r\n" 1 \
    sh -c "umask $mask && exec \"\$0\""
done

# The next two need an image of their own as the only *.nes entry.
mv "$C/GAME.NES" "$WORK/game.aside"
: >"$C/EMPTY.NES"
whole_run empty-file '\rempty.nes\rn\r' \
  "$(dialogue 'EMPTY   .NES      ' empty.nes n)No such file my friend :)\r\n" 1
check empty-file-kept test -f "$C/EMPTY.NES"
rm "$C/EMPTY.NES"

printf 'nes\032\001\000\000\000' >"$C/LOWER.NES"
whole_run wrong-magic '\rlower.nes\ry\r' \
  "$(dialogue 'LOWER   .NES      ' lower.nes y)Not a NES rom! - Quitting!\r\n" 1
rm "$C/LOWER.NES"
mv "$WORK/game.aside" "$C/GAME.NES"

# --- File answers the channel layer refuses, once all three answers are in.
refused_answer() {
  local name=$1 answer=$2 message=$3 status=$4
  whole_run "$name" "\r$answer\ry\r" \
    "$(dialogue "$GAME" "$answer" y)\r\n${message}${REPORT_TAIL}" "$status"
}
refused_answer empty-answer '' 'Bad file name or number' 52
refused_answer wildcard-star '*.nes' 'Bad file name' 64
refused_answer wildcard-question 'gam?.nes' 'Bad file name' 64
refused_answer long-name 'toolongname.nes' 'Bad file name' 64
refused_answer missing-directory 'nodir\\game.nes' 'Path not found' 76
refused_answer directory 'sub' 'Path/File access error' 75
refused_answer device 'scrn:' 'Bad file mode' 54
refused_answer pipe-device 'pipe:' 'Device unavailable' 68
refused_answer missing-drive 'q:game.nes' 'Device unavailable' 68

# --- The end of input and the break key at the second and the third question.
whole_run eof-file-question '\rgam' \
  "$(up_to_file_question "$GAME")\r\nInput past end of file${REPORT_TAIL}" 62
whole_run eof-dump-question '\rgame.nes\r' \
  "$(up_to_file_question "$GAME")game.nes\r\n${DUMP_Q}? \r\nInput past end of file${REPORT_TAIL}" 62
whole_run break-file-question '\rga\003me.nes\ry\r' "$(up_to_file_question "$GAME")*Break*" 130
whole_run break-dump-question '\rgame.nes\r\003y\r' \
  "$(up_to_file_question "$GAME")game.nes\r\n${DUMP_Q}? *Break*" 130

# --- The resource file: each error ends the banner's line with its report.
resource_error() {
  local name=$1 message=$2 status=$3
  whole_run "$name" '\rgame.nes\ry\r' \
    "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}\r\n${message}${REPORT_TAIL}" "$status"
}
rm "$C/OPCODES.RES"
resource_error missing-resource 'File not found' 53
mkdir "$C/OPCODES.RES"
resource_error resource-is-a-directory 'Path/File access error' 75
rmdir "$C/OPCODES.RES"
# The file ends in a text line's place, then in a key line's place, before any marker.
printf 'A\r\nLDA\r\nB\r\n' >"$C/OPCODES.RES"
resource_error resource-ends-at-text-line 'Input past end of file' 62
printf 'A\r\nLDA\r\n' >"$C/OPCODES.RES"
resource_error resource-ends-at-key-line 'Input past end of file' 62
# LF-only line ends: one long key line and no text line.
printf '\251\nLDA #\n#EOF\n' >"$C/OPCODES.RES"
resource_error resource-lf-lines 'Input past end of file' 62
printf '\r\nLDA\r\n#EOF\r\n' >"$C/OPCODES.RES"
resource_error empty-key-line 'Illegal function call' 5
# A text line longer than the longest line.
{ printf '\251\r\n'; head -c 40000 /dev/zero | tr '\0' 'x'; printf '\r\n#EOF\r\n'; } >"$C/OPCODES.RES"
resource_error resource-line-too-long 'Illegal function call' 5
# A record of its own for a zero byte loads, and a zero byte still prints nothing.
printf '\0\001\r\nnever\r\n\251\r\nLDA #\r\n#EOF\r\n' >"$C/OPCODES.RES"
whole_run resource-own-records '\rgame.nes\ry\r' \
  "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}LDA #\r\n" 0

# --- Random bytes. The expected dump comes from the bytes and the generator's opcode table,
# not from the program: one line per byte, of the banks the header announces, that is an
# official opcode with a key line.
cat >"$WORK/expected_dump.py" <<'PY'
import pathlib, sys
sys.path.insert(0, sys.argv[1])
sys.dont_write_bytecode = True
from make_opcodes_res import OFFICIAL_OPCODES, UNKEYABLE, text_line
image = pathlib.Path(sys.argv[2]).read_bytes()
out = []
for byte in image[16:16 + image[4] * 16384]:
    if byte in OFFICIAL_OPCODES and byte not in UNKEYABLE:
        out.append(text_line(byte).decode("ascii") + "\\r\\n")
sys.stdout.write("".join(out))
PY
R="$WORK/r"
mkdir -p "$R"
cp "$REPO/examples/OPCODES.RES" "$R/OPCODES.RES"
# Three banks announced, two and a half in the file.
python3 -c "
import random, sys
body = random.Random(6502).randbytes(2 * 16384 + 8192)
open(sys.argv[1], 'wb').write(b'NES\x1a' + bytes([3, 2, 0x10, 0]) + bytes(8) + body)" "$R/RANDOM.NES"
RANDOM_REPORT='NES cartridge rom found....\r\nLoading....\r\n 3 rombanks of program rom found...\r\n 48 Kb of program rom available...\r\n 2  rombanks of video rom found...\r\n 16 Kb of video rom available...\r\n  * Rom has horizontal mirroring\r\n  * Rom uses mapper 1 \r\nLoading program rom.\r\nLoading video rom.\r\n'
whole_run random-image-y '\rrandom.nes\ry\r' \
  "$(dialogue 'RANDOM  .NES      ' random.nes y)${RANDOM_REPORT}${BANNER}$(python3 -B "$WORK/expected_dump.py" "$REPO/examples" "$R/RANDOM.NES")" \
  0 MARVOC_DRIVE_C="$R"

# Random resource files, some with many line ends and markers, and random images, after the
# magic or not, with fewer than 4 program banks so that the walks stay short.
python3 - "$WORK" <<'PY'
import pathlib, random, sys
work = pathlib.Path(sys.argv[1])
for seed in range(1, 9):
    r = random.Random(seed)
    alphabet = [bytes([b]) for b in range(256)] + [b"\r\n"] * 40 + [b"#EOF\r\n"] * (seed % 3)
    resource = b"".join(r.choice(alphabet) for _ in range(r.randrange(1, 3000)))
    (work / f"resource-{seed}").write_bytes(resource)
for seed in range(1, 7):
    r = random.Random(seed)
    image = bytearray(r.randbytes(r.randrange(0, 40000)))
    if seed % 2:
        image[0:3] = b"NES"
    if len(image) > 4:
        image[4] %= 4
    (work / f"image-{seed}").write_bytes(image)
PY
# random_run NAME STATUSES...: a run on drive R that must end with one of STATUSES (a complete
# run or the errors its random file can give), never a crash or a hang, with drive R unchanged.
random_run() {
  local name=$1
  shift
  drive_state "$R" >"$WORK/state-before"
  run_marvoc '\rrandom.nes\ry\r' MARVOC_DRIVE_C="$R"
  check "$name-ends-cleanly" bash -c '[[ " ${*:2} " == *" $1 "* ]]' _ "$STATUS" "$@"
  drive_state "$R" >"$WORK/state-after"
  check "$name-drive-unchanged" cmp -s "$WORK/state-before" "$WORK/state-after"
}
for seed in 1 2 3 4 5 6 7 8; do
  cp "$WORK/resource-$seed" "$R/OPCODES.RES"
  random_run "random-resource-$seed" 0 5 62
  check "random-resource-$seed-report" grep -q "^Loading video rom.$(printf '\r')\$" "$WORK/out"
done
cp "$REPO/examples/OPCODES.RES" "$R/OPCODES.RES"
for seed in 1 2 3 4 5 6; do
  cp "$WORK/image-$seed" "$R/RANDOM.NES"
  random_run "random-image-$seed" 0 1
done

# --- The shipped resource file is the generator's output, byte for byte.
python3 -B "$REPO/examples/make_opcodes_res.py" "$WORK/generated.res"
check generator-makes-the-shipped-resource cmp -s "$WORK/generated.res" "$REPO/examples/OPCODES.RES"

# --- The shipped examples: the demo cartridge dumped in full, and the subdirectory, which has
# no resource file of its own.
DEMO_REPORT='NES cartridge rom found....\r\nLoading....\r\n 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n 1  rombanks of video rom found...\r\n 8 Kb of video rom available...\r\n  * Rom has vertical mirroring\r\n  * Rom uses mapper 0 \r\nLoading program rom.\r\nLoading video rom.\r\n'
EXAMPLES='DEMO    .NES      MORE    .NES<DIR> '
whole_run demo '\rdemo.nes\ry\r' \
  "$(dialogue "$EXAMPLES" demo.nes y)${DEMO_REPORT}${BANNER}$(python3 -B "$WORK/expected_dump.py" "$REPO/examples" "$REPO/examples/DEMO.NES")" \
  0 MARVOC_DRIVE_C="$REPO/examples"
TINY_REPORT='NES cartridge rom found....\r\nLoading....\r\n 0 rombanks of program rom found...\r\n 0 Kb of program rom available...\r\n 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\nLoading program rom.\r\nNo video rom, skipping.\r\n'
whole_run more-directory 'more.nes\rtiny.nes\ry\r' \
  "${TITLE}${PATH_Q}? more.nes\r\nOperation OK :)\r\nC:\\\\MORE.NES\r\nTINY    .NES      \r\n # Bytes free\r\n${FILE_Q}? tiny.nes\r\n${DUMP_Q}? y\r\n${TINY_REPORT}${BANNER}\r\nFile not found${REPORT_TAIL}" \
  53 MARVOC_DRIVE_C="$REPO/examples"

finish

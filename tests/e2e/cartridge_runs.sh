#!/usr/bin/env bash
# Whole runs from the questions to the end, through pipes, for every way a run with a cartridge
# can end: the dump with "y" and with "n", the two refusals (with the files left as they must
# be), an empty file answer, the resource file missing, cut short or with an empty key line,
# and the shipped examples.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"

# The free-space figure depends on the machine; the runs compare everything else.
normalized_run() {
  normalized_out | sed -E 's/^ [0-9]+ Bytes free\r$/ # Bytes free\r/'
}
expect_run() {
  local name=$1 expected=$2
  printf '%b' "$expected" >"$WORK/expected"
  normalized_run >"$WORK/actual"
  if cmp -s "$WORK/expected" "$WORK/actual"; then
    PASSES=$((PASSES + 1))
  else
    FAILURES=$((FAILURES + 1))
    echo "FAIL $name: output differs"
    diff <(od -c "$WORK/expected") <(od -c "$WORK/actual") | head -40 || true
  fi
}

# The dialogue up to the dump answer (printf %b escapes), for drive C holding exactly one *.nes
# entry, shown as ENTRY.
dialogue() {
  local entry=$1 answer=$2 dump=$3
  printf '%s' "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\n${entry}\r\n # Bytes free\r\n${FILE_Q}? ${answer}\r\n${DUMP_Q}? ${dump}\r\n"
}

ONE_BANK_REPORT='NES cartridge rom found....\r\nLoading....\r\n 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\nLoading program rom.\r\nNo video rom, skipping.\r\n'
BANNER='Starting CPU Emulation.......'
GAME='GAME    .NES      '

cp "$REPO/examples/OPCODES.RES" "$C/OPCODES.RES"
# One program bank whose first bytes are LDA #$05, a byte without a record (0x02), a zero byte,
# STA $0200; the rest of the bank is missing from the file and reads as zero bytes.
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000\251\005\002\000\215\000\002' \
  >"$C/GAME.NES"
cp "$C/GAME.NES" "$WORK/game.orig"

run_marvoc '\rgame.nes\ry\r'
expect_run dump-y "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}LDA #\r\nORA zp\r\nSTA abs\r\n"
expect_status dump-y 0
check dump-y-image-unchanged cmp -s "$C/GAME.NES" "$WORK/game.orig"

run_marvoc '\rGAME.NES\rn\r'
expect_run dump-n "$(dialogue "$GAME" GAME.NES n)${ONE_BANK_REPORT}${BANNER}"
expect_status dump-n 0

run_marvoc '\rgame.nes\rY\r'
expect_run dump-upper-y "$(dialogue "$GAME" game.nes Y)${ONE_BANK_REPORT}${BANNER}"
expect_status dump-upper-y 0

# A name that does not exist: created by the open, removed again.
run_marvoc '\rnosuch.nes\ry\r'
expect_run missing-file "$(dialogue "$GAME" nosuch.nes y)No such file my friend :)\r\n"
expect_status missing-file 1
check missing-file-leaves-no-file test -z "$(find "$C" -iname 'nosuch*')"

# The next two need an image of their own as the only *.nes entry.
mv "$C/GAME.NES" "$WORK/game.aside"

# An existing empty file: the same message, and the file stays.
: >"$C/EMPTY.NES"
run_marvoc '\rempty.nes\rn\r'
expect_run empty-file "$(dialogue 'EMPTY   .NES      ' empty.nes n)No such file my friend :)\r\n"
expect_status empty-file 1
check empty-file-kept test -f "$C/EMPTY.NES"
rm "$C/EMPTY.NES"

# Wrong magic: refused, the file untouched.
printf 'nes\032\001\000\000\000' >"$C/LOWER.NES"
cp "$C/LOWER.NES" "$WORK/lower.orig"
run_marvoc '\rlower.nes\ry\r'
expect_run wrong-magic "$(dialogue 'LOWER   .NES      ' lower.nes y)Not a NES rom! - Quitting!\r\n"
expect_status wrong-magic 1
check wrong-magic-file-untouched cmp -s "$C/LOWER.NES" "$WORK/lower.orig"
rm "$C/LOWER.NES"

mv "$WORK/game.aside" "$C/GAME.NES"

# An empty file answer: refused by the open once all three answers are in.
run_marvoc '\r\ry\r'
expect_run empty-answer "$(dialogue "$GAME" '' y)\r\nBad file name or number${REPORT_TAIL}"
expect_status empty-answer 52

# The resource file missing: the report ends the banner's line.
rm "$C/OPCODES.RES"
run_marvoc '\rgame.nes\ry\r'
expect_run missing-resource "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}\r\nFile not found${REPORT_TAIL}"
expect_status missing-resource 53

# The resource file ending inside its second record, before any marker.
printf 'A\r\nLDA\r\nB\r\n' >"$C/OPCODES.RES"
run_marvoc '\rgame.nes\ry\r'
expect_run short-resource "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}\r\nInput past end of file${REPORT_TAIL}"
expect_status short-resource 62

# An empty key line.
printf '\r\nLDA\r\n#EOF\r\n' >"$C/OPCODES.RES"
run_marvoc '\rgame.nes\ry\r'
expect_run empty-key-line "$(dialogue "$GAME" game.nes y)${ONE_BANK_REPORT}${BANNER}\r\nIllegal function call${REPORT_TAIL}"
expect_status empty-key-line 5

# The shipped examples: the demo cartridge dumped in full. The expected mnemonics come from the
# generator's opcode table and the image's bytes, not from the program.
ls -A "$REPO/examples" >"$WORK/examples-before"
run_marvoc '\rdemo.nes\ry\r' MARVOC_DRIVE_C="$REPO/examples"
expect_status demo 0
check demo-lists-the-subdirectory grep -q 'MORE    .NES<DIR> ' "$WORK/out"
cat >"$WORK/demo_check.py" <<'PY'
import pathlib, sys
examples = pathlib.Path(sys.argv[1])
sys.path.insert(0, str(examples))
sys.dont_write_bytecode = True
from make_opcodes_res import OFFICIAL_OPCODES, UNKEYABLE, text_line
rom = (examples / "DEMO.NES").read_bytes()
expected = (b"NES cartridge rom found....\r\nLoading....\r\n"
            b" 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n"
            b" 1  rombanks of video rom found...\r\n 8 Kb of video rom available...\r\n"
            b"  * Rom has vertical mirroring\r\n  * Rom uses mapper 0 \r\n"
            b"Loading program rom.\r\nLoading video rom.\r\nStarting CPU Emulation.......")
for byte in rom[16:16 + 16384]:
    if byte in OFFICIAL_OPCODES and byte not in UNKEYABLE:
        expected += text_line(byte) + b"\r\n"
actual = pathlib.Path(sys.argv[2]).read_bytes()
answer = b"? y\r\n"
sys.exit(0 if actual[actual.index(answer) + len(answer):] == expected else 1)
PY
check demo-dump python3 -B "$WORK/demo_check.py" "$REPO/examples" "$WORK/out"
check demo-leaves-examples-alone cmp -s "$WORK/examples-before" <(ls -A "$REPO/examples")

finish

#!/usr/bin/env bash
# Drives on a real directory tree: drive C on the start directory, another drive's answer, a
# directory without images, and typed directory and file answers that try to leave the drive
# (dot chains, host paths, symbolic links, long, odd and high bytes). Each gives its message,
# and no file anywhere in the tree, inside or outside the drives, is created, changed or removed.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C/ROMS" "$C/DOCS" "$WORK/d/ROMS" "$WORK/outside"
printf 'NES\032\000' >"$C/ROMS/GAME.NES"
printf 'x' >"$C/DOCS/README.TXT"
printf 'NES\032\000' >"$WORK/outside/OUT.NES"
ln -s ../../outside/OUT.NES "$C/ROMS/OUT.NES"
ln -s ../outside "$C/OUTDIR"
ln -s "$WORK/outside" "$C/ROMS/ABS"

# Every entry of the tree with its kind, size, permissions and modification time.
snapshot() {
  find "$C" "$WORK/d" "$WORK/outside" -printf '%p %y %s %m %T@\n' | LC_ALL=C sort
}
snapshot >"$WORK/snapshot-before"

# Drive C without its variable is the directory the program starts in.
printf '\r' >"$WORK/in"
set +e
(cd "$C/ROMS" && setsid -w env -u MARVOC_DRIVE_C "$MARVOC" <"$WORK/in" >"$WORK/out" 2>"$WORK/err")
set -e
check start-directory-is-drive-c grep -q $'^C:\\\\\r$' "$WORK/out"
check start-directory-listed grep -q $'^GAME    .NES      \r$' "$WORK/out"

# Drive C on a directory that does not exist: Enter gives "Path not found".
run_marvoc '\r' MARVOC_DRIVE_C="$WORK/gone"
expect_output missing-drive-c "${TITLE}${PATH_Q}? \r\n\r\nPath not found${REPORT_TAIL}"

# Drive C on a directory whose path is longer than the host takes in one call (24 components of
# 250 characters): made, filled and listed one component at a time.
deep="$WORK/deep"
mkdir -p "$deep"
(
  cd "$deep"
  for i in $(seq 10 33); do
    component="$(printf 'd%.0s' {1..248})$i"
    mkdir "$component" && cd "$component"
  done
  printf 'NES\032\000' >GAME.NES
)
deep_path=$deep$(cd "$deep" && find . -mindepth 24 -maxdepth 24 -type d | cut -c2-)
check deep-path-is-long test "${#deep_path}" -gt 6000
run_marvoc '\r' MARVOC_DRIVE_C="$deep_path"
check deep-drive-listed grep -q $'^GAME    .NES      \r$' "$WORK/out"
rm -rf "$deep"

# answer_ends NAME ANSWERS EXPECTED_TAIL: the output from the directory answer line on.
answer_ends() {
  local name=$1 answers=$2 tail=$3
  run_marvoc "$answers" MARVOC_DRIVE_D="$WORK/d" MARVOC_DRIVE_F="$WORK/gone"
  normalized_out | sed -n '4,$p' >"$WORK/actual"
  printf '%b' "$tail" >"$WORK/expected"
  compare_expected "$name"
}

# A directory without images: the heading, then "File not found".
answer_ends no-images 'DOCS\r' "? DOCS\r\nOperation OK :)\r\nC:\\\\DOCS\r\n\r\nFile not found${REPORT_TAIL}"
# Another drive's directory changes that drive only: the listing is drive C's.
answer_ends other-drive 'D:\\ROMS\r' "? D:\\\\ROMS\r\nOperation OK :)\r\nC:\\\\\r\n\r\nFile not found${REPORT_TAIL}"

# Directory answers that name nothing inside a drive: "Path not found" before "Operation OK :)".
long=$(printf 'ROMS\\\\..\\\\%.0s' {1..24})ROMS\\\\NOPE
for answer in '..' 'C:\\..' '\\ROMS\\..\\..' '../../../../../../../../../etc' '/etc' "$WORK" \
  'OUTDIR' 'ROMS\\ABS' 'ROMS\\OUT.NES' 'ROMS\\GAME.NES' 'ROMS\\\351' 'RO MS' \
  "$long" 'E:\\' 'F:\\' 'F:'; do
  answer_ends "directory-$answer" "$answer\\r" "? $answer\r\n\r\nPath not found${REPORT_TAIL}"
done

# File answers that cannot name a file outside the directory tree of the drive.
file_answer() {
  local answer=$1 message=$2
  answer_ends "file-$answer" "ROMS\\r$answer\\rn\\r" \
    "? ROMS\r\nOperation OK :)\r\nC:\\\\ROMS\r\nGAME    .NES      \r\n # Bytes free\r\n${FILE_Q}? $answer\r\n${DUMP_Q}? n\r\n\r\n$message${REPORT_TAIL}"
}
file_answer '..\\..\\GAME.NES' 'Bad file name'
file_answer '\\..\\GAME.NES' 'Bad file name'
file_answer 'D:\\..\\GAME.NES' 'Bad file name'
file_answer '/etc/passwd' 'Path not found'
file_answer '..\\OUTDIR\\OUT.NES' 'Path not found'
file_answer 'ABS\\OUT.NES' 'Path not found'
file_answer 'OUT.NES' 'Path/File access error'
file_answer "$(printf 'AB\\\\%.0s' {1..50})GAME.NES" 'Bad file name'
file_answer 'Q:GAME.NES' 'Device unavailable'
file_answer 'F:\\GAME.NES' 'Device unavailable'
file_answer 'a|b.nes' 'Bad file name'

# Names the host could only show under an alias (a blank, high bytes) are missing files like any
# other, and never reach the disk: not even the directory's time changes.
for answer in 'my game.nes' '\351.nes' '\202t\351.nes'; do
  answer_ends "missing-$answer" "ROMS\\r$answer\\rn\\r" \
    "? ROMS\r\nOperation OK :)\r\nC:\\\\ROMS\r\nGAME    .NES      \r\n # Bytes free\r\n${FILE_Q}? $answer\r\n${DUMP_Q}? n\r\nNo such file my friend :)\r\n"
done

snapshot >"$WORK/snapshot-after"
check nothing-created-changed-or-removed cmp -s "$WORK/snapshot-before" "$WORK/snapshot-after"
check outside-file-untouched test "$(od -An -c "$WORK/outside/OUT.NES" | tr -d ' ')" = 'NES032\0'

finish

#!/usr/bin/env bash
# File answers with blanks. Blanks that end a name field are padding, so "game .nes" is
# GAME.NES: it is checked as the file it names and stays. A blank inside a field makes a name of
# its own, which the host cannot store: a missing one ends with "No such file my friend :)" and
# leaves nothing behind, and where no file may be made it gets the refusal any new name gets.
# Every run checks that the drive is as it was before it.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"
cp "$REPO/examples/OPCODES.RES" "$C/OPCODES.RES"
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000' >"$C/GAME.NES"
: >"$C/GAME.NE"
: >"$C/GAME"
printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000' >"$C/NEW.NES"

ENTRIES='GAME    .NES      NEW     .NES      '
ONE_BANK_REPORT='NES cartridge rom found....\r\nLoading....\r\n 1 rombanks of program rom found...\r\n 16 Kb of program rom available...\r\n 0  rombanks of video rom found...\r\n 0 Kb of video rom available...\r\n  * Rom has horizontal mirroring\r\n  * Rom uses mapper 0 \r\nLoading program rom.\r\nNo video rom, skipping.\r\nStarting CPU Emulation.......'
NO_SUCH_FILE='No such file my friend :)\r\n'

drive_state() {
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m %s %T@\n' | LC_ALL=C sort)
}

# blank_run NAME ANSWER EXPECTED_TAIL STATUS [VAR=value or command ...]: the whole dialogue with
# ANSWER as the file name and "n" for the dump; the output after the dump answer, the exit
# status, and the drive left as it was.
blank_run() {
  local name=$1 answer=$2 tail=$3 status=$4
  shift 4
  drive_state "$C" >"$WORK/state-before"
  run_marvoc "\r$answer\rn\r" "$@"
  printf '%b' "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\n${ENTRIES}\r\n # Bytes free\r\n${FILE_Q}? ${answer}\r\n${DUMP_Q}? n\r\n${tail}" \
    >"$WORK/expected"
  normalized_out >"$WORK/actual"
  compare_expected "$name"
  expect_status "$name" "$status"
  drive_state "$C" >"$WORK/state-after"
  check "$name-drive-unchanged" cmp -s "$WORK/state-before" "$WORK/state-after"
}

# The existing file, under padding blanks.
for answer in '"game .nes"' '"game    .nes"' '  "GAME .NES"  '; do
  blank_run "padded $answer" "$answer" "$ONE_BANK_REPORT" 0
done
for answer in '"game.ne "' '"game "' '"game. "'; do
  blank_run "padded-empty $answer" "$answer" "$NO_SUCH_FILE" 1
done
# Names of their own, missing: nothing is left behind, NEW.NES least of all.
for answer in '"ne w.nes"' 'n\202w.nes'; do
  blank_run "own-name $answer" "$answer" "$NO_SUCH_FILE" 1
done

# A folder where the user may make no file: the padded name is still the existing file, and a
# name of its own gets the refusal a storable new name gets, once. As root the runs take an
# unprivileged user, for whom the permissions hold (drop_privileges).
drop_privileges
if [ "$CAN_DROP" -eq 1 ]; then
  OWN_MARVOC=$MARVOC
  MARVOC=$WORK/marvoc
  chmod 0555 "$C"
  ACCESS_ERROR="\r\nPath/File access error${REPORT_TAIL}"
  blank_run "read-only padded" '"game .nes"' "$ONE_BANK_REPORT" 0 "${AS_USER[@]}"
  for answer in 'new2.nes' '"ne w.nes"' 'n\202w.nes'; do
    blank_run "read-only new $answer" "$answer" "$ACCESS_ERROR" 75 "${AS_USER[@]}"
  done
  chmod 0755 "$C"
  MARVOC=$OWN_MARVOC
else
  echo "skipped: the folder without write permission (no unprivileged user to run as)"
fi

# A read-only file system (a read-only bind mount of the drive in a mount namespace of the run's
# own, where the host allows one): "Permission denied" for every new name.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  RO_MOUNT=(unshare -m sh -c 'mount --bind "$1" "$1" && mount -o remount,bind,ro "$1" && shift &&
    exec "$@"' sh "$C")
  DENIED="\r\nPermission denied${REPORT_TAIL}"
  blank_run "read-only-mount padded" '"game .nes"' "$ONE_BANK_REPORT" 0 "${RO_MOUNT[@]}"
  for answer in 'new2.nes' '"ne w.nes"' 'n\202w.nes'; do
    blank_run "read-only-mount new $answer" "$answer" "$DENIED" 70 "${RO_MOUNT[@]}"
  done
else
  echo "skipped: the read-only file system (needs root and mount namespaces)"
fi

finish

#!/usr/bin/env bash
# A missing file answer is never made on the disk: the empty file that the open makes for it is
# held in memory, so no other program can see an entry appear or go, nor swap its own file in
# under the name for the clean-up to remove. Every kind of folder where the user may make a file
# gives the same run as a plain one, and leaves its entries and times as they were; where no file
# may be made, the refusal a create gets.
source "$(dirname "$0")/../lib/e2e.sh"

printf 'NES\032\001\000\000\000\000\000\000\000\000\000\000\000' >"$WORK/game.nes"
NO_SUCH_FILE='No such file my friend :)\r\n'

# folder_state DIR: the folder's own mode and times, then every entry with its kind, mode, size,
# times and checksum.
folder_state() {
  stat -c '%a %Y.%y %Z.%z' "$1"
  (cd "$1" && find . -mindepth 1 -printf '%p %y %m %s %T@ %C@\n' | LC_ALL=C sort &&
    find . -type f -print0 | LC_ALL=C sort -z | xargs -0r sha256sum)
}

# missing_run NAME DIR EXPECTED_TAIL STATUS [command ...]: the dialogue on drive DIR with the
# missing name NOSUCH.NES; the output after the dump answer, the status, and DIR unchanged.
missing_run() {
  local name=$1 dir=$2 tail=$3 status=$4
  shift 4
  folder_state "$dir" >"$WORK/state-before"
  run_marvoc '\rnosuch.nes\rn\r' MARVOC_DRIVE_C="$dir" "$@"
  expect_output "$name" "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\nGAME    .NES      \r\n # Bytes free\r\n${FILE_Q}? nosuch.nes\r\n${DUMP_Q}? n\r\n${tail}"
  expect_status "$name" "$status"
  folder_state "$dir" >"$WORK/state-after"
  check "$name-folder-unchanged" cmp -s "$WORK/state-before" "$WORK/state-after"
}

# As root the runs that need permissions to hold take an unprivileged user.
drop_privileges
MARVOC=$WORK/marvoc

new_folder() {
  mkdir -p "$1"
  cp "$WORK/game.nes" "$1/GAME.NES"
  chmod 0644 "$1/GAME.NES"
}

# --- A plain folder, watched: no entry is made, removed or moved.
PLAIN=$WORK/plain
new_folder "$PLAIN"
inotifywait -m -q -e create,delete,moved_to,moved_from,attrib,modify --format '%e %f' "$PLAIN" \
  >"$WORK/events" 2>"$WORK/watch-err" &
WATCHER=$!
for _ in $(seq 50); do
  # inotifywait says nothing in -q mode: wait until its watch is on the folder.
  grep -q inotify /proc/$WATCHER/fdinfo/* 2>/dev/null && break
  sleep 0.05
done
missing_run plain "$PLAIN" "$NO_SUCH_FILE" 1
sleep 0.2
kill "$WATCHER"
wait "$WATCHER" 2>/dev/null || true
check plain-no-events test ! -s "$WORK/events"
[ -s "$WORK/events" ] && cat "$WORK/events"

# --- A sticky world-writable folder (as /tmp), for a user who owns neither it nor its files.
if [ "$CAN_DROP" -eq 1 ]; then
  STICKY=$WORK/sticky
  new_folder "$STICKY"
  chmod 1777 "$STICKY"
  missing_run sticky "$STICKY" "$NO_SUCH_FILE" 1 "${AS_USER[@]}"
  # Without write permission: the refusal a create gets there.
  READONLY=$WORK/readonly
  new_folder "$READONLY"
  chmod 0555 "$READONLY"
  missing_run read-only "$READONLY" "\r\nPath/File access error${REPORT_TAIL}" 75 "${AS_USER[@]}"
  chmod 0755 "$READONLY"
else
  echo "skipped: the sticky and the read-only folder (no unprivileged user to run as)"
fi

# --- An append-only folder: entries may be made in it, none removed.
APPEND=$WORK/append
new_folder "$APPEND"
if chattr +a "$APPEND" 2>/dev/null; then
  missing_run append-only "$APPEND" "$NO_SUCH_FILE" 1
  chattr -a "$APPEND"
else
  echo "skipped: the append-only folder (the file system or the user cannot set the flag)"
fi

# --- A file system with no free entry left (a small tmpfs in a mount namespace of the run's
# own): "Too many files", as a create there would get.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  FULL=$WORK/full
  mkdir -p "$FULL"
  run_marvoc '\rnosuch.nes\rn\r' MARVOC_DRIVE_C="$FULL" unshare -m sh -c '
    mount -t tmpfs -o nr_inodes=8,size=1m none "$1" && cp "$2" "$1/GAME.NES" &&
    i=0 && while touch "$1/f$i" 2>/dev/null; do i=$((i + 1)); done && shift 2 && exec "$@"' \
    sh "$FULL" "$WORK/game.nes"
  expect_output full "${TITLE}${PATH_Q}? \r\nOperation OK :)\r\nC:\\\\\r\nGAME    .NES      \r\n # Bytes free\r\n${FILE_Q}? nosuch.nes\r\n${DUMP_Q}? n\r\n\r\nToo many files${REPORT_TAIL}"
  expect_status full 67
else
  echo "skipped: the full file system (needs root and mount namespaces)"
fi

# --- Another program swaps the user's file in under the missing name, over and over, while the
# run looks for the name and cleans up after it: the user's file is never lost.
cat >"$WORK/swapper.py" <<'PY'
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
RENAME_EXCHANGE = 2
AT_FDCWD = -100
a, b, ready, stop = (p.encode() for p in sys.argv[1:5])
open(ready, "w").close()
swaps = 0
while not os.path.exists(stop):
    if libc.renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0:
        swaps += 1
print(swaps)
PY
RACE=$WORK/race
new_folder "$RACE"
printf 'the user keeps this' >"$RACE/USER.BIN"
python3 "$WORK/swapper.py" "$RACE/USER.BIN" "$RACE/NOSUCH.NES" "$WORK/ready" "$WORK/stop" \
  >"$WORK/swaps" &
SWAPPER=$!
while [ ! -e "$WORK/ready" ]; do sleep 0.01; done
for _ in $(seq 100); do
  run_marvoc '\rnosuch.nes\rn\r' MARVOC_DRIVE_C="$RACE"
done
touch "$WORK/stop"
wait "$SWAPPER"
# Wherever the exchanges left it, the user's file is still there; with no entry ever made under
# the missing name, no exchange could happen at all.
check swap-race-file-kept grep -qs 'the user keeps this' "$RACE/USER.BIN" "$RACE/NOSUCH.NES"
check "swap-race-no-exchange-$(cat "$WORK/swaps")" test "$(cat "$WORK/swaps")" -eq 0

finish

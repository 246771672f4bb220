#!/usr/bin/env bash
# While another process keeps swapping the directory SUB of drive C with a symbolic link to a
# folder outside the drive, the program opens SUB\SECRET.NES again and again: it reads the
# drive's own file or finds no path, and never the file outside.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C/SUB" "$WORK/outside"
# rom FILE ID: an iNES header whose video-bank count (byte 5) tells which file was read.
rom() { printf 'NES\032\000'"$(printf '\\%03o' "$2")"'\000\000\000\000\000\000\000\000\000\000' >"$1"; }
rom "$C/GAME.NES" 1
rom "$C/SUB/SECRET.NES" 1
rom "$WORK/outside/SECRET.NES" 2
ln -s ../outside "$C/.swap"

python3 - "$C/SUB" "$C/.swap" <<'PY' &
import ctypes, os, sys
libc = ctypes.CDLL(None, use_errno=True)
AT_FDCWD, RENAME_EXCHANGE = -100, 2
first, second = (os.fsencode(p) for p in sys.argv[1:3])
while True:
    libc.renameat2(AT_FDCWD, first, AT_FDCWD, second, RENAME_EXCHANGE)
PY
SWAPPER=$!
trap 'kill "$SWAPPER" 2>/dev/null || true; rm -rf "$WORK"' EXIT

inside=0
outside=0
for _ in $(seq 150); do
  run_marvoc '\rSUB\\SECRET.NES\rn\r'
  if grep -q '^ 2  rombanks of video rom found' <(tr -d '\r' <"$WORK/out"); then
    outside=$((outside + 1))
  elif grep -q '^ 1  rombanks of video rom found' <(tr -d '\r' <"$WORK/out"); then
    inside=$((inside + 1))
  fi
done
kill "$SWAPPER"
wait "$SWAPPER" 2>/dev/null || true

check "never-outside (read outside in $outside of 150 runs)" test "$outside" -eq 0
check "inside-reached (read inside in $inside of 150 runs)" test "$inside" -gt 0
finish

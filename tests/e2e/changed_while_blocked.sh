#!/usr/bin/env bash
# Another program changes the image while marvoc waits in a write to a full pipe: every byte the
# walk reads after that write is the file's new byte. The image holds 32 banks of LDA # (0xA9),
# several times the 1 MB that standard output into a pipe is buffered in; once marvoc blocks, the
# bank bytes become ORA zp (0x05), or the file is cut to its header. The output is LDA # lines
# for the bytes read before the write that blocked (at most one 1 MB buffer of them), then only
# the new file's lines: never a stale read-ahead of the old bytes.
source "$(dirname "$0")/../lib/e2e.sh"

C="$WORK/c"
mkdir -p "$C"
cp "$REPO/examples/OPCODES.RES" "$C/OPCODES.RES"

cat >"$WORK/blocked.py" <<'PY'
import fcntl, os, subprocess, sys, time
marvoc, drive, change = sys.argv[1:4]
image = os.path.join(drive, "GAME.NES")
banks = 32
with open(image, "wb") as f:
    f.write(b"NES\x1a" + bytes([banks]) + bytes(11) + b"\xa9" * (banks * 16384))
read_end, write_end = os.pipe()
fcntl.fcntl(write_end, 1031, 4096)  # F_SETPIPE_SZ: one page, so the first full buffer blocks
answers = os.path.join(drive, "..", "answers")
with open(answers, "wb") as f:
    f.write(b"\rgame.nes\ry\r")
with open(answers, "rb") as stdin:
    child = subprocess.Popen([marvoc], stdin=stdin, stdout=write_end, stderr=subprocess.DEVNULL,
                             env=dict(os.environ, MARVOC_DRIVE_C=drive), start_new_session=True)
os.close(write_end)

def blocked():
    # Output waiting in the pipe and marvoc asleep: with its answers read from a file, the only
    # place it can sleep is a write to the full pipe.
    held = bytearray(4)
    fcntl.ioctl(read_end, 0x541B, held)  # FIONREAD
    state = open(f"/proc/{child.pid}/stat").read().rsplit(")", 1)[1].split()[0]
    return int.from_bytes(held, "little") > 0 and state == "S"

deadline = time.time() + 60
while not blocked():
    if time.time() > deadline or child.poll() is not None:
        sys.exit("marvoc never blocked in a write")
    time.sleep(0.01)
time.sleep(0.1)
if not blocked():
    sys.exit("marvoc did not stay blocked")
with open(image, "r+b") as f:
    if change == "rewrite":
        f.seek(16)
        f.write(b"\x05" * (banks * 16384))
    else:
        f.truncate(16)
out = bytearray()
while chunk := os.read(read_end, 65536):
    out += chunk
if child.wait() != 0:
    sys.exit(f"marvoc exited with {child.returncode}")
banner = b"Starting CPU Emulation......."
lines = out[out.index(banner) + len(banner):].split(b"\r\n")
assert lines[-1] == b"", lines[-1]
lines = lines[:-1]
old = 0
while old < len(lines) and lines[old] == b"LDA #":
    old += 1
rest = lines[old:]
new_line = b"ORA zp" if change == "rewrite" else None
if any(line != new_line for line in rest):
    sys.exit(f"after {old} old lines, a line that is not the new file's: {set(rest)}")
buffer = 1024 * 1024
if old > buffer // len(b"LDA #\r\n") + 1:
    sys.exit(f"{old} lines of the old bytes: more than one output buffer's worth")
expected_new = banks * 16384 - old if change == "rewrite" else 0
if len(rest) != expected_new:
    sys.exit(f"{old} old lines and {len(rest)} new ones for {banks * 16384} bytes")
print(f"{change}: {old} bytes read before the blocked write, {len(rest)} new lines")
PY

for change in rewrite truncate; do
  check "changed-while-blocked-$change" python3 "$WORK/blocked.py" "$MARVOC" "$C" "$change"
done

finish

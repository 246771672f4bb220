#!/usr/bin/env bash
# marvoc --info on images inside archives, made here with zip, 7zz and Python's zipfile: zip
# stored and deflated, 7z LZMA, LZMA2 and solid; every member's digests checked against the
# bytes the archive programs extract; names in code page 437, with ../ and control bytes;
# other members passed by; the bad ones (encrypted, cut short, damaged, a bomb of a member, a
# bomb of members) each one error line while the scan goes on; nothing on disk changed.
source "$(dirname "$0")/../lib/e2e.sh"
for program in zip 7zz python3; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed"; exit 77; }
done

A="$WORK/sets"
mkdir -p "$A/in"
python3 - "$A" <<'PY'
import os, sys, zipfile, zlib
root = sys.argv[1]
def image(name, header, body, seed):
    data = bytes.fromhex(header) + bytes(((i * 131 + seed) >> 3) & 0xFF for i in range(body))
    with open(os.path.join(root, "in", name), "wb") as f:
        f.write(data)
    return data
one = image("one.nes", "4e45531a020111000000000000000000", 32768 + 8192, 1)
two = image("Two.NES", "4e45531a010104000000000000000000", 512 + 16384 + 8192, 2)
image("three.nes", "4e45531a0201a2a9350057090154022a", 32768 + 8192 + 100, 3)
with open(os.path.join(root, "in", "notes.txt"), "w") as f:
    f.write("not an image\n")

import warnings
warnings.simplefilter("ignore")  # the placeholder name given to every raw-named member
class Raw(zipfile.ZipInfo):
    """A member whose name is written as the given bytes, without the UTF-8 flag."""
    def __init__(self, raw):
        super().__init__("placeholder")
        self.raw = raw
    def _encodeFilenameFlags(self):
        return self.raw, self.flag_bits
with zipfile.ZipFile(os.path.join(root, "names.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr(Raw(b"Pok\x82mon.nes"), one)             # code page 437: é
    z.writestr(Raw(b"../evil\x1b[31m#1.nes"), two)      # only a name
    z.writestr("日本.nes", one)                          # flagged UTF-8
with zipfile.ZipFile(os.path.join(root, "mixed.zip"), "w") as z:
    z.writestr("bad.nes", b"NES\x1a\x01")
    z.writestr("good.nes", two)
    z.writestr("inner.zip", b"PK\x03\x04 not entered")
with zipfile.ZipFile(os.path.join(root, "none.ZIP"), "w") as z:
    z.writestr("readme.txt", "no image here")
# A bomb of a member: a header declaring 16 KB, then a gigabyte of zeros.
with zipfile.ZipFile(os.path.join(root, "bomb.zip"), "w", zipfile.ZIP_DEFLATED) as z:
    with z.open("bomb.nes", "w", force_zip64=True) as member:
        member.write(bytes.fromhex("4e45531a010000000000000000000000"))
        zeros = bytes(1 << 24)
        for _ in range(6):
            member.write(zeros)
    z.writestr("after.nes", one)
    # Past a gigabyte, whatever its header says: refused from its entry's size.
    with z.open("giant.nes", "w", force_zip64=True) as member:
        member.write(bytes.fromhex("4e45531a0800000000000000000000ff"))
        for _ in range(65):
            member.write(zeros)
# A bomb of members: more than the archive may hold.
with zipfile.ZipFile(os.path.join(root, "many.zip"), "w") as z:
    for i in range(100001):
        z.writestr("m%d.txt" % i, b"")
whole = open(os.path.join(root, "mixed.zip"), "rb").read()
open(os.path.join(root, "cut.zip"), "wb").write(whole[: len(whole) // 2])
PY
(
  cd "$A/in"
  zip -q -0 -X ../stored.zip one.nes Two.NES notes.txt
  zip -q -9 -X ../deflate.zip one.nes Two.NES three.nes
  zip -q -X -P secret ../locked.zip one.nes
  7zz a -bd -t7z -m0=LZMA -ms=off ../lzma.7z one.nes Two.NES >/dev/null
  7zz a -bd -t7z -m0=LZMA2 -ms=off ../lzma2.7z one.nes three.nes >/dev/null
  7zz a -bd -t7z -ms=on ../SOLID.7Z one.nes Two.NES three.nes notes.txt >/dev/null
  7zz a -bd -t7z -ms=on ../damaged.7z one.nes Two.NES three.nes >/dev/null
)
python3 - "$A/damaged.7z" <<'PY'
import sys
data = bytearray(open(sys.argv[1], "rb").read())
data[200] ^= 0x55
open(sys.argv[1], "wb").write(data)
PY

rm -rf "$A/in"
snapshot() { find "$A" -printf '%p %y %s %m %T@\n' | LC_ALL=C sort; }
snapshot >"$WORK/snapshot-before"

run_info() {
  set +e
  (cd "$WORK" && timeout 120 setsid -w "$MARVOC" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}

# The good archives: every image member, in the walk's order and each archive's own, with the
# digests of what zip and 7zz extract.
run_info --info --json sets/stored.zip sets/deflate.zip sets/lzma.7z sets/lzma2.7z sets/SOLID.7Z \
  sets/names.zip sets/none.ZIP
expect_status good-status 0
check good-members python3 - "$WORK" <<'PY'
import hashlib, json, os, subprocess, sys, zipfile, zlib
os.chdir(sys.argv[1])
objects = [json.loads(line) for line in open("out", "rb").read().decode("utf-8").splitlines()]
seen = [(o["path"], o["member"]) for o in objects]
expected = [("sets/stored.zip", "one.nes"), ("sets/stored.zip", "Two.NES"),
            ("sets/deflate.zip", "one.nes"), ("sets/deflate.zip", "Two.NES"),
            ("sets/deflate.zip", "three.nes"),
            ("sets/lzma.7z", "one.nes"), ("sets/lzma.7z", "Two.NES"),
            ("sets/lzma2.7z", "one.nes"), ("sets/lzma2.7z", "three.nes"),
            ("sets/SOLID.7Z", "one.nes"), ("sets/SOLID.7Z", "Two.NES"), ("sets/SOLID.7Z", "three.nes"),
            ("sets/names.zip", "Pok\u00e9mon.nes"), ("sets/names.zip", "../evil\x1b[31m#1.nes"),
            ("sets/names.zip", "日本.nes")]
assert sorted(seen[:12]) == sorted(expected[:12]) and seen[12:] == expected[12:], seen
hexes = [o["member_hex"] for o in objects[12:]]
assert hexes == [b"Pok\x82mon.nes".hex(), b"../evil\x1b[31m#1.nes".hex(), "日本.nes".encode().hex()], hexes
for o in objects:
    assert o["status"] == "ok", o
    if o["path"].lower().endswith(".zip"):
        with zipfile.ZipFile(o["path"]) as z:
            info = [i for i in z.infolist() if i.orig_filename.encode("cp437" if not i.flag_bits & 0x800 else "utf-8") == bytes.fromhex(o["member_hex"])][0]
            data = z.read(info)
    else:
        data = subprocess.run(["7zz", "x", "-so", o["path"], o["member"]], check=True,
                              capture_output=True).stdout
    assert o["file_size"] == len(data), o
    assert o["crc32"] == "%08x" % zlib.crc32(data), o
    assert o["sha1"] == hashlib.sha1(data).hexdigest(), o
    start = 16 + (512 if o["trainer"] else 0)
    assert o["rom_sha1"] == hashlib.sha1(data[start:]).hexdigest(), o
PY

# In text: ARCHIVE#MEMBER, a name's control bytes escaped.
run_info --info sets/names.zip
expect_status text-status 0
check text-paths bash -c "grep '^path: ' '$WORK/out' >'$WORK/paths' && diff - '$WORK/paths' <<'TXT'
path: sets/names.zip#Pokémon.nes
path: sets/names.zip#../evil\\x1B[31m#1.nes
path: sets/names.zip#日本.nes
TXT"

# The bad ones: one error line each, naming archive and member, and the scan goes on. A tree
# holding them reaches every archive whatever the letter case of its name.
run_info --info --json sets
expect_status bad-status 1
check bad-lines python3 - "$WORK" <<'PY'
import json, os, sys
os.chdir(sys.argv[1])
err = open("err", "rb").read().decode("utf-8").splitlines()
def has(prefix, text=""):
    found = [line for line in err if line.startswith("marvoc: " + prefix + ": ") and text in line]
    assert len(found) == 1, (prefix, text, err)
has("sets/bomb.zip#bomb.nes", "larger than 1064976 bytes (its header's size and 1 MiB), not read")
has("sets/bomb.zip#giant.nes", "larger than 1073741824 bytes, not read")
has("sets/cut.zip", "not a zip or 7z archive")
has("sets/locked.zip#one.nes", "encrypted")
has("sets/many.zip", "more than 100000 members")
has("sets/mixed.zip#bad.nes", "not an iNES image")
assert any(line.startswith("marvoc: sets/damaged.7z") for line in err), err
objects = [json.loads(line) for line in open("out", "rb").read().decode("utf-8").splitlines()]
ok = [(o["path"], o["member"]) for o in objects if o["status"] == "ok"]
assert ("sets/bomb.zip", "after.nes") in ok, ok
assert ("sets/mixed.zip", "good.nes") in ok, ok
assert not any(o["path"] == "sets/none.ZIP" for o in objects), objects
assert not any(o.get("member") == "inner.zip" for o in objects), objects
PY

snapshot >"$WORK/snapshot-after"
check nothing-changed cmp -s "$WORK/snapshot-before" "$WORK/snapshot-after"
finish

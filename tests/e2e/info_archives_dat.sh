#!/usr/bin/env bash
# marvoc --info --dat on images inside archives: each member of a zip and of a solid 7z gets
# what the databases say of the same bytes as a file of their own (matches, verdicts, the
# headerless form), including a headered entry whose header attribute differs from the
# member's (found through its CRC32 and confirmed by reading the member once more) and a
# headerless *.unh member; a member no database knows stays the error it is; without --dat a
# .unh member is passed by.
source "$(dirname "$0")/../lib/e2e.sh"
for program in zip 7zz python3; do
  command -v "$program" >/dev/null || { echo "skipped: $program is not installed"; exit 77; }
done

mkdir -p "$WORK/roms" "$WORK/dats" "$WORK/sets"
python3 - "$WORK" <<'PY'
import hashlib, os, sys, zlib
work = sys.argv[1]
def body(size, seed):
    return bytes((i * 13 + seed * 7 + (i >> 8)) & 0xFF for i in range(size))
def write(name, data):
    with open(os.path.join(work, "roms", name), "wb") as f:
        f.write(data)
crc = lambda b: "%08X" % (zlib.crc32(b) & 0xFFFFFFFF)
sha = lambda b: hashlib.sha1(b).hexdigest().upper()
spaced = lambda h: " ".join("%02X" % x for x in h)
mmc3 = bytes.fromhex("4e45531a020140000000000000000000")
nes2_206 = bytes.fromhex("4e45531a0201e0c80000000000000000")
b1 = body(40960, 1); write("right.nes", mmc3 + b1)
b3 = body(40960, 3); write("attr.nes", mmc3 + b3)
b5 = body(16384, 5); write("data.unh", b5)
write("unknown.nes", mmc3 + body(40960, 6)); write("junk.unh", body(100, 7))
with open(os.path.join(work, "dats", "headered.xml"), "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>NES (Headered)</name></header>\n'
            '<game name="Right (USA)"><rom name="Right (USA).nes" size="40976" crc="%s" sha1="%s" status="verified" header="%s"/></game>\n'
            '<game name="Attr (USA)"><rom name="Attr (USA).nes" size="40976" crc="%s" sha1="%s" header="%s"/></game>\n'
            '</datafile>\n' % (crc(mmc3 + b1), sha(mmc3 + b1), spaced(mmc3),
                               crc(nes2_206 + b3), sha(nes2_206 + b3), spaced(nes2_206)))
with open(os.path.join(work, "dats", "headerless.xml"), "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>NES</name><clrmamepro header="No-Intro_NES.xml"/></header>\n'
            '<game name="Data (Japan)"><rom name="Data (Japan).nes" size="16384" crc="%s" sha1="%s"/></game>\n'
            '</datafile>\n' % (crc(b5), sha(b5)))
PY
(
  cd "$WORK/roms"
  zip -q -9 -X ../sets/all.zip right.nes attr.nes data.unh unknown.nes junk.unh
  7zz a -bd -t7z -ms=on ../sets/all.7z right.nes attr.nes data.unh unknown.nes junk.unh >/dev/null
)

run_info() {
  set +e
  (cd "$WORK" && timeout 60 setsid -w "$MARVOC" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}
DATS=(--dat dats/headered.xml --dat dats/headerless.xml)

run_info --info --json "${DATS[@]}" roms
expect_status files-status 1
cp "$WORK/out" "$WORK/files.jsonl"
cp "$WORK/err" "$WORK/files.err"
run_info --info --json "${DATS[@]}" sets/all.zip sets/all.7z
expect_status members-status 1
check members-as-files python3 - "$WORK" <<'PY'
import json, os, sys
os.chdir(sys.argv[1])
def load(name):
    return [json.loads(line) for line in open(name, encoding="utf-8")]
files = {o["path"].split("/")[-1]: o for o in load("files.jsonl")}
members = load("out")
for archive in ("sets/all.zip", "sets/all.7z"):
    mine = [o for o in members if o["path"] == archive]
    names = sorted(o["member"] for o in mine)
    assert names == sorted(files), (archive, names)
    for o in mine:
        alone = dict(files[o["member"]])
        for key in ("path", "path_hex"):
            alone.pop(key, None)
        got = {k: v for k, v in o.items() if k not in ("path", "member", "member_hex")}
        assert got == alone, (archive, o["member"], got, alone)
# The matches the fixtures are made for.
by = {o["member"]: o for o in members if o["path"] == "sets/all.7z"}
assert by["right.nes"]["status"] == "ok" and by["right.nes"]["header_verdict"] == "right", by["right.nes"]
assert by["attr.nes"]["header_verdict"] == "differs", by["attr.nes"]
assert by["data.unh"]["status"] == "ok" and by["data.unh"]["format"] == "headerless", by["data.unh"]
assert by["junk.unh"]["status"] == "error", by["junk.unh"]
PY
check members-error-lines bash -c "grep -c '^marvoc: sets/all\.\(zip\|7z\)#junk\.unh: not an iNES image' '$WORK/err' | grep -qx 2"

# Without --dat a .unh member is no image.
run_info --info --json sets/all.zip
check no-dat-no-unh bash -c "! grep -q unh '$WORK/out' '$WORK/err'"
finish

#!/usr/bin/env bash
# marvoc --info --dat through pipes: small databases of each format (a headered and a
# headerless No-Intro Logiqx DAT, a libretro-style clrmamepro DAT with a .nes/.unh pair, an
# NES 2.0 database) written here against a tree of images whose headers are right, wrong, or
# missing; the text lines and JSON members of every verdict, the summary line, a name with a
# control character escaped, the statuses (a headerless file no database knows stays an
# error), and a broken or missing database refused with status 2 before any scan.
source "$(dirname "$0")/../lib/e2e.sh"

mkdir -p "$WORK/roms" "$WORK/dats"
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
H = bytes.fromhex
mmc3 = H("4e45531a02014000000000000000000000")[:16]      # iNES, mapper 4
nes2_206 = H("4e45531a0201e0c80000000000000000")  # NES 2.0, mapper 206
# right.nes: what the NES 2.0 database and the headered DAT both call right.
b1 = body(40960, 1); write("right.nes", mmc3 + b1)
# wrong.nes: the NES 2.0 database says mapper 206.
b2 = body(40960, 2); write("wrong.nes", mmc3 + b2)
# attr.nes: the headered DAT's attribute is another header.
b3 = body(40960, 3); write("attr.nes", mmc3 + b3)
# pair.nes: the clrmamepro pair's headered entry has another header.
b4 = body(24576, 4); write("pair.nes", H("4e45531a01014100000000000000000000")[:16] + b4)
# data.unh: headerless data the headerless DAT knows.
b5 = body(16384, 5); write("data.unh", b5)
# unknown.nes: no database knows it; junk.unh: neither, and no header.
write("unknown.nes", mmc3 + body(40960, 6)); write("junk.unh", body(100, 7))
facts = '<prgrom size="32768"/><chrrom size="8192"/><pcb mapper="%d" submapper="0" mirroring="H" battery="0"/><console type="0" region="0"/>'
with open(os.path.join(work, "dats", "nes20db.xml"), "w") as f:
    f.write('<?xml version="1.0" encoding="UTF-8"?>\n<nes20db date="2026-01-01">\n'
            '<!-- Licensed\\Right (USA).nes -->\n<game><rom size="40960" crc32="%s" sha1="%s"/>%s</game>\n'
            '<!-- Licensed\\Wrong (USA).nes -->\n<game><rom size="40960" crc32="%s" sha1="%s"/>%s</game>\n'
            '</nes20db>\n' % (crc(b1), sha(b1), facts % 4, crc(b2), sha(b2), facts % 206))
with open(os.path.join(work, "dats", "headered.xml"), "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>NES (Headered)</name></header>\n'
            '<game name="Right (USA)"><rom name="Right (USA).nes" size="40976" crc="%s" sha1="%s" status="verified" header="%s"/></game>\n'
            '<game name="Attr &#27;[31m(USA)"><rom name="Attr (USA).nes" size="40976" crc="%s" sha1="%s" header="%s"/></game>\n'
            '</datafile>\n' % (crc(mmc3 + b1), sha(mmc3 + b1), spaced(mmc3),
                               crc(nes2_206 + b3), sha(nes2_206 + b3), spaced(nes2_206).lower()))
with open(os.path.join(work, "dats", "headerless.xml"), "w") as f:
    f.write('<?xml version="1.0"?>\n<datafile>\n<header><name>NES</name><clrmamepro header="No-Intro_NES.xml"/></header>\n'
            '<machine name="Data (Japan)"><rom name="Data (Japan).nes" size="16384" crc="%s" sha1="%s"/></machine>\n'
            '</datafile>\n' % (crc(b5), sha(b5)))
good4 = H("4e45531a01010000000000000000000000")[:16] + b4
with open(os.path.join(work, "dats", "libretro.dat"), "w") as f:
    f.write('clrmamepro (\n\tname "Nintendo - Nintendo Entertainment System"\n)\n\n'
            'game (\n\tname "Pair (Europe)"\n\tregion "Europe"\n'
            '\trom ( name "Pair (Europe).nes" size %d crc %s sha1 %s )\n'
            '\trom ( name "Pair (Europe).unh" size %d crc %s sha1 %s flags verified )\n)\n'
            % (len(good4), crc(good4), sha(good4), len(b4), crc(b4), sha(b4)))
PY

run_info() {
  set +e
  (cd "$WORK" && timeout 60 setsid -w "$MARVOC" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}
DATS=(--dat dats/nes20db.xml --dat dats/headered.xml --dat dats/headerless.xml --dat dats/libretro.dat)

# The text: each image's lines about the databases, block by block.
run_info --info "${DATS[@]}" roms
expect_status text-status 1
python3 - "$WORK/out" >"$WORK/actual" <<'PY'
import sys
blocks = open(sys.argv[1], "rb").read().decode("utf-8").split("\n\n")
for block in blocks:
    lines = block.splitlines()
    keep = [l for l in lines if l.startswith(("path:", "format:", "dat:", "header_"))]
    print("\n".join(keep))
PY
cat >"$WORK/expected" <<'EOF_TEXT'
path: roms/attr.nes
format: ines
dat: dats/headered.xml: Attr \x1B[31m(USA) / Attr (USA).nes (header attribute + data sha1)
header_verdict: differs
header_differs: mapper 4 -> 206
header_expected_nes2: 4e 45 53 1a 02 01 e0 c8 00 00 00 00 00 00 00 00
header_expected_ines: 4e 45 53 1a 02 01 e0 c0 00 00 00 00 00 00 00 00
path: roms/data.unh
format: headerless
dat: dats/headerless.xml: Data (Japan) / Data (Japan).nes (data sha1)
header_verdict: unknown
path: roms/pair.nes
format: ines
dat: dats/libretro.dat: Pair (Europe) / Pair (Europe).unh (data sha1, verified)
header_verdict: differs
path: roms/right.nes
format: ines
dat: dats/headered.xml: Right (USA) / Right (USA).nes (file sha1, verified)
dat: dats/nes20db.xml: Right (USA) / Licensed\\Right (USA).nes (rom sha1)
header_verdict: right
header_expected_nes2: 4e 45 53 1a 02 01 40 08 00 00 00 00 00 00 00 00
header_expected_ines: 4e 45 53 1a 02 01 40 00 00 00 00 00 00 00 00 00
path: roms/unknown.nes
format: ines
dat: no match
header_verdict: unknown
path: roms/wrong.nes
format: ines
dat: dats/nes20db.xml: Wrong (USA) / Licensed\\Wrong (USA).nes (rom sha1)
header_verdict: differs
header_differs: mapper 4 -> 206
header_expected_nes2: 4e 45 53 1a 02 01 e0 c8 00 00 00 00 00 00 00 00
header_expected_ines: 4e 45 53 1a 02 01 e0 c0 00 00 00 00 00 00 00 00
EOF_TEXT
compare_expected text-lines
check text-junk-unh-error grep -qx 'marvoc: roms/junk.unh: not an iNES image.*' "$WORK/err"
check text-summary grep -qx 'marvoc: 6 images, 5 matched; headers: 1 right, 3 differ, 2 unknown' "$WORK/err"

# JSON: the same facts as members, null for an error record.
run_info --info --json "${DATS[@]}" roms
expect_status json-status 1
check json-members python3 - "$WORK/out" <<'PY'
import json, sys
objects = {o["path"].split("/")[-1]: o for o in map(json.loads, open(sys.argv[1], encoding="utf-8"))}
attr = objects["attr.nes"]
assert attr["header_verdict"] == "differs", attr
assert attr["dat_matches"] == [{"database": "dats/headered.xml", "game": "Attr \u001b[31m(USA)",
    "rom": "Attr (USA).nes", "matched_by": "header attribute + data sha1", "status": None}], attr
assert attr["header_differences"][0] == {"field": "mapper", "found": "4", "expected": "206"}
assert attr["header_expected_nes2"] == "4e45531a0201e0c80000000000000000"
assert attr["header_entries_disagree"] is False
assert objects["right.nes"]["header_verdict"] == "right"
assert [m["matched_by"] for m in objects["right.nes"]["dat_matches"]] == ["file sha1", "rom sha1"]
data = objects["data.unh"]
assert data["status"] == "ok" and data["format"] == "headerless" and data["header_verdict"] == "unknown"
assert data["crc32"] == data["data_crc32"] and data["mapper"] is None, data
assert objects["pair.nes"]["header_expected_nes2"] is None
assert objects["unknown.nes"]["dat_matches"] == [] and objects["unknown.nes"]["header_verdict"] == "unknown"
junk = objects["junk.unh"]
assert junk["status"] == "error" and junk["dat_matches"] is None and junk["header_verdict"] is None
PY

# A headerless record's MD5 and SHA-256, when asked, are those of the whole file, as data.
run_info --info --json --md5 --sha256 --dat dats/headerless.xml roms/data.unh
expect_status headerless-extra-status 0
check headerless-extra-digests python3 - "$WORK" <<'PY'
import hashlib, json, os, sys
work = sys.argv[1]
record = json.loads(open(os.path.join(work, "out"), encoding="utf-8").read())
data = open(os.path.join(work, "roms", "data.unh"), "rb").read()
assert record["md5"] == record["data_md5"] == hashlib.md5(data).hexdigest(), record
assert record["sha256"] == record["data_sha256"] == hashlib.sha256(data).hexdigest(), record
PY

# Without --dat the walk takes no .unh file.
run_info --info roms
check no-dat-no-unh bash -c "! grep -q unh '$WORK/out' '$WORK/err'"

# A broken, missing or absent database: status 2, where it stopped, nothing scanned.
printf '<datafile>\n<game name="x">\n<rom name="r" size="1" crc="XYZ"/>\n</game>\n</datafile>\n' >"$WORK/dats/broken.xml"
run_info --info --dat dats/nes20db.xml --dat dats/broken.xml roms
expect_status broken-status 2
check broken-says-where grep -qx "marvoc: dats/broken.xml: cannot use this ROM database: line 3 (byte [0-9]*): bad crc 'XYZ'" "$WORK/err"
check broken-scans-nothing test ! -s "$WORK/out"
run_info --info --dat dats/none.xml roms
expect_status missing-status 2
check missing-says-why grep -q 'dats/none.xml: cannot use this ROM database: No such file or directory' "$WORK/err"
run_info --info roms --dat
expect_status no-file-status 2
finish

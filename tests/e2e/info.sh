#!/usr/bin/env bash
# marvoc --info through pipes: the text and JSON Lines reports of a tree of fixtures (each
# format, a dirty header, a trainer, a short file, a cut-short NES 2.0 image, an extra tail,
# broken files among good ones, a dangling link, a link loop), every digest and sum checked
# against Python's zlib and hashlib (with --md5 and --sha256 too), error records with every
# key, each error's cause, options in any order, the exit statuses, a FIFO and devices refused
# without blocking, a full standard output reported, and nothing on disk changed.
source "$(dirname "$0")/../lib/e2e.sh"

T="$WORK/roms"
mkdir -p "$T"
# The fixtures: NAME HEADER-HEX BODY-SIZE (a body of bytes that differ with the offset).
python3 - "$T" <<'PY'
import os, sys
root = sys.argv[1]
def image(name, header, body):
    path = os.path.join(root, name)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    data = bytes((i * 7 + len(name)) & 0xFF for i in range(body))
    with open(path, "wb") as f:
        f.write(bytes.fromhex(header) + data)
image("a_ines.nes",        "4e45531a020111000000000000000000", 32768 + 8192)
image("b_nes2.NES",        "4e45531a0201a2a9350057090154022a", 32768 + 8192 + 100)
image("c_archaic.nes",     "4e45531a080041004469736b44756465", 131072)
image("d_trainer.nes",     "4e45531a010104000000000000000000", 512 + 16384 + 8192)
image("e_short.nes",       "4e45531a020100000000000000000000", 20000)
image("f_tail.nes",        "4e45531a010000000000000000000000", 16384 + 77)
image("sub/g_bad_magic.nes", "4e45530002010000000000000000000000", 1000)
image("sub/h_tiny.nes",    "4e4553", 0)
image("sub/i_nes2_exp.nes", "4e45531a35000008000f000000000000", 24576)
image("sub/j_nes2_cut.nes", "4e45531a101040182100070000000000", 100000)
image("sub/k_hi_there.nes", "4e45531a020140486920746865726521", 1000)
image("sub/notes.txt",     "4e45531a010000000000000000000000", 16384)
PY
ln -s .. "$T/sub/loop"
ln -s nowhere.nes "$T/sub/y_dangling.nes"
ln -s ../a_ines.nes "$T/sub/z_link.nes"

snapshot() { find "$WORK/roms" -printf '%p %y %s %m %T@\n' | LC_ALL=C sort; }
snapshot >"$WORK/snapshot-before"

# run_info ARGUMENT...: marvoc with the arguments, output in $WORK/out and $WORK/err.
run_info() {
  set +e
  (cd "$WORK" && timeout 60 setsid -w "$MARVOC" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}

# The JSON Lines against the fixtures' own bytes: every key, every digest, the order.
# The options in any order: --json before --info, --sha256 and --md5 after it.
run_info --json --info --sha256 roms --md5
expect_status json-status 1
check json-facts python3 - "$WORK" <<'PY'
import hashlib, json, os, sys, zlib
work = sys.argv[1]
os.chdir(work)
lines = open("out", "rb").read().decode("utf-8").splitlines()
objects = [json.loads(line) for line in lines]
paths = [o["path"] for o in objects]
expected_paths = ["roms/a_ines.nes", "roms/b_nes2.NES", "roms/c_archaic.nes", "roms/d_trainer.nes",
                  "roms/e_short.nes", "roms/f_tail.nes", "roms/sub/g_bad_magic.nes",
                  "roms/sub/h_tiny.nes", "roms/sub/i_nes2_exp.nes", "roms/sub/j_nes2_cut.nes",
                  "roms/sub/k_hi_there.nes", "roms/sub/y_dangling.nes", "roms/sub/z_link.nes"]
assert paths == expected_paths, paths
def digest(data):
    return "%08x" % zlib.crc32(data), hashlib.sha1(data).hexdigest()
by = {o["path"].split("/")[-1]: o for o in objects}
ok_keys = [k for k in next(o for o in objects if o["status"] == "ok") if k != "path_hex"]
for o in objects:
    if o["status"] == "error":
        keys = list(o)
        assert keys[:3] == ["path", "status", "error"], o
        assert ["path", "status"] + keys[3:] == ok_keys, o
        assert all(o[k] is None for k in keys[3:]), o
        continue
    data = open(o["path"], "rb").read()
    start = 16 + (512 if o["trainer"] else 0)
    prg_end = start + o["prg_rom_size"]
    chr_end = prg_end + o["chr_rom_size"]
    assert (o["crc32"], o["sha1"]) == digest(data), o["path"]
    assert o["md5"] == hashlib.md5(data).hexdigest(), o["path"]
    assert o["sha256"] == hashlib.sha256(data).hexdigest(), o["path"]
    assert (o["data_crc32"], o["data_sha1"]) == digest(data[16:]), o["path"]
    assert o["data_md5"] == hashlib.md5(data[16:]).hexdigest(), o["path"]
    assert o["data_sha256"] == hashlib.sha256(data[16:]).hexdigest(), o["path"]
    assert (o["rom_crc32"], o["rom_sha1"]) == digest(data[start:]), o["path"]
    # A section the file holds whole has its digests and sum; one cut short or absent, none.
    for prefix, begin, end in (("prg_", start, prg_end), ("chr_", prg_end, chr_end)):
        got = (o[prefix + "crc32"], o[prefix + "sha1"], o[prefix + "sum16"])
        if end > begin and end <= len(data):
            part = data[begin:end]
            assert got == digest(part) + ("%04X" % (sum(part) & 0xFFFF),), (o["path"], prefix)
        else:
            assert got == (None, None, None), (o["path"], prefix, got)
    assert o["file_size"] == len(data) and o["header"] == data[:16].hex()
    assert isinstance(o["mapper"], int) and isinstance(o["battery"], bool)
keys = {tuple(o) for o in objects if o["status"] == "ok"}
assert len(keys) == 1, keys
want = {
    "a_ines.nes": dict(format="ines", mapper=1, mapper_name="MMC1", mirroring="vertical",
                       size_check="as declared", emulator_format=None),
    "b_nes2.NES": dict(format="nes2", mapper=0x5AA, submapper=3, prg_ram_size=8192,
                       prg_nvram_size=2048, chr_ram_size=32768, timing="pal", console_type="vs",
                       vs_ppu=4, vs_hardware=5, misc_roms=2, expansion_device=42,
                       size_check="extra", size_difference=100, battery=True,
                       expansion_device_name="Multicart", mapper_name=None),
    "c_archaic.nes": dict(format="archaic", mapper=4, mapper_name="MMC3", naive_mapper=4,
                          bytes_7_15_hex="004469736b44756465",
                          bytes_7_15_text=".DiskDude", console_type=None, chr_ram_size=8192),
    "d_trainer.nes": dict(trainer=True, size_check="as declared", declared_size=16 + 512 + 24576),
    "j_nes2_cut.nes": dict(format="nes2", emulator_format="archaic", mapper=276, submapper=2,
                           prg_rom_size=262144, chr_rom_size=131072, size_check="short",
                           naive_mapper=None, prg_ram_size=8192),
    "k_hi_there.nes": dict(format="archaic", emulator_format=None, mapper=4, naive_mapper=0x44,
                           bytes_7_15_text="Hi there!"),
    "e_short.nes": dict(size_check="short", size_difference=16 + 32768 + 8192 - 20016),
    "f_tail.nes": dict(size_check="extra", size_difference=77, chr_rom_size=0),
    "i_nes2_exp.nes": dict(format="nes2", prg_rom_size=24576, prg_rom_exponent=True),
    "g_bad_magic.nes": dict(status="error", error="not an iNES image: starts with 4e 45 53 00"),
    "y_dangling.nes": dict(status="error",
                           error="dangling symbolic link: its target does not exist"),
    "h_tiny.nes": dict(status="error",
                       error="not an iNES image: 3 bytes, shorter than the 16-byte header"),
}
for name, facts in want.items():
    for key, value in facts.items():
        assert by[name].get(key, "absent") == value, (name, key, by[name].get(key, "absent"), value)
PY
check json-errors-on-stderr diff <(printf '%s\n' \
  'marvoc: roms/sub/g_bad_magic.nes: not an iNES image: starts with 4e 45 53 00' \
  'marvoc: roms/sub/h_tiny.nes: not an iNES image: 3 bytes, shorter than the 16-byte header' \
  'marvoc: roms/sub/y_dangling.nes: dangling symbolic link: its target does not exist') "$WORK/err"

# The text report of one image, whole.
run_info --info roms/a_ines.nes
expect_status text-status 0
python3 - "$T/a_ines.nes" >"$WORK/expected" <<'PY'
import hashlib, sys, zlib
data = open(sys.argv[1], "rb").read()
def d(b): return "%08x" % zlib.crc32(b), hashlib.sha1(b).hexdigest()
lines = ["path: roms/a_ines.nes", "format: ines",
         "header: " + " ".join("%02x" % b for b in data[:16]), "mapper: 1 (MMC1)",
         "prg_rom_size: 32768", "chr_rom_size: 8192", "chr_ram_size: 0", "mirroring: vertical",
         "battery: no", "trainer: no", "console_type: nes", "file_size: %d" % len(data),
         "declared_size: %d" % len(data), "size_check: as declared", "size_difference: 0"]
for prefix, part in (("", data), ("data_", data[16:]), ("rom_", data[16:]),
                     ("prg_", data[16:16 + 32768]), ("chr_", data[16 + 32768:])):
    crc, sha = d(part)
    lines += [prefix + "crc32: " + crc, prefix + "sha1: " + sha]
    if prefix in ("prg_", "chr_"):
        lines += [prefix + "sum16: %04X" % (sum(part) & 0xFFFF)]
print("\n".join(lines))
PY
cp "$WORK/out" "$WORK/actual"
compare_expected text-block
check text-no-stderr [ ! -s "$WORK/err" ]

# Blocks of the text report are separated by one blank line; errors only on stderr, and the
# scan goes on after them.
run_info --info roms/sub
expect_status text-tree-status 1
check text-tree-blocks [ "$(grep -c '^path: ' "$WORK/out")" = 4 ]
check text-tree-blank-lines [ "$(grep -c '^$' "$WORK/out")" = 3 ]
check text-tree-errors [ "$(wc -l <"$WORK/err")" = 3 ]
check text-tree-short-nes2 grep -qx 'emulator_format: archaic' "$WORK/out"
check text-tree-no-progress-in-a-pipe eval "! grep -q \$'\\r' '$WORK/err'"

# Exit statuses and usage errors.
while IFS='|' read -r name status stderr args; do
  # shellcheck disable=SC2086
  run_info $args
  expect_status "$name-status" "$status"
  if [ -n "$stderr" ]; then
    check "$name-message" grep -qx -- "$stderr" "$WORK/err"
    check "$name-no-stdout" [ ! -s "$WORK/out" ]
  fi
done <<'CASES'
all-images|0||--info roms/a_ines.nes roms/sub/i_nes2_exp.nes
json-all-images|0||--info --json roms/b_nes2.NES
one-missing|1|marvoc: roms/missing.nes: no such file|--info roms/missing.nes
info-after-a-path|0||roms/sub/loop/sub/notes.txt --info
json-first|0||--json --info roms/a_ines.nes
md5-alone|0||--md5 --info roms/a_ines.nes
no-path|2|marvoc: --info needs at least one PATH (see marvoc --help)|--info
json-no-path|2|marvoc: --info needs at least one PATH (see marvoc --help)|--info --json
unknown-option|2|marvoc: unknown option '--csv' for --info (see marvoc --help)|--info --csv roms
dash-dash-ends-options|1|marvoc: --json: no such file|--info -- --json
info-after-dash-dash|2||-- --info roms
CASES

# A FIFO and devices as PATH: refused at once, never read (a FIFO without a writer would block,
# /dev/zero would never end).
mkfifo "$WORK/fifo.nes"
run_info --info --json "$WORK/fifo.nes" /dev/zero /dev/null roms/a_ines.nes
expect_status special-files-status 1
check special-files-refused diff <(printf '%s\n' \
  "marvoc: $WORK/fifo.nes: is a FIFO, not a regular file" \
  'marvoc: /dev/zero: is a character device, not a regular file' \
  'marvoc: /dev/null: is a character device, not a regular file') "$WORK/err"
check special-files-good-one-reported grep -q '"path":"roms/a_ines.nes","status":"ok"' "$WORK/out"

# A path that is not UTF-8 round-trips through path_hex.
name=$(printf 'caf\xe9 \x01.nes')
cp "$T/a_ines.nes" "$WORK/$name"
run_info --info --json "$name"
expect_status non-utf8-status 0
check non-utf8-round-trip python3 -c '
import json, sys
o = json.loads(open(sys.argv[1], "rb").read())
assert bytes.fromhex(o["path_hex"]) == b"caf\xe9 \x01.nes", o
assert o["path"] == "caf\ufffd \x01.nes", o' "$WORK/out"
run_info --info "$name"
check non-utf8-text-escapes-controls grep -q $'^path: caf\\\\xE9 \\\\x01.nes$' "$WORK/out"

# A full standard output is no success.
set +e
(cd "$WORK" && "$MARVOC" --info roms >/dev/full 2>"$WORK/err")
STATUS=$?
set -e
expect_status full-output-status 74
check full-output-says-so grep -q '^marvoc: cannot write to standard output: No space left on device$' "$WORK/err"
# A closed standard output likewise.
set +e
(cd "$WORK" && "$MARVOC" --info roms/a_ines.nes >&- 2>"$WORK/err")
STATUS=$?
set -e
expect_status closed-output-status 74
check closed-output-says-so grep -q '^marvoc: cannot write to standard output: ' "$WORK/err"

snapshot >"$WORK/snapshot-after"
check nothing-changed diff "$WORK/snapshot-before" "$WORK/snapshot-after"
finish

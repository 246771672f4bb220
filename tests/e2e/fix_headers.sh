#!/usr/bin/env bash
# marvoc --fix-headers through pipes on a tree of fixtures and two small databases (a headered
# Logiqx DAT, an NES 2.0 database): the dry run's report and statuses, --format ines and what
# iNES 1.0 cannot say, --write with its backup folder (restored with a plain copy), a second
# run with nothing left, --no-backup, every refusal on the host file system (links, a PATH
# that is a link, hard links, entries that disagree, an archive member, FIFOs and devices, a
# read-only mount), the leftovers of a killed run named, a broken database, a full file system
# and a read-only backup folder (root only, in a mount namespace); and nothing on disk changed
# by a dry run or by --info --dat, by a snapshot of the tree with its times.
source "$(dirname "$0")/../lib/e2e.sh"
FIXTURES=$REPO/tests/lib/fix_headers_fixtures.py

python3 "$FIXTURES" tree "$WORK/base"
cp -a "$WORK/base" "$WORK/pristine"

# fresh NAME: a new copy of the fixtures in $WORK/NAME, its path in $T.
fresh() {
  rm -rf "${WORK:?}/$1"
  cp -a "$WORK/pristine" "$WORK/$1"
  T=$WORK/$1
}

# run_in DIR ARGUMENT...: marvoc in DIR (where a default backup folder goes), output in
# $WORK/out and $WORK/err, status in $STATUS.
run_in() {
  local dir=$1
  shift
  set +e
  (cd "$dir" && timeout 120 setsid -w "$MARVOC" "$@" </dev/null >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}

# The tree and the folder it is run in, with sizes, inodes and times (modification and change).
snapshot() { (cd "$1" && find . -printf '%p %y %s %m %i %T@ %C@\n' | LC_ALL=C sort); }

# expect_images DIR FORM REL...: each REL in DIR holds its FORM (old, nes2, ines) header and its
# old data; FORM "old" means the file is as it was.
expect_images() {
  local dir=$1 form=$2
  shift 2
  check "images-$form-$*" python3 - "$dir" "$WORK/pristine" "$form" "$@" <<'PY'
import json, sys
dir, pristine, form, rels = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
expected = json.load(open(pristine + "/expected.json"))
ok = True
for rel in rels:
    old = open(pristine + "/" + rel, "rb").read()
    now = open(dir + "/" + rel, "rb").read()
    want = old if form == "old" else bytes.fromhex(expected[rel][form]) + old[16:]
    if now != want:
        print("  %s: header %s, expected %s" % (rel, now[:16].hex(), want[:16].hex()))
        ok = False
sys.exit(0 if ok else 1)
PY
}

DATS=(--dat logiqx.xml --dat nes20db.xml)
CHANGING=(roms/a_fix.nes roms/e_big_mapper.nes roms/f_pal.nes roms/sub/b_attr.nes)

# --- The dry run: a block per image that would change, the right one counted, nothing written.
fresh dry
snapshot "$T" >"$WORK/before"
run_in "$T" --fix-headers "${DATS[@]}" roms
expect_status dry-status 1
check dry-report python3 - "$WORK/out" "$T/expected.json" <<'PY'
import json, re, sys
out = open(sys.argv[1]).read()
expected = json.load(open(sys.argv[2]))
blocks = {}
for block in re.split(r"\n(?=\S)", out.strip("\n")):
    lines = block.split("\n")
    blocks[lines[0]] = lines[1:]
assert sorted(blocks) == ["roms/a_fix.nes", "roms/e_big_mapper.nes", "roms/f_pal.nes",
                          "roms/sub/b_attr.nes"], sorted(blocks)
def hexs(h): return " ".join(h[i:i + 2] for i in range(0, 32, 2)).upper()
for path, lines in blocks.items():
    assert lines[0] == "  header now: " + hexs(expected[path]["old"]), (path, lines)
    assert lines[1] == "  header new: " + hexs(expected[path]["nes2"]), (path, lines)
    assert all(" -> " in line for line in lines[2:]) and len(lines) > 2, (path, lines)
assert any(l.startswith("  mapper: ") for l in blocks["roms/a_fix.nes"]), blocks["roms/a_fix.nes"]
PY
check dry-summary grep -q '^marvoc: --fix-headers: 6 images, 1 right, 4 to change, 0 refused, .* 1 unknown to the databases; 0 not images$' "$WORK/err"
snapshot "$T" >"$WORK/after"
check dry-changes-nothing cmp -s "$WORK/before" "$WORK/after"

# --- --info --dat on the same tree changes nothing either.
run_in "$T" --info "${DATS[@]}" roms
snapshot "$T" >"$WORK/after"
check info-dat-changes-nothing cmp -s "$WORK/before" "$WORK/after"

# --- --format ines: what iNES 1.0 cannot say is refused with the reason.
run_in "$T" --fix-headers --format ines "${DATS[@]}" roms
expect_status ines-dry-status 1
check ines-refuses-big-mapper grep -q '^marvoc: refused: roms/e_big_mapper.nes: iNES 1.0 cannot say' "$WORK/err"
check ines-refuses-pal grep -q '^marvoc: refused: roms/f_pal.nes: iNES 1.0 cannot say' "$WORK/err"
check ines-lists-two test "$(grep -c '^roms/' "$WORK/out")" -eq 2

# --- --write: the new headers, the old files in a new backup folder here, status 0.
fresh write
run_in "$T" --fix-headers --write "${DATS[@]}" roms
expect_status write-status 0
expect_images "$T" nes2 "${CHANGING[@]}"
expect_images "$T" old roms/c_right.nes roms/d_unknown.nes
backups=("$T"/marvoc-backup-*)
check write-one-backup-folder test ${#backups[@]} -eq 1
check write-backup-name test -n "$(basename "${backups[0]}" | grep -xE 'marvoc-backup-[0-9]{8}-[0-9]{6}')"
for rel in "${CHANGING[@]}"; do
  check "backup-of-$rel" cmp -s "$WORK/pristine/$rel" "${backups[0]}/${rel#roms/}"
done
check write-backup-holds-only-those test "$(find "${backups[0]}" -type f ! -name .marvoc-backup | wc -l)" -eq 4
check write-no-hidden-files test -z "$(find "$T/roms" -name '.*')"
check write-says-where grep -q "^  written; the old file is kept as marvoc-backup-.*/a_fix.nes$" "$WORK/out"

# A second run finds nothing to change and says nothing on standard output.
snapshot "$T" >"$WORK/before"
run_in "$T" --fix-headers --write "${DATS[@]}" roms
expect_status second-run-status 0
check second-run-silent test ! -s "$WORK/out"
check second-run-summary grep -q ' 5 right, 0 changed, 0 refused, 0 not written,' "$WORK/err"
snapshot "$T" >"$WORK/after"
check second-run-changes-nothing cmp -s "$WORK/before" "$WORK/after"

# Restoring is a copy of the backup folder over the PATH.
cp -a "${backups[0]}/." "$T/roms/"
for rel in "${CHANGING[@]}"; do
  check "restored-$rel" cmp -s "$WORK/pristine/$rel" "$T/$rel"
done
# The backup folder's mark came along, but it marks only the folder it was made for: the
# restored images are images again, while the backup folder is left alone.
run_in "$T" --fix-headers "${DATS[@]}" .
check restored-seen-again test "$(grep -c '^\./roms/' "$WORK/out")" -eq 4
check restored-backup-left-alone grep -q '^marvoc: \./marvoc-backup-[0-9-]*: a --fix-headers backup folder' "$WORK/err"

# Run from inside the tree, the backup folder lands in it: the walk never takes the run's own
# backups (nor, on the next run, finds anything to change).
fresh inside
run_in "$T/roms" --fix-headers --write --dat ../logiqx.xml --dat ../nes20db.xml .
expect_status inside-status 0
inside=("$T"/roms/marvoc-backup-*)
for rel in "${CHANGING[@]}"; do
  check "inside-backup-of-$rel" cmp -s "$WORK/pristine/$rel" "${inside[0]}/${rel#roms/}"
done
check inside-backup-untouched test "$(find "${inside[0]}" -type f ! -name .marvoc-backup | wc -l)" -eq 4
run_in "$T/roms" --fix-headers --dat ../logiqx.xml --dat ../nes20db.xml .
check inside-second-run-silent test ! -s "$WORK/out"
check inside-backup-named grep -q "^marvoc: ./marvoc-backup-[0-9-]*: a --fix-headers backup folder; what it holds is left alone$" "$WORK/err"

# --- --format ines --write, and a --backup folder of the user's choice.
fresh ines
run_in "$T" --fix-headers --write --format ines --backup "$WORK/ines-backup" "${DATS[@]}" roms
expect_status ines-write-status 1
expect_images "$T" ines roms/a_fix.nes roms/sub/b_attr.nes
expect_images "$T" old roms/e_big_mapper.nes roms/f_pal.nes
check ines-backup cmp -s "$WORK/pristine/roms/a_fix.nes" "$WORK/ines-backup/a_fix.nes"
check ines-no-default-folder test -z "$(find "$T" -maxdepth 1 -name 'marvoc-backup-*')"

# A backup folder that is the images' own folder would keep nothing: refused, as it was.
fresh self
run_in "$T" --fix-headers --write --backup roms "${DATS[@]}" roms/a_fix.nes
expect_status self-backup-status 1
check self-backup-said grep -q 'the backup would be the image itself' "$WORK/out"
expect_images "$T" old roms/a_fix.nes

# --- --no-backup: no folder, and no hidden copy once each new file is verified.
fresh nobackup
run_in "$T" --fix-headers --write --no-backup "${DATS[@]}" roms
expect_status no-backup-status 0
expect_images "$T" nes2 "${CHANGING[@]}"
check no-backup-no-folder test -z "$(find "$T" -maxdepth 1 -name 'marvoc-backup-*')"
check no-backup-no-hidden test -z "$(find "$T/roms" -name '.*')"

# --- Refusals, each left byte for byte as it was: a link in the tree (its target named), a
# PATH that is a link, a hard link, entries that disagree, an archive's member, a FIFO and a
# device.
fresh refuse
mkdir "$T/outside"
cp "$T/roms/a_fix.nes" "$T/outside/linked.nes"
ln -s ../outside/linked.nes "$T/roms/l_link.nes"
ln -s roms/e_big_mapper.nes "$T/path_link.nes"
ln "$T/roms/f_pal.nes" "$T/outside/f_pal_again.nes"
mkfifo "$T/roms/p_fifo.nes"
mknod "$T/roms/q_device.nes" c 1 3 2>/dev/null || true
python3 "$FIXTURES" disagree "$T"
# An archive holding an image the database would put right.
python3 -c 'import sys, zipfile; zipfile.ZipFile(sys.argv[1], "w").write(sys.argv[2], "inner.nes")' \
  "$T/roms/z_archive.zip" "$T/outside/linked.nes"
# Everything but the images nothing refuses, their folder and the backup folder.
rest() { snapshot "$T" | grep -v -e '^\./roms/a_fix\.nes ' -e '^\./roms/e_big_mapper\.nes ' -e '^\./roms ' -e '^\. ' -e '^\./marvoc-backup-' || true; }
rest >"$WORK/before"
for mode in dry write; do
  run_in "$T" --fix-headers $([ $mode = write ] && echo --write) --dat other.xml "${DATS[@]}" roms path_link.nes
  expect_status "refusals-$mode-status" 1
  check "refuse-$mode-link" grep -qF 'marvoc: refused: roms/l_link.nes: a link to ../outside/linked.nes; name its target instead' "$WORK/err"
  check "refuse-$mode-path-link" grep -qF 'marvoc: refused: path_link.nes: a link to roms/e_big_mapper.nes; name its target instead' "$WORK/err"
  check "refuse-$mode-hard-link" grep -qF 'marvoc: refused: roms/f_pal.nes: it has 1 other hard link(s); a new file in its place would split them' "$WORK/err"
  check "refuse-$mode-disagree" grep -qF "marvoc: refused: roms/sub/b_attr.nes: the databases' entries disagree on its header" "$WORK/err"
  check "refuse-$mode-archive" grep -qF 'marvoc: refused: roms/z_archive.zip#inner.nes: a file inside an archive (only files of their own are changed)' "$WORK/err"
  check "refuse-$mode-fifo" grep -q '^marvoc: roms/p_fifo.nes: .*FIFO' "$WORK/err"
  if [ -e "$T/roms/q_device.nes" ]; then
    check "refuse-$mode-device" grep -q '^marvoc: roms/q_device.nes: .*device' "$WORK/err"
  fi
done
expect_images "$T" old roms/f_pal.nes roms/sub/b_attr.nes
check refuse-link-target-kept cmp -s "$WORK/pristine/roms/a_fix.nes" "$T/outside/linked.nes"
# Only the images nothing refuses were written (and the backup folder made): the one that a
# PATH links to is written all the same where the walk meets it in the tree.
expect_images "$T" nes2 roms/a_fix.nes roms/e_big_mapper.nes
rest >"$WORK/after"
check refusals-leave-the-rest cmp -s "$WORK/before" "$WORK/after"

# --- Leftovers of a killed run are named and never taken for images.
fresh leftovers
cp "$T/roms/a_fix.nes" "$T/roms/.a_fix.nes.marvoc-new-4242"
cp "$T/roms/c_right.nes" "$T/roms/sub/.b_attr.nes.marvoc-old-4243"
run_in "$T" --fix-headers "${DATS[@]}" roms
check leftover-new grep -qF 'marvoc: left over by an interrupted --fix-headers run: roms/.a_fix.nes.marvoc-new-4242 (an unfinished copy for a_fix.nes' "$WORK/err"
check leftover-old grep -qF 'marvoc: left over by an interrupted --fix-headers run: roms/sub/.b_attr.nes.marvoc-old-4243 (b_attr.nes as it was before the change; keep it' "$WORK/err"
check leftover-not-counted grep -q ': 6 images, ' "$WORK/err"

# A backup copy a killed run left unfinished in the --backup folder this run uses is named too,
# and left as it is; the run writes its own backups beside it.
fresh backup-leftover
mkdir -p "$T/kept/sub"
head -c 100 "$T/roms/sub/b_attr.nes" >"$T/kept/sub/.b_attr.nes.marvoc-copy-4244"
run_in "$T" --fix-headers --write --backup kept "${DATS[@]}" roms
expect_status backup-leftover-status 0
check backup-leftover-named grep -qxF 'marvoc: left over by an interrupted --fix-headers run: kept/sub/.b_attr.nes.marvoc-copy-4244 (an unfinished backup copy of b_attr.nes; it can be removed)' "$WORK/err"
check backup-leftover-kept test "$(stat -c %s "$T/kept/sub/.b_attr.nes.marvoc-copy-4244")" -eq 100
check backup-leftover-not-counted grep -q ': 6 images, ' "$WORK/err"
check backup-leftover-backup cmp -s "$WORK/pristine/roms/sub/b_attr.nes" "$T/kept/sub/b_attr.nes"

# --- --backup makes the folders missing above it; a part that is a file is an error, and
# nothing is written.
fresh backup-parents
run_in "$T" --fix-headers --write --backup new/deep/b "${DATS[@]}" roms
expect_status backup-parents-status 0
check backup-parents-made cmp -s "$WORK/pristine/roms/a_fix.nes" "$T/new/deep/b/a_fix.nes"
expect_images "$T" nes2 "${CHANGING[@]}"
fresh backup-file-part
printf 'x' >"$T/file"
snapshot "$T" >"$WORK/before"
run_in "$T" --fix-headers --write --backup file/deep/b "${DATS[@]}" roms
expect_status backup-file-part-status 1
check backup-file-part-said grep -qF 'not written, left as it was: cannot make the backup folder file/deep/b: file is not a folder' "$WORK/err"
snapshot "$T" >"$WORK/after"
check backup-file-part-nothing-changed cmp -s "$WORK/before" "$WORK/after"

# --- The same image reached twice in one run (the same PATH twice, a PATH inside another) is
# taken once, with a note; the status is what it would be without the repeat.
fresh twice
run_in "$T" --fix-headers "${DATS[@]}" roms roms/sub ./roms/a_fix.nes
expect_status twice-dry-status 1
check twice-dry-blocks test "$(grep -c '^\S' "$WORK/out")" -eq 4
check twice-dry-note grep -qxF 'marvoc: ./roms/a_fix.nes: the same file as roms/a_fix.nes, met again; taken once' "$WORK/err"
check twice-dry-counted-once grep -q ': 6 images, 1 right, 4 to change, 0 refused' "$WORK/err"
run_in "$T" --fix-headers --write "${DATS[@]}" roms ./roms/a_fix.nes roms
expect_status twice-write-status 0
check twice-write-note grep -qxF 'marvoc: ./roms/a_fix.nes: the same file as roms/a_fix.nes, met again; taken once' "$WORK/err"
check twice-write-not-refused grep -q ", 0 refused, " "$WORK/err"
expect_images "$T" nes2 "${CHANGING[@]}"

# --- Usage errors and a broken database: status 2, nothing scanned.
fresh usage
printf '<datafile><game name="x"><rom name="a" size="1"' >"$T/broken.xml"
run_in "$T" --fix-headers --dat broken.xml roms
expect_status broken-dat-status 2
check broken-dat-named grep -q 'broken.xml' "$WORK/err"
check broken-dat-nothing-scanned test "$(wc -l <"$WORK/err")" -eq 1
run_in "$T" --fix-headers roms
expect_status no-dat-status 2
run_in "$T" --fix-headers --dat logiqx.xml --backup b --no-backup roms
expect_status both-backups-status 2

# --- Root only, each in a mount namespace of its own: a full file system (the backup there,
# or elsewhere with no room for the new file) and a read-only backup folder leave every image
# as it was with status 1; a read-only mount is a file the user cannot write.
if [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
  # in_namespace SETUP ARGUMENT...: in a new mount namespace, SETUP (shell code, with $T the
  # tree on a tmpfs of its own) then marvoc in $T; the tree's images are compared with the
  # fixtures there and the result is left in $WORK/ns.
  in_namespace() {
    local setup=$1
    shift
    mkdir -p "$WORK/fs"
    set +e
    unshare -m bash -c '
      T=$1; PRISTINE=$2; MARVOC=$3; SETUP=$4; shift 4
      mount -t tmpfs -o size=512k none "$T" || exit 99
      cp -a "$PRISTINE/." "$T/" && eval "$SETUP" || exit 98
      (cd "$T" && "$MARVOC" "$@" </dev/null >"$T.out" 2>"$T.err"); echo $? >"$T.status"
      cd "$T" && for f in roms/*.nes roms/sub/*.nes; do cmp -s "$f" "$PRISTINE/$f" || echo "$f"; done >"$T.changed"
    ' bash "$WORK/fs" "$WORK/pristine" "$MARVOC" "$setup" "$@"
    NS_STATUS=$?
    set -e
  }
  fill='dd if=/dev/zero of="$T/filler" bs=4k 2>/dev/null; true'
  in_namespace "$fill" --fix-headers --write "${DATS[@]}" roms
  if [ "$NS_STATUS" -eq 99 ]; then
    echo "skipped: the full file system and read-only folders (tmpfs cannot be mounted here)"
  else
    check full-fs-status test "$(cat "$WORK/fs.status")" -eq 1
    check full-fs-nothing-changed test ! -s "$WORK/fs.changed"
    check full-fs-said grep -q 'not written, left as it was: cannot write the backup: No space left on device' "$WORK/fs.out"

    mkdir -p "$WORK/elsewhere"
    in_namespace "$fill" --fix-headers --write --backup "$WORK/elsewhere/b" "${DATS[@]}" roms
    check full-fs-new-file-status test "$(cat "$WORK/fs.status")" -eq 1
    check full-fs-new-file-nothing-changed test ! -s "$WORK/fs.changed"
    check full-fs-new-file-said grep -q 'cannot write the new file: No space left on device' "$WORK/fs.out"

    ro='mkdir "$T/ro" && mount -t tmpfs -o ro,size=64k none "$T/ro"'
    in_namespace "$ro" --fix-headers --write --backup ro "${DATS[@]}" roms
    check ro-backup-status test "$(cat "$WORK/fs.status")" -eq 1
    check ro-backup-nothing-changed test ! -s "$WORK/fs.changed"
    check ro-backup-said grep -q 'Read-only file system' "$WORK/fs.out"

    ro_tree='mount --bind "$T/roms" "$T/roms" && mount -o remount,bind,ro "$T/roms"'
    in_namespace "$ro_tree" --fix-headers --write "${DATS[@]}" roms
    check ro-tree-status test "$(cat "$WORK/fs.status")" -eq 1
    check ro-tree-nothing-changed test ! -s "$WORK/fs.changed"
    check ro-tree-refused grep -qF 'marvoc: refused: roms/a_fix.nes: cannot write it: Read-only file system' "$WORK/fs.err"
  fi
else
  echo "skipped: the full file system and read-only folders (needs root and mount namespaces)"
fi

finish

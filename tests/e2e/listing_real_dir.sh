#!/usr/bin/env bash
# Drive C on a real directory of cartridge images named like a real collection: Enter at the
# first question lists every image under a distinct short alias, the same on every run, and
# typing an alias as the file answer opens that very file.
source "$(dirname "$0")/../lib/e2e.sh"

roms="$WORK/roms"
mkdir -p "$roms"

# make_rom NAME ID: an iNES header whose video-bank count (byte 5) is ID, so that the report
# tells which file was opened; no program banks, so nothing is dumped.
make_rom() {
  printf 'NES\032\000'"$(printf '\\%03o' "$2")"'\000\000\000\000\000\000\000\000\000\000' >"$roms/$1"
}

names=(
  "Legend of Zelda, The (USA).nes"
  "Super Mario Bros. (World).nes"
  "Excitebike (JU) [!].nes"
  "my game.nes"
  "a.b.c.nes"
  "Mixed.Nes"
  "caf$(printf '\303\251').nes"
  "METROID.NES"
  "metroid.nes"
  "contra.nes"
  "a$(printf '\177')b.nes"
)
for i in $(seq 0 299); do names+=("Super Mario Bros. (Hack $i).nes"); done
# Identities follow the host-name (byte) order, the order the listing delivers.
mapfile -t sorted < <(printf '%s\n' "${names[@]}" | LC_ALL=C sort)
declare -A id_of
for i in "${!sorted[@]}"; do
  id=$((i % 250 + 1))
  id_of["${sorted[$i]}"]=$id
  make_rom "${sorted[$i]}" "$id"
done
# Not listed: a hidden file, a directory and a file of another kind.
make_rom ".hidden.nes" 251
mkdir "$roms/SUBDIR.NES" "$roms/LOCKED.NES"
# A directory nobody may write is a directory like any other.
chmod 0555 "$roms/LOCKED.NES"
printf 'x' >"$roms/README.TXT"

# listed_names: the entries of the listing in $WORK/out, one per line (name and extension
# fields joined, blanks dropped).
listed_names() {
  tr -d '\r' <"$WORK/out" | awk '
    /^C:\\/ { listing = 1; next }
    /Bytes free$/ { listing = 0 }
    listing && length($0) > 0 {
      for (i = 1; i <= length($0); i += 18) {
        entry = substr($0, i, 12); gsub(/ /, "", entry)
        kind = substr($0, i + 12, 6)
        if (entry != "") print entry (kind == "<DIR> " ? "/" : "")
      }
    }'
}

run_marvoc '\rNOSUCH.NES\rn\r' MARVOC_DRIVE_C="$roms"
expect_status missing-file-ends-normally 1
listed_names >"$WORK/first"
cp "$WORK/out" "$WORK/first_out"
check heading-names-drive-c grep -q $'^C:\\\\\r$' "$WORK/out"
check every-image-listed test "$(grep -c -v '/$' "$WORK/first")" -eq "${#names[@]}"
check aliases-distinct test "$(sort -u "$WORK/first" | grep -c -v '/$')" -eq "${#names[@]}"
check directory-listed-as-dir grep -qx 'SUBDIR.NES/' "$WORK/first"
check unwritable-directory-listed-as-dir grep -qx 'LOCKED.NES/' "$WORK/first"
check hidden-not-listed bash -c "! grep -q '^HIDDEN' '$WORK/first'"
check known-aliases grep -qx 'LEGEND~1.NES' "$WORK/first"
check plain-name-upper-case grep -qx 'CONTRA.NES' "$WORK/first"
check case-twin-gets-alias grep -qx 'METROI~1.NES' "$WORK/first"
check byte-127-is-a-short-name grep -qx $'A\177B.NES' "$WORK/first"
check no-missing-file-left test ! -e "$roms/NOSUCH.NES"

run_marvoc '\rNOSUCH.NES\rn\r' MARVOC_DRIVE_C="$roms"
check same-listing-every-run cmp -s "$WORK/first_out" "$WORK/out"

# Listed entries (directory dropped) in delivery order pair up with the sorted host names.
mapfile -t aliases < <(grep -v '/$' "$WORK/first")
# open_alias ANSWER HOST_NAME: the report of the run names the host file's identity.
open_alias() {
  local answer=$1 host_name=$2
  run_marvoc "\\r$answer\\rn\\r" MARVOC_DRIVE_C="$roms"
  local id=${id_of["$host_name"]}
  check "alias-$answer-opens-$host_name" grep -q "^ $id  rombanks of video rom found" \
    <(tr -d '\r' <"$WORK/out")
}
for i in 0 1 2 3 4 5 6 7 8 9 10 50 99 100 101 150 200 250 299 300 309; do
  open_alias "${aliases[$i]}" "${sorted[$i]}"
done
open_alias "$(printf '%s' "${aliases[0]}" | tr 'A-Z' 'a-z')" "${sorted[0]}"
open_alias "a$(printf '\177')b.nes" "a$(printf '\177')b.nes"

finish

#!/usr/bin/env bash
# Text from outside on every output, for every class of byte a terminal could act on: a name or
# argument holding C0 controls, DEL, bytes that are no UTF-8, C1 controls raw and in UTF-8, the
# bidirectional controls or a backslash is shown with those bytes as \xNN (and the backslash as
# \\) in the --info text, the error lines on standard error, the refusals of an argument and of
# an --info option, and the dialogue's diagnostic line; well-formed UTF-8 stays as it is. The
# JSON report stays valid, has every such character as a \u escape, and gives the name back.
source "$(dirname "$0")/../lib/e2e.sh"

mkdir -p "$WORK/roms"
printf 'NES\x1a\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00' >"$WORK/header"
head -c 24576 /dev/zero >>"$WORK/header"

# CLASS|BYTES (printf %b)|SHOWN (as printed, printf %b)
while IFS='|' read -r class bytes shown; do
  raw=$(printf "%b." "$bytes") && raw=${raw%.}  # the dot keeps a newline at the end
  want=$(printf "%b" "$shown")
  name="a${raw}b"

  # --info: the path line of an image, the error line of a file that is none.
  cp "$WORK/header" "$WORK/roms/$name.nes"
  printf 'x' >"$WORK/roms/${name}.bad.nes"
  set +e
  (cd "$WORK/roms" && "$MARVOC" --info "$name.nes" "${name}.bad.nes" >"$WORK/out" 2>"$WORK/err")
  set -e
  check "$class-info-path-line" grep -qxF "path: a${want}b.nes" "$WORK/out"
  check "$class-info-error-line" grep -qF "marvoc: a${want}b.bad.nes: " "$WORK/err"
  check "$class-info-error-one-line" test "$(wc -l <"$WORK/err")" -eq 1

  # --info --json: valid JSON Lines whose text holds no control character, with the name back.
  set +e
  (cd "$WORK/roms" && "$MARVOC" --info --json "$name.nes" "${name}.bad.nes" >"$WORK/out" 2>/dev/null)
  set -e
  check "$class-json" python3 - "$WORK/out" "$name.nes" <<'PY'
import json, os, sys
text = open(sys.argv[1], "rb").read().decode("utf-8")
controls = [c for c in text if ord(c) < 0x20 and c != "\n" or 0x7F <= ord(c) <= 0x9F
            or ord(c) in (0x061C, 0x200E, 0x200F) or 0x2028 <= ord(c) <= 0x202E
            or 0x2066 <= ord(c) <= 0x2069]
assert not controls, controls
lines = text.splitlines()
assert len(lines) == 2, lines
name = os.fsencode(sys.argv[2])
for line, expected in zip(lines, [name, name[:-4] + b".bad.nes"]):
    o = json.loads(line)
    assert o["path"] == expected.decode("utf-8", errors="replace"), (o["path"], expected)
    assert bytes.fromhex(o.get("path_hex", o["path"].encode().hex())) == expected, o
PY

  # The refusals of an argument and of an --info option.
  set +e
  "$MARVOC" "x${raw}2J" >/dev/null 2>"$WORK/actual"
  set -e
  printf "marvoc: unknown argument 'x%s2J' (see marvoc --help)\n" "$want" >"$WORK/expected"
  compare_expected "$class-argument-refusal"
  set +e
  "$MARVOC" --info "-x${raw}" >/dev/null 2>"$WORK/actual"
  set -e
  printf "marvoc: unknown option '-x%s' for --info (see marvoc --help)\n" "$want" >"$WORK/expected"
  compare_expected "$class-option-refusal"

  # The dialogue's diagnostic line names the host folder of drive C.
  mkdir -p "$WORK/$name"
  run_marvoc 'nosuch\r' MARVOC_DRIVE_C="$WORK/$name"
  check "$class-diagnostic" grep -qxF "marvoc: error 76 (Path not found): nosuch is $WORK/a${want}b/NOSUCH (no such directory)" "$WORK/err"
  rm -rf "${WORK:?}/$name" "$WORK/roms/"*
done <<'CASES'
c0-escape|\x1b[2J|\\x1B[2J
c0-tab-newline|\t\n|\\x09\\x0A
del|\x7f|\\x7F
not-utf8|\xff\xc3(|\\xFF\\xC3(
cut-short-utf8|\xe2\x82|\\xE2\\x82
overlong-slash|\xc0\xaf|\\xC0\\xAF
c1-raw|\x9b2J|\\x9B2J
c1-utf8|\xc2\x9b\xc2\x9c\xc2\x9d\xc2\x80|\\xC2\\x9B\\xC2\\x9C\\xC2\\x9D\\xC2\\x80
bidi-override|\xe2\x80\xae|\\xE2\\x80\\xAE
bidi-marks|\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f|\\xD8\\x9C\\xE2\\x80\\x8E\\xE2\\x80\\x8F
bidi-isolates|\xe2\x81\xa6\xe2\x81\xa9|\\xE2\\x81\\xA6\\xE2\\x81\\xA9
bidi-embedding|\xe2\x80\xaa\xe2\x80\xac|\\xE2\\x80\\xAA\\xE2\\x80\\xAC
backslash|\\\\x9B|\\\\\\\\x9B
utf8-kept|caf\xc3\xa9 \xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xae|caf\xc3\xa9 \xc2\xa0\xe2\x82\xac\xf0\x9f\x8e\xae
CASES

finish

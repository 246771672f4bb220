#!/usr/bin/env bash
# The man page as the build configures it: groff with every warning on and mandoc's lint find
# nothing to say, it has the sections a user looks for, and it carries the program's version
# and names the folder the data is installed in.
source "$(dirname "$0")/../lib/package.sh" "$@"
PAGE="$BUILD/marvoc.1"
[ -f "$PAGE" ] || fail "no $PAGE"

# groff exits 0 after warnings: any message at all is the failure. -z alone skips the glyph
# lookup, so the page is formatted for a UTF-8 terminal and the output dropped.
messages=$(groff -man -ww -rCHECKSTYLE=3 -Tutf8 "$PAGE" 2>&1 >/dev/null)
[ -z "$messages" ] || fail "groff: $messages"
echo "ok: groff -man -ww is silent"
if command -v mandoc >/dev/null 2>&1; then
  messages=$(mandoc -Tlint -Wstyle "$PAGE" 2>&1) || fail "mandoc: $messages"
  [ -z "$messages" ] || fail "mandoc: $messages"
  echo "ok: mandoc -Tlint is silent"
else
  echo "skipped: mandoc -Tlint (mandoc is not installed)"
fi

version=$("$BUILD/marvoc" --version | sed -n 's/^marvoc //p')
grep -q "^\.TH MARVOC 1 \"[0-9-]*\" \"marvoc $version\"" "$PAGE" || fail "the title line lacks version $version"
for section in NAME SYNOPSIS DESCRIPTION OPTIONS KEYS ENVIRONMENT FILES '"EXIT STATUS"' EXAMPLES NOTES \
  BUGS AUTHOR COPYRIGHT '"SEE ALSO"'; do
  grep -q "^\.SH $section\$" "$PAGE" || fail "no section $section"
done
grep -q -F 'MIT (Expat)' "$PAGE" || fail "COPYRIGHT does not name the licence"

# Every page that SEE ALSO names is one that man finds here (a typo or a page Debian does not
# have fails).
see_also=$(sed -n '/^\.SH "SEE ALSO"$/,/^\.SH /s/^\.BR \([^ ]*\) (\([1-9]\)),\{0,1\}$/\2 \1/p' "$PAGE" |
  sed 's/\\-/-/g')
[ -n "$see_also" ] || fail "SEE ALSO names no man page"
if ! command -v man >/dev/null 2>&1; then
  echo "skipped: the SEE ALSO pages are not looked up (man is not installed)"
elif ! man -w 1 tmux >/dev/null 2>&1; then
  echo "skipped: the SEE ALSO pages are not looked up (this machine keeps no man pages: not even tmux(1))"
else
  while read -r section name; do
    man -w "$section" "$name" >/dev/null 2>&1 || fail "SEE ALSO names $name($section), which man does not find"
  done <<<"$see_also"
  echo "ok: man finds each page SEE ALSO names: $(while read -r section name; do printf '%s(%s) ' "$name" "$section"; done <<<"$see_also")"
fi
data_dir=$("$BUILD/marvoc" --help | sed -n 's/^is installed in \(.*\) with a demo cartridge image\.$/\1/p')
[ -n "$data_dir" ] || fail "--help names no data folder"
grep -q -F "$data_dir/OPCODES.RES" "$PAGE" || fail "the page does not name $data_dir/OPCODES.RES"
text=$(groff -man -Tutf8 -P-cbou "$PAGE" 2>/dev/null)
for fact in 'MARVOC_DRIVE_A' 'OPCODES.RES' '129' '141' '143' "tr -d '\\r'" '\*.NES'; do
  grep -q -F -- "$fact" <<<"$text" || fail "the page does not mention $fact"
done
echo "man_page: ok"

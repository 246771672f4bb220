#!/usr/bin/env bash
# The Debian package as `make deb` builds it, one line a step: named marvoc_VERSION_ARCH.deb, its files where
# the install rules put them, its dependencies worked out from the binary, and the unpacked
# program runs: --version names the package's version, and a piped run on the unpacked demo
# drive prints exactly what the built program prints on examples/. The program is hardened,
# the copyright file is LICENSE's terms, and lintian, when installed, has nothing to say.
source "$(dirname "$0")/../lib/package.sh" "$@"

(cd "$SOURCE" && make deb DEB_BUILD="$WORK/build" JOBS=4) >"$WORK/make.log" 2>&1 ||
  { cat "$WORK/make.log" >&2; fail "make deb"; }

version=$("$WORK/build/marvoc" --version | sed -n 's/^marvoc //p')
[ -n "$version" ] || fail "the built program names no version"
deb="$WORK/build/marvoc_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); built: $(cd "$WORK/build" && ls ./*.deb 2>/dev/null)"
expect_steps "make deb" "$WORK/make.log" "$WORK/build/: configure (Release, prefix /usr)" \
  "$WORK/build/: compile" "$WORK/build/: package" "make deb: $deb"
[ "$(dpkg-deb -f "$deb" Package)" = marvoc ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# libdeflate, zlib and Nettle are --info's digests; libarchive its archives.
for library in 'libc6 ' 'libstdc++6 ' 'libdeflate0 ' 'libnettle8' 'zlib1g ' 'libarchive13 '; do
  [[ "$depends" == *"$library"* ]] || fail "Depends lacks $library: '$depends'"
done
echo "ok: $(basename "$deb"), $(stat -c %s "$deb") bytes, Depends: $depends"

root="$WORK/root"
dpkg-deb -x "$deb" "$root"
expect_install_tree "$root/usr"
unexpected=$(cd "$root" && find . ! -type d | grep -v '^\./usr/' || true)
[ -z "$unexpected" ] || fail "files outside /usr: $unexpected"
cmp -s "$root/usr/share/marvoc/OPCODES.RES" "$SOURCE/examples/OPCODES.RES" || fail "OPCODES.RES differs"
zcat "$root/usr/share/man/man1/marvoc.1.gz" | grep -q "^\.TH MARVOC 1 .*\"marvoc $version\"" ||
  fail "the man page does not carry version $version"
echo "ok: files in place"

[ "$("$root/usr/bin/marvoc" --version)" = "marvoc $version" ] || fail "unpacked --version"
"$root/usr/bin/marvoc" --help | grep -q '/usr/share/marvoc' || fail "--help does not name /usr/share/marvoc"
# The same answers on the unpacked demo drive and on examples/ give the same bytes.
answers=$'\rDEMO.NES\ry\r'
run_on() {
  local program=$1 drive=$2 out=$3
  set +e
  printf '%s' "$answers" | (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$drive" "$program") |
    sed -E 's/^ [0-9]+ Bytes free\r$/ # Bytes free\r/' >"$out"
  local status=${PIPESTATUS[1]}
  set -e
  [ "$status" -eq 0 ] || fail "$program on $drive: exit status $status"
}
run_on "$root/usr/bin/marvoc" "$root/usr/share/marvoc" "$WORK/packaged.out"
run_on "$BUILD/marvoc" "$SOURCE/examples" "$WORK/built.out"
cmp -s "$WORK/packaged.out" "$WORK/built.out" || fail "the packaged demo run differs from the built one"
grep -q $'^Starting CPU Emulation\.\.\.\.\.\.\.SEI\r$' "$WORK/packaged.out" || fail "no dump in the demo run"
echo "ok: the unpacked program runs the unpacked demo ($(wc -l <"$WORK/packaged.out") lines)"

# The program is hardened as Debian builds its packages, and carries no unneeded section. These
# are the checks of Debian's hardening-check (devscripts), made on readelf's output here: the
# script would need devscripts and its GnuPG and Perl web stack (some 20 MB) on every machine
# that runs the tests, for the same five readings of the program. Control-flow protection is
# not among them: it is not among Debian 12's default flags, and it would need start-up files
# built for it, which Debian 12's C library has not.
program="$root/usr/bin/marvoc"
readelf -hW "$program" | grep -q 'Type: *DYN' || fail "not a position-independent executable"
dynamic=$(readelf -dW "$program")
grep -q 'FLAGS_1).*PIE' <<<"$dynamic" || fail "not a position-independent executable (no PIE flag)"
grep -q 'BIND_NOW\|FLAGS_1).*NOW' <<<"$dynamic" || fail "not bound at start (no BIND_NOW)"
readelf -lW "$program" | grep -q GNU_RELRO || fail "no read-only relocations (no GNU_RELRO)"
symbols=$(readelf --dyn-syms -W "$program")
grep -q ' __stack_chk_fail' <<<"$symbols" || fail "no stack protector (__stack_chk_fail unused)"
grep -q ' __[a-z_]*_chk\b' <<<"$symbols" || fail "no fortified functions (no __*_chk)"
! readelf -SW "$program" | grep -q ' \.comment ' || fail "the program still has a .comment section"
echo "ok: PIE, stack protector, fortified functions, RELRO, BIND_NOW"

# The copyright file is the machine-readable form of LICENSE: the same terms, word for word.
copyright="$root/usr/share/doc/marvoc/copyright"
head -1 "$copyright" | grep -q -x 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
  fail "the copyright file is not in the machine-readable format"
grep -q -x 'Copyright: 2026 the marvoc authors' "$copyright" || fail "the copyright file names another holder"
# The terms are the continuation lines of the stand-alone License paragraph, the file's last.
awk '/^License: Expat$/ { paragraphs++; next } paragraphs == 2' "$copyright" |
  sed -e 's/^ \.$//' -e 's/^ //' >"$WORK/terms"
sed -n '/^Permission is hereby granted/,$p' "$SOURCE/LICENSE" | diff - "$WORK/terms" >&2 ||
  fail "the copyright file's terms differ from LICENSE"
echo "ok: copyright (DEP-5, Expat, the terms of LICENSE)"

# lintian with every tag it has, informational and pedantic ones included: nothing to say.
if command -v lintian >/dev/null 2>&1; then
  set +e
  lintian -I --pedantic "$deb" >"$WORK/lintian.out" 2>"$WORK/lintian.err"
  status=$?
  set -e
  # As root lintian says so on standard error: that line is about the run, not the package.
  grep -v -x 'running with root privileges is not recommended!' "$WORK/lintian.err" >>"$WORK/lintian.out" || true
  if [ "$status" -ne 0 ] || [ -s "$WORK/lintian.out" ]; then
    cat "$WORK/lintian.out" >&2
    fail "lintian -I --pedantic (status $status)"
  fi
  echo "ok: $(lintian --version) -I --pedantic says nothing"
else
  echo "skipped: lintian is not installed"
fi
echo "debian_package: ok"

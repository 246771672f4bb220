#!/usr/bin/env bash
# The Debian package as `make deb` builds it: named marvoc_VERSION_ARCH.deb, its files where
# the install rules put them, its dependencies worked out from the binary, and the unpacked
# program runs: --version names the package's version, and a piped run on the unpacked demo
# drive prints exactly what the built program prints on examples/. lintian, when installed,
# finds no error or warning.
source "$(dirname "$0")/../lib/package.sh" "$@"

make -s -C "$SOURCE" deb DEB_BUILD="$WORK/build" JOBS=4 >"$WORK/make.log" 2>&1 ||
  { cat "$WORK/make.log" >&2; fail "make deb"; }

version=$("$WORK/build/marvoc" --version | sed -n 's/^marvoc //p')
[ -n "$version" ] || fail "the built program names no version"
deb="$WORK/build/marvoc_${version}_$(dpkg --print-architecture).deb"
[ -f "$deb" ] || fail "no $(basename "$deb"); built: $(cd "$WORK/build" && ls ./*.deb 2>/dev/null)"
[ "$(dpkg-deb -f "$deb" Package)" = marvoc ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version $(dpkg-deb -f "$deb" Version)"
depends=$(dpkg-deb -f "$deb" Depends)
# libdeflate, zlib and Nettle are --info's digests.
for library in 'libc6 ' 'libstdc++6 ' 'libdeflate0 ' 'libnettle8' 'zlib1g '; do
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

if command -v lintian >/dev/null 2>&1; then
  if ! lintian --fail-on error,warning "$deb" >"$WORK/lintian.log" 2>&1; then
    cat "$WORK/lintian.log" >&2
    fail "lintian"
  fi
  echo "ok: $(lintian --version) finds no error or warning"
else
  echo "skipped: lintian is not installed"
fi
echo "debian_package: ok"

#!/usr/bin/env bash
# The install rules: `cmake --install --prefix` and `make install PREFIX=... DESTDIR=...` put
# the program, the opcode table with the demo drive, the man page and the documentation where
# a user looks for them, and the installed program names its own data folder and runs the
# installed demo.
source "$(dirname "$0")/../lib/package.sh" "$@"

cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log" >&2; fail "cmake --install --prefix"; }
expect_install_tree "$WORK/prefix"
echo "ok: cmake --install --prefix"

# make install builds a Release program for PREFIX and stages it below DESTDIR.
prefix="$WORK/opt/marvoc"
make -s -C "$SOURCE" install PREFIX="$prefix" DESTDIR="$WORK/staged" RELEASE_BUILD="$WORK/release" \
  JOBS=4 >"$WORK/make.log" 2>&1 || { cat "$WORK/make.log" >&2; fail "make install"; }
[ ! -e "$prefix" ] || fail "make install wrote to PREFIX itself, not below DESTDIR"
staged="$WORK/staged$prefix"
expect_install_tree "$staged"
"$staged/bin/marvoc" --help | grep -q -F "is installed in $prefix/share/marvoc with" ||
  fail "--help does not name $prefix/share/marvoc"
zcat "$staged/share/man/man1/marvoc.1.gz" | grep -q -F "$prefix/share/marvoc/OPCODES.RES" ||
  fail "the man page does not name $prefix/share/marvoc/OPCODES.RES"
set +e
printf '\rDEMO.NES\rn\r' | (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$staged/share/marvoc" \
  "$staged/bin/marvoc") >"$WORK/out"
status=$?
set -e
[ "$status" -eq 0 ] || fail "the installed program on the installed demo: exit status $status"
grep -q $'^  \\* Rom uses mapper 0 \r$' "$WORK/out" || fail "no header report in the installed demo run"
echo "ok: make install PREFIX DESTDIR"
echo "install_tree: ok"

#!/usr/bin/env bash
# The install rules: `cmake --install --prefix` and `make install PREFIX=... DESTDIR=...` put
# the program, the opcode table with the demo drive, the man page and the documentation where
# a user looks for them, the installed program names its own data folder and runs the
# installed demo, the installed README is the users', and `make uninstall` takes it all away.
source "$(dirname "$0")/../lib/package.sh" "$@"

cmake --install "$BUILD" --prefix "$WORK/prefix" >"$WORK/install.log" 2>&1 ||
  { cat "$WORK/install.log" >&2; fail "cmake --install --prefix"; }
expect_install_tree "$WORK/prefix"
echo "ok: cmake --install --prefix"

# make install builds a Release program for PREFIX and stages it below DESTDIR, one line a step.
prefix="$WORK/opt/marvoc"
(cd "$SOURCE" && make install PREFIX="$prefix" DESTDIR="$WORK/staged" RELEASE_BUILD="$WORK/release" \
  JOBS=4) >"$WORK/make.log" 2>&1 || { cat "$WORK/make.log" >&2; fail "make install"; }
expect_steps "make install" "$WORK/make.log" "$WORK/release/: configure (Release, prefix $prefix)" \
  "$WORK/release/: compile" "$WORK/release/: install into $WORK/staged$prefix"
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

# The installed README speaks to a user of the installed program: the installed folders, none
# of the source tree's.
readme="$staged/share/doc/marvoc/README.md"
grep -q -F "MARVOC_DRIVE_C=$prefix/share/marvoc marvoc" "$readme" || fail "the installed README does not start the installed demo"
for source_only in 'examples/' 'build/marvoc' 'make run' 'make test'; do
  ! grep -q -F "$source_only" "$readme" || fail "the installed README mentions $source_only"
done
echo "ok: the installed README names the installed folders and no source tree"

# make uninstall with the install's DESTDIR removes every file and the folders they needed.
make -s -C "$SOURCE" uninstall DESTDIR="$WORK/staged" RELEASE_BUILD="$WORK/release" \
  >"$WORK/uninstall.log" 2>&1 || { cat "$WORK/uninstall.log" >&2; fail "make uninstall DESTDIR"; }
left=$(find "$WORK/staged" -mindepth 1)
[ -z "$left" ] || fail "make uninstall DESTDIR left: $left"
echo "ok: make uninstall DESTDIR leaves nothing below DESTDIR"

# Into a prefix itself, it removes the install's files and marvoc's own folders, and keeps
# what others put there and the shared folders (bin, share/man/man1).
prefix="$WORK/local"
make -s -C "$SOURCE" install PREFIX="$prefix" RELEASE_BUILD="$WORK/release" JOBS=4 >"$WORK/make.log" 2>&1 ||
  { cat "$WORK/make.log" >&2; fail "make install PREFIX"; }
expect_install_tree "$prefix"
touch "$prefix/bin/other-tool" "$prefix/share/marvoc/MINE.NES" "$WORK/outside"
# A manifest is only a file: a name in it that is not below the prefix is never removed.
printf '\n%s\n%s\n' "$WORK/outside" "$prefix/../outside" >>"$WORK/release/install_manifest.txt"
make -s -C "$SOURCE" uninstall RELEASE_BUILD="$WORK/release" >"$WORK/uninstall.log" 2>&1 ||
  { cat "$WORK/uninstall.log" >&2; fail "make uninstall"; }
left=$(cd "$prefix" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' ')
expected='./bin ./bin/other-tool ./share ./share/doc ./share/man ./share/man/man1 ./share/marvoc ./share/marvoc/MINE.NES '
[ "$left" = "$expected" ] || fail "make uninstall left '$left', expected '$expected'"
[ -e "$WORK/outside" ] || fail "make uninstall removed a file outside the prefix"
echo "ok: make uninstall removes the install and keeps the rest"
echo "install_tree: ok"

# Shared set-up for the tests/package/*.sh scripts: source it. Every script gets the source
# folder and the build folder as its arguments (SOURCE, BUILD), a scratch folder (WORK, removed
# at exit) and fail MESSAGE. expect_install_tree PREFIX_DIR fails unless exactly the files an
# install puts below its prefix are there. expect_steps WHAT LOG LINE... fails unless the output
# of the make command WHAT, kept in LOG, is exactly those lines: one line a step.
set -euo pipefail
SOURCE=$(realpath "${1:?usage: script SOURCE_DIR BUILD_DIR}")
BUILD=$(realpath "${2:?usage: script SOURCE_DIR BUILD_DIR}")
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# The scripts call make as a user would, not as a part of the make that runs the tests, and
# without its settings (`make test VERBOSE=1` would show every step the scripts count).
unset MAKEFLAGS MFLAGS MAKELEVEL MARVOC_SKIPS VERBOSE

INSTALLED_FILES=(
  bin/marvoc
  share/doc/marvoc/README.md
  share/doc/marvoc/changelog.gz
  share/doc/marvoc/copyright
  share/man/man1/marvoc.1.gz
  share/marvoc/DEMO.NES
  share/marvoc/MORE.NES/TINY.NES
  share/marvoc/OPCODES.RES
)

expect_install_tree() {
  local prefix=$1 found expected
  found=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
  expected=$(printf '%s\n' "${INSTALLED_FILES[@]}" | LC_ALL=C sort)
  if [ "$found" != "$expected" ]; then
    echo "FAIL: the files below $prefix are not the install's:" >&2
    diff <(echo "$expected") <(echo "$found") >&2 || true
    exit 1
  fi
  [ -x "$prefix/bin/marvoc" ] || { echo "FAIL: $prefix/bin/marvoc is not executable" >&2; exit 1; }
}

expect_steps() {
  local what=$1 log=$2
  shift 2
  if [ "$(cat "$log")" != "$(printf '%s\n' "$@")" ]; then
    echo "FAIL: $what printed more or other than one line a step:" >&2
    diff <(printf '%s\n' "$@") "$log" >&2 || true
    exit 1
  fi
}

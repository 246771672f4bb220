#!/usr/bin/env bash
# The folder include check catches what it is there for: each case alters a copy of src/ and
# CONTRIBUTING.md and expects the check to pass, or to fail naming the fault.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
CHECK=$REPO/tests/layout/include_graph.sh
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# expect NAME pass|fail MESSAGE ALTERATION: runs ALTERATION (shell code, in the copy) and then the
# check; a failing check must print MESSAGE.
expect() {
  local name=$1 outcome=$2 message=$3 alteration=$4 status
  rm -rf "$WORK/tree"
  mkdir "$WORK/tree"
  cp -r "$REPO/src" "$REPO/CONTRIBUTING.md" "$WORK/tree/"
  (cd "$WORK/tree" && eval "$alteration")
  set +e
  INCLUDE_GRAPH_ROOT=$WORK/tree bash "$CHECK" >"$WORK/out" 2>&1
  status=$?
  set -e
  if [ "$outcome" = pass ] && [ $status -eq 0 ]; then return; fi
  if [ "$outcome" = fail ] && [ $status -ne 0 ] && grep -qF -- "$message" "$WORK/out"; then return; fi
  echo "FAIL $name: expected $outcome${message:+ with '$message'}, status $status:"
  sed 's/^/    /' "$WORK/out"
  failures=$((failures + 1))
}

# A row's last cell, rewritten: set_includes FOLDER CELL.
set_includes() {
  sed -i -E "s/^(\| \`src\/$1\` .*\|)[^|]*\|\$/\1 $2 |/" CONTRIBUTING.md
}

a_linux_fs_file=$(cd "$REPO" && find src/linux_fs -name '*.cpp' | sort | head -n 1)

expect "the tree as it is" pass "" ":"
expect "a linux_fs file includes the terminal" fail \
  "$a_linux_fs_file includes \"terminal/fd_byte_sink.h\": src/linux_fs may not include terminal" \
  "sed -i '1i #include \"terminal/fd_byte_sink.h\"' $a_linux_fs_file"
expect "an indented include with spaces after the hash" fail \
  "src/runtime/x.h includes \"ports/key.h\": src/runtime may not include ports" \
  "printf '  #  include \"ports/key.h\"\n' >src/runtime/x.h"
expect "an include without its folder" fail "src/console/x.h includes \"key.h\" without its folder" \
  "printf '#include \"key.h\"\n' >src/console/x.h"
expect "a folder without a row" fail "src/extra/x.h: src/extra has no row" \
  "mkdir src/extra && printf '#include \"ports/key.h\"\n' >src/extra/x.h"
expect "a new folder that includes only what its row allows" pass "" \
  "mkdir -p src/info && printf '#include \"cartridge/rom_header.h\"\n#include \"info/x.h\"\n' >src/info/x.cpp"
expect "a new folder that includes more than its row allows" fail \
  "src/info/x.cpp includes \"console/console_io.h\": src/info may not include console" \
  "mkdir -p src/info && printf '#include \"console/console_io.h\"\n' >src/info/x.cpp"
expect "an edge added to a row lets the include in" pass "" \
  "set_includes linux_fs '\`file_system\`, \`posix\`, \`ports\`' && printf '#include \"ports/key.h\"\n' >src/linux_fs/x.h"
expect "a row that names a folder above it" fail "src/console may include \`files\`, a row above it" \
  "set_includes console '\`files\`, \`runtime\`, \`ports\`'"
expect "a row that names a folder without a row" fail "src/ports may include \`widgets\`, which has no row" \
  "set_includes ports '\`widgets\`'"
expect "a cell that is not a list of folders" fail "the row of src/runtime says what it includes as" \
  "set_includes runtime 'the ports'"
expect "two folders that may include any folder and include each other" fail "form a cycle" \
  "set_includes terminal 'any folder' && set_includes linux_fs 'any folder' &&
   printf '#include \"linux_fs/x.h\"\n' >src/terminal/x.h &&
   printf '#include \"terminal/x.h\"\n' >src/linux_fs/x.h"
expect "no table at all" fail "has no folder table" "printf '# Working on marvoc\n' >CONTRIBUTING.md"

if [ $failures -gt 0 ]; then
  echo "$failures case(s) of the include check failed"
  exit 1
fi
echo "the include check passes the tree and catches every altered copy"

#!/usr/bin/env bash
# Rebuilds examples/DEMO.NES from demo.s with cc65's assembler and linker
# (Debian/Ubuntu: apt-get install cc65). The built image is committed, so running marvoc on the
# examples needs no assembler.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
ca65 -o "$work/demo.o" "$here/demo.s"
ld65 -C "$here/demo.cfg" -o "$here/../DEMO.NES" "$work/demo.o"
echo "wrote $(cd "$here/.." && pwd)/DEMO.NES"

#!/usr/bin/env bash
# The includes between the folders of src/ form no cycle: every arrow points one way, so each
# folder can be read, built and tested with only the folders below it.
set -euo pipefail
cd "$(dirname "$0")/../.."

edges=$(
  find src -name '*.h' -o -name '*.cpp' | sort | while read -r file; do
    from=$(dirname "$file"); from=${from#src}; from=${from#/}; from=${from:-main}
    { grep -o '^#include "[^"]*"' "$file" || true; } | sed 's/^#include "//; s/"$//' | while read -r inc; do
      to=$(dirname "$inc")
      [ "$to" = "." ] && { echo "$file includes $inc without its folder" >&2; exit 1; }
      if [ "$to" != "$from" ]; then echo "$from $to"; fi
    done
  done | sort -u
)

if ! order=$(printf '%s\n' "$edges" | tsort 2>&1); then
  echo "the includes between folders of src/ form a cycle:" >&2
  printf '%s\n' "$order" >&2
  printf '%s\n' "$edges" >&2
  exit 1
fi
if printf '%s\n' "$order" | grep -q '^tsort:'; then
  echo "the includes between folders of src/ form a cycle:" >&2
  printf '%s\n' "$order" >&2
  exit 1
fi
echo "folders, each including only folders after it:"
printf '%s\n' "$order" | tr '\n' ' '; echo

#!/usr/bin/env bash
# --info stays read-only by construction: no source in src/info, nor in any folder it may
# include (directly or through others, as CONTRIBUTING.md's folder table declares), calls a
# host function that makes, changes or removes a file (open for writing, rename, unlink, link,
# mkdir, truncate, chmod, chown, extended attributes, times, C and C++ file writers). Such calls
# belong in src/repair (the one command that changes a user's file), the dialogue's own file
# system and the terminal, none of which the scan can reach; and src/info may never reach
# src/repair. The check runs on the repository, then shows on an altered copy that it catches
# a rename in a folder the scan reaches.
set -euo pipefail
REPO=$(cd "$(dirname "$0")/../.." && pwd)
CALLS='\b(rename|renameat|renameat2|unlink|unlinkat|link|linkat|symlink|symlinkat|mkdir|mkdirat|mkfifo|mknod|rmdir|truncate|ftruncate|fallocate|chmod|fchmod|fchmodat|chown|fchown|lchown|fchownat|setxattr|fsetxattr|lsetxattr|removexattr|fremovexattr|futimens|utimensat|utime|utimes|creat|fopen|freopen|pwrite|pwritev)[[:space:]]*\(|\bO_(CREAT|WRONLY|RDWR|TRUNC|APPEND)\b|std::ofstream|std::fstream|std::filesystem::(remove|rename|copy|create|resize|permissions)'

# check ROOT: prints each offending line and fails when there is one.
check() {
  local root=$1
  local -A includes=()
  local folder cell
  while IFS= read -r line; do
    [[ $line =~ ^\|[[:space:]]*\`src/([^\`]+)\`[[:space:]]*\| ]] || continue
    folder=${BASH_REMATCH[1]}
    cell=${line%|}; cell=${cell##*|}
    includes[$folder]=$(grep -o '`[^`]*`' <<<"$cell" | tr -d '`' | tr '\n' ' ' || true)
  done <"$root/CONTRIBUTING.md"
  # Every folder src/info may reach.
  local -A reach=([info]=1)
  local queue=(info) next
  while [ ${#queue[@]} -gt 0 ]; do
    folder=${queue[0]}
    queue=("${queue[@]:1}")
    for next in ${includes[$folder]-}; do
      [ -n "${reach[$next]+set}" ] && continue
      reach[$next]=1
      queue+=("$next")
    done
  done
  if [ -n "${reach[repair]+set}" ]; then
    echo "src/info may reach src/repair through CONTRIBUTING.md's table: the scan could write"
    return 1
  fi
  local found=0
  for folder in "${!reach[@]}"; do
    [ -d "$root/src/$folder" ] || continue
    # Comments left out: only code counts.
    if grep -rnE --include='*.h' --include='*.cpp' "$CALLS" "$root/src/$folder" |
      grep -vE '^[^:]*:[0-9]+:[[:space:]]*//' |
      grep -E "$CALLS" | sed "s#^$root/##" >"$WORK/found"; then
      echo "src/$folder is reachable from src/info but changes files:"
      sed 's/^/  /' "$WORK/found"
      found=1
    fi
  done
  return $found
}

WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
check "$REPO"

# The check's own proof: a rename in a folder --info includes, and an arrow from info to repair.
mkdir "$WORK/tree"
cp -r "$REPO/src" "$REPO/CONTRIBUTING.md" "$WORK/tree/"
printf 'void Oops() { rename("a", "b"); }\n' >>"$WORK/tree/src/cartridge/rom_header.cpp"
if check "$WORK/tree" >"$WORK/out"; then
  echo "FAIL: a rename in src/cartridge went unseen"
  exit 1
fi
grep -q 'src/cartridge/rom_header.cpp' "$WORK/out" || { cat "$WORK/out"; exit 1; }
cp "$REPO/src/cartridge/rom_header.cpp" "$WORK/tree/src/cartridge/rom_header.cpp"
sed -i -E 's/^(\| `src\/info`.*\| )`/\1`repair`, `/' "$WORK/tree/CONTRIBUTING.md"
if check "$WORK/tree" >"$WORK/out"; then
  echo "FAIL: an arrow from info to repair went unseen"
  exit 1
fi
grep -q 'reach src/repair' "$WORK/out" || { cat "$WORK/out"; exit 1; }
echo "src/info and every folder it may include call nothing that changes a file"

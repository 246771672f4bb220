#!/usr/bin/env bash
# Every include between the folders of src/ is one that CONTRIBUTING.md's folder table allows,
# the table's arrows all point down the table, and the includes form no cycle: so each folder
# can be read, built and tested with only the folders below it.
#
# The table is the one declaration of the allowed includes. A row is
#   | `src/<folder>` | what it holds | `a`, `b`, ... |
# (or `src/<file>` for a file directly in src/); its last cell names the folders that folder
# may include, or says "nothing" or "any folder". A folder without a row may not exist.
#
# The tree checked is the repository's own, or the one INCLUDE_GRAPH_ROOT names (the check's
# own test runs it on altered copies).
set -euo pipefail
cd "${INCLUDE_GRAPH_ROOT:-$(dirname "$0")/../..}"

table=CONTRIBUTING.md
problems=()
declare -A row_of   # folder -> its row's position in the table
declare -A allowed  # folder -> " a b c " (spaces round each name), or "*" for any folder
rows=()

while IFS= read -r line; do
  [[ $line =~ ^\|[[:space:]]*\`src/([^\`]+)\`[[:space:]]*\| ]] || continue
  folder=${BASH_REMATCH[1]}
  cell=${line%|}; cell=${cell##*|}
  names=$(grep -o '`[^`]*`' <<<"$cell" | tr -d '`' | tr '\n' ' ' || true)
  rest=$(sed 's/`[^`]*`//g; s/[, ]//g' <<<"$cell")
  case $rest in
    anyfolder) allowed[$folder]="*" ;;
    nothing | "") allowed[$folder]=" $names" ;;
    *) problems+=("$table: the row of src/$folder says what it includes as '${cell# }'," \
                  "  not as \`folder\` names, \"nothing\" or \"any folder\"") ;;
  esac
  row_of[$folder]=${#rows[@]}
  rows+=("$folder")
done <"$table"
[ ${#rows[@]} -gt 0 ] || { echo "$table has no folder table (rows starting | \`src/...\` |)" >&2; exit 1; }

# The table's own arrows: each names a folder with a row further down.
for folder in "${rows[@]}"; do
  [ "${allowed[$folder]-}" = "*" ] && continue
  for to in ${allowed[$folder]-}; do
    if [ -z "${row_of[$to]+set}" ]; then
      problems+=("$table: src/$folder may include \`$to\`, which has no row")
    elif [ "${row_of[$to]}" -le "${row_of[$folder]}" ]; then
      problems+=("$table: src/$folder may include \`$to\`, a row above it (arrows point down)")
    fi
  done
done

# The tree's includes, each checked against the table; the edges between folders go to tsort.
edges=()
while read -r file; do
  from=${file#src/}
  [[ $from == */* ]] && from=${from%/*}
  if [ -z "${row_of[$from]+set}" ]; then
    problems+=("$file: src/$from has no row in $table's folder table")
    continue
  fi
  while read -r inc; do
    [ -n "$inc" ] || continue
    if [[ $inc != */* ]]; then
      problems+=("$file includes \"$inc\" without its folder")
      continue
    fi
    to=${inc%/*}
    [ "$to" = "$from" ] && continue
    edges+=("$from $to")
    case ${allowed[$from]} in
      "*" | *" $to "*) ;;
      *) problems+=("$file includes \"$inc\": src/$from may not include $to (see $table)") ;;
    esac
  done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"([^"]*)".*/\1/p' "$file")
done < <(find src -type f \( -name '*.h' -o -name '*.cpp' \) | sort)

if [ ${#problems[@]} -gt 0 ]; then
  echo "includes between the folders of src/ that $table's folder table does not allow:" >&2
  printf '  %s\n' "${problems[@]}" >&2
  exit 1
fi

edge_list=$(printf '%s\n' "${edges[@]}" | sort -u)
if ! order=$(printf '%s\n' "$edge_list" | tsort 2>&1) || grep -q '^tsort:' <<<"$order"; then
  echo "the includes between folders of src/ form a cycle:" >&2
  printf '%s\n' "$order" >&2
  printf '%s\n' "$edge_list" >&2
  exit 1
fi
echo "folders, each including only folders after it:"
printf '%s\n' "$order" | tr '\n' ' '
echo

# Shared helpers for the end-to-end scripts: source it, then call the functions below.
# The first argument of every script is the path of the built program.
set -euo pipefail

MARVOC=$(realpath "${1:?usage: script path/to/marvoc}")
REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
FAILURES=0
PASSES=0

# run_marvoc INPUT [VAR=value ...]: runs the program with INPUT (printf %b escapes) on standard
# input, standard output in $WORK/out, in a session of its own (no controlling terminal to draw
# on); the exit status lands in $STATUS. Drive C defaults to
# $WORK/c unless a MARVOC_DRIVE_C=... argument says otherwise.
run_marvoc() {
  local input=$1
  shift
  mkdir -p "$WORK/c"
  printf '%b' "$input" >"$WORK/in"
  set +e
  (cd "$WORK" && setsid -w env MARVOC_DRIVE_C="$WORK/c" "$@" "$MARVOC" <"$WORK/in" >"$WORK/out" 2>"$WORK/err")
  STATUS=$?
  set -e
}

# normalized_out: the output with what depends on the build or the machine masked: the fault
# address (tests compare its shape) and the free-space figure.
normalized_out() {
  sed -E -e 's/ at address [0-9A-F]{4}:[0-9A-F]{4}/ at address ####:####/g' \
    -e 's/^ [0-9]+ Bytes free\r$/ # Bytes free\r/' "$WORK/out"
}

# compare_expected NAME: $WORK/expected against $WORK/actual, byte for byte.
compare_expected() {
  local name=$1
  if cmp -s "$WORK/expected" "$WORK/actual"; then
    PASSES=$((PASSES + 1))
  else
    FAILURES=$((FAILURES + 1))
    echo "FAIL $name: output differs (od -c of expected < and actual >)"
    diff <(od -c "$WORK/expected") <(od -c "$WORK/actual") | head -40 || true
  fi
}

# expect_output NAME EXPECTED (printf %b escapes): compares the normalized output byte for byte.
expect_output() {
  local name=$1 expected=$2
  printf '%b' "$expected" >"$WORK/expected"
  normalized_out >"$WORK/actual"
  compare_expected "$name"
}

# expect_status NAME CODE
expect_status() {
  local name=$1 code=$2
  if [ "$STATUS" -eq "$code" ]; then
    PASSES=$((PASSES + 1))
  else
    FAILURES=$((FAILURES + 1))
    echo "FAIL $name: exit status $STATUS, expected $code"
    cat "$WORK/err" || true
  fi
}

# check NAME COMMAND...: a condition that must hold.
check() {
  local name=$1
  shift
  if "$@"; then
    PASSES=$((PASSES + 1))
  else
    FAILURES=$((FAILURES + 1))
    echo "FAIL $name"
  fi
}

finish() {
  echo "$PASSES passed, $FAILURES failed"
  [ "$FAILURES" -eq 0 ]
}

# The dialogue's fixed texts as they appear in redirected output.
TITLE='Marvoc interactive file selector :)\r\n\r\n'
PATH_Q='Please type in the path for your nes roms. (Enter for C:)\r\n'
FILE_Q='Load which file?\r\n'
DUMP_Q='Dump opcode output to screen? (y or n)\r\n'
REPORT_TAIL=' in module MARVOC   at address ####:####\r\n'

# drop_privileges: as root, AS_USER is a command prefix that runs as an unprivileged user (for
# whom permissions hold), with $WORK open to it and the program copied to $WORK/marvoc where it
# can run it; CAN_DROP is 1 when that user can run the program.
drop_privileges() {
  AS_USER=()
  if [ "$(id -u)" -eq 0 ]; then
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    chmod 0755 "$WORK"
  fi
  cp "$MARVOC" "$WORK/marvoc"
  chmod 0755 "$WORK/marvoc"
  CAN_DROP=0
  if "${AS_USER[@]}" "$WORK/marvoc" --version >/dev/null 2>&1; then CAN_DROP=1; fi
}

#!/usr/bin/env bash
# One build step as one line: prints LABEL, runs COMMAND with its output kept in LOG, and shows
# that output only when the step fails, ending with the step's exit status. With VERBOSE set
# (make ... VERBOSE=1) the output comes as it is written, and LOG is not kept.
#   quietly.sh [--build] LABEL LOG COMMAND [ARGUMENT...]
# --build: COMMAND is a build that may find everything up to date (`make run` on a built
# program). LABEL is printed only once COMMAND reports work, a line other than the build
# tools' up-to-date chatter, so a build with nothing to do prints nothing at all.
set -uo pipefail
usage="usage: quietly.sh [--build] LABEL LOG COMMAND [ARGUMENT...]"
build=
if [ "${1:-}" = --build ]; then
  build=1
  shift
fi
label=${1:?$usage}
log=${2:?$usage}
shift 2
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }
if [ -n "${VERBOSE:-}" ]; then
  printf '%s\n' "$label"
  exec "$@"
fi
mkdir -p "$(dirname "$log")"

if [ -z "$build" ]; then
  printf '%s\n' "$label"
  "$@" >"$log" 2>&1
  status=$?
else
  # What CMake's Makefiles and Ninja print when a target needs nothing done.
  chatter='^(\[ *[0-9]+%\] Built target |-- |g?make(\[[0-9]+\])?: (Entering|Leaving) directory |ninja: no work to do|Consolidate compiler generated dependencies of target )'
  : >"$log"
  "$@" 2>&1 | {
    busy=
    while IFS= read -r line || [ -n "$line" ]; do
      printf '%s\n' "$line" >>"$log"
      if [ -z "$busy" ] && ! [[ $line =~ $chatter ]]; then
        printf '%s\n' "$label"
        busy=1
      fi
    done
    # Tells the failure below whether the label is out already.
    [ -n "$busy" ]
  }
  statuses=("${PIPESTATUS[@]}")
  status=${statuses[0]}
  if [ "$status" -ne 0 ] && [ "${statuses[1]}" -ne 0 ]; then
    printf '%s\n' "$label"
  fi
fi
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "$label: failed (status $status; the output above is kept in $log)" >&2
fi
exit "$status"

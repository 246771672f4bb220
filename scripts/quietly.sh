#!/usr/bin/env bash
# One build step as one line: prints LABEL, runs COMMAND with its output kept in LOG, and shows
# that output only when the step fails, ending with the step's exit status. With VERBOSE set
# (make ... VERBOSE=1) the output comes as it is written, and LOG is not kept.
#   quietly.sh LABEL LOG COMMAND [ARGUMENT...]
set -uo pipefail
label=${1:?usage: quietly.sh LABEL LOG COMMAND [ARGUMENT...]}
log=${2:?usage: quietly.sh LABEL LOG COMMAND [ARGUMENT...]}
shift 2
printf '%s\n' "$label"
if [ -n "${VERBOSE:-}" ]; then
  exec "$@"
fi
mkdir -p "$(dirname "$log")"
"$@" >"$log" 2>&1
status=$?
if [ "$status" -ne 0 ]; then
  cat "$log" >&2
  echo "$label: failed (status $status; the output above is kept in $log)" >&2
fi
exit "$status"

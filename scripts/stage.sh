#!/usr/bin/env bash
# Runs one stage of a longer run and notes how long it took:
#   scripts/stage.sh <name> <command> [args...]
# When KWO_STAGE_TIMES names a file, a line "<name><TAB><seconds><TAB><exit>"
# is added to it; scripts/stage-times.sh prints them as a table. Exits with
# the command's status.
set -uo pipefail
name="$1"
shift
started=$SECONDS
"$@"
status=$?
if [[ -n "${KWO_STAGE_TIMES:-}" ]]; then
  printf '%s\t%d\t%d\n' "$name" "$((SECONDS - started))" "$status" >> "$KWO_STAGE_TIMES"
fi
exit $status

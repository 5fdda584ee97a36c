#!/usr/bin/env bash
# Runs one stage of a longer run and notes how long it took:
#   scripts/stage.sh <name> <command> [args...]
# When KWO_STAGE_TIMES names a file, a line
# "<name><TAB><seconds><TAB><exit><TAB><processor seconds>" is added to it
# (the processor time of the command and of the children it waited for);
# scripts/stage-times.sh prints them as a table. Exits with the command's
# status.
set -uo pipefail
name="$1"
shift
started=$SECONDS
"$@"
status=$?
if [[ -n "${KWO_STAGE_TIMES:-}" ]]; then
  # cutime and cstime of this shell (fields 16 and 17 of its stat line,
  # counted after the name in parentheses), in clock ticks.
  read -r stat < "/proc/$$/stat"
  read -r -a fields <<< "${stat##*) }"
  cpu=$(( (fields[13] + fields[14]) / $(getconf CLK_TCK) ))
  printf '%s\t%d\t%d\t%s\n' "$name" "$((SECONDS - started))" "$status" "$cpu" >> "$KWO_STAGE_TIMES"
fi
exit $status

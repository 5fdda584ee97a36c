#!/bin/sh
# Usage: check_test_logs.sh <log-folder> <secrets-file>
# Passes when no line that the tests logged holds one of the listed secrets
# or a mobile phone number (11 digits starting 13..19, not part of a longer
# number or word: a digest's hex digits are no phone number).
set -u
dir="$1"
secrets="$2"
[ -d "$dir" ] || { echo "no test logs in $dir"; exit 0; }
patterns=$(mktemp)
trap 'rm -f "$patterns"' EXIT
grep -v '^#' "$secrets" | grep -v '^$' > "$patterns"
status=0
found=$(grep -r -n -F -f "$patterns" "$dir")
if [ -n "$found" ]; then
  echo "secrets in the test logs:"
  printf '%s\n' "$found" | head -50
  status=1
fi
phones=$(grep -r -n -P '(?<![0-9A-Za-z])1[3-9][0-9]{9}(?![0-9A-Za-z])' "$dir")
if [ -n "$phones" ]; then
  echo "phone numbers in the test logs:"
  printf '%s\n' "$phones" | head -50
  status=1
fi
[ $status -eq 0 ] && echo "$(ls "$dir" | wc -l) log files checked"
exit $status

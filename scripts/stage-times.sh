#!/usr/bin/env bash
# Prints the stages noted by scripts/stage.sh in the file it is given, one a
# line with its time, and the total.
set -euo pipefail
file="$1"
[[ -s "$file" ]] || exit 0
echo "==== how long each stage took ===="
awk -F '\t' '
  { total += $2; printf "%-28s %5d s  %2d:%02d%s\n", $1, $2, $2 / 60, $2 % 60, ($3 == 0 ? "" : "  (failed, exit " $3 ")") }
  END { printf "%-28s %5d s  %2d:%02d\n", "total", total, total / 60, total % 60 }' "$file"

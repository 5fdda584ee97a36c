#!/usr/bin/env bash
# Prints the stages noted by scripts/stage.sh in the file it is given, one a
# line with its time and the processor time it used (with how many
# processors that kept busy on average), and the total.
set -euo pipefail
file="$1"
[[ -s "$file" ]] || exit 0
echo "==== how long each stage took ===="
awk -F '\t' '
  function busy(cpu, wall) { return wall > 0 ? sprintf("%6d s cpu (%.1f processors)", cpu, cpu / wall) : sprintf("%6d s cpu", cpu) }
  { total += $2; cpu += $4
    printf "%-28s %5d s  %2d:%02d  %s%s\n", $1, $2, $2 / 60, $2 % 60, busy($4, $2), ($3 == 0 ? "" : "  (failed, exit " $3 ")") }
  END { printf "%-28s %5d s  %2d:%02d  %s\n", "total", total, total / 60, total % 60, busy(cpu, total) }' "$file"

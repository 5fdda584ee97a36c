#!/usr/bin/env bash
# The demo teacher's log and its standard error start empty for every run
# and are readable by the run's user only, whatever an earlier run left.
source "$(dirname "$0")/run_support.sh"
mkdir -p "$OUT/demo"
for name in demo-teacher.log demo-teacher.err; do
  echo "line of an earlier run" > "$OUT/demo/$name"
  chmod 644 "$OUT/demo/$name"
done
start_run demo || exit 1
for name in demo-teacher.log demo-teacher.err; do
  [ "$(stat -c %a "$OUT/demo/$name")" = 600 ] || fail "$name has mode $(stat -c %a "$OUT/demo/$name")"
  ! grep -q "line of an earlier run" "$OUT/demo/$name" || fail "$name holds an earlier run's lines"
done
echo "the teacher's log and standard error are fresh and the user's own"

#!/usr/bin/env bash
# A relative KWO_DEMO_DIR (and KWO_BUILD_DIR) is taken from the folder
# run.sh was started in: the programs it starts get absolute paths, the
# simulated room's socket among them.
source "$(dirname "$0")/run_support.sh"
mkdir -p "$OUT/elsewhere"
cd "$OUT/elsewhere"
run_command ../demo "$(realpath --relative-to=. "$BUILD")"
launch_run "$OUT/demo" "$OUT/run.out" || exit 1
run="$OUT/demo/run"
# The pid is known before the client's program has replaced the forked
# shell, whose environment is still run.sh's first one: wait for the exec.
socket=""
for _ in $(seq 1 100); do
  socket="$(tr '\0' '\n' < "/proc/$(cat "$run/client.pid")/environ" 2>/dev/null | sed -n 's/^RTCSIM_CONTROL=//p')"
  [ -n "$socket" ] && break
  nap 0.1
done
[ "$socket" = "$OUT/demo/run/rtcsim.sock" ] || fail "the client was given the room's socket as '$socket'"
teacher_args="$(tr '\0' ' ' < "/proc/$(cat "$run/demo-teacher.pid")/cmdline")"
echo "$teacher_args" | grep -q -- "--rtc-control $OUT/demo/run/rtcsim.sock " || fail "the teacher was started as: $teacher_args"
echo "the room's socket is $socket"

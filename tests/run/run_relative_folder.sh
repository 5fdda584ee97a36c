#!/usr/bin/env bash
# A relative KWO_DEMO_DIR (and KWO_BUILD_DIR) is taken from the folder
# run.sh was started in: the programs it starts get absolute paths, the
# simulated room's socket among them.
ROOT="$1" BUILD="$2" OUT="$3"
source "$(dirname "$0")/run_support.sh"
rm -rf "$OUT" && mkdir -p "$OUT/elsewhere"
trap stop_run EXIT
cd "$OUT/elsewhere"
QT_QPA_PLATFORM=offscreen KWO_BUILD_DIR="$(realpath --relative-to=. "$BUILD")" KWO_DEMO_DIR=../demo \
  KWO_RUN_SKIP_BUILD=1 KWO_RUN_CLIENT="$STANDIN" "$ROOT/run.sh" > "$OUT/run.out" 2>&1 &
RUN_PID=$!
run="$OUT/demo/run"
for _ in $(seq 1 600); do
  [ -s "$run/client.pid" ] && break
  kill -0 "$RUN_PID" 2>/dev/null || break
  sleep 0.1
done
[ -s "$run/client.pid" ] || { cat "$OUT/run.out"; fail "run.sh did not start its client"; }
# The pid is known before the client's program has replaced the forked
# shell, whose environment is still run.sh's first one: wait for the exec.
socket=""
for _ in $(seq 1 100); do
  socket="$(tr '\0' '\n' < "/proc/$(cat "$run/client.pid")/environ" 2>/dev/null | sed -n 's/^RTCSIM_CONTROL=//p')"
  [ -n "$socket" ] && break
  sleep 0.1
done
[ "$socket" = "$OUT/demo/run/rtcsim.sock" ] || fail "the client was given the room's socket as '$socket'"
teacher_args="$(tr '\0' ' ' < "/proc/$(cat "$run/demo-teacher.pid")/cmdline")"
echo "$teacher_args" | grep -q -- "--rtc-control $OUT/demo/run/rtcsim.sock " || fail "the teacher was started as: $teacher_args"
echo "the room's socket is $socket"

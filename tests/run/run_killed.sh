#!/usr/bin/env bash
# A run whose whole process group is killed (SIGKILL: no trap runs) leaves
# none of its programs running, and the next run on the same folder starts
# its client.
source "$(dirname "$0")/run_support.sh"
demo="$OUT/demo"
# run.sh leads a process group of its own, as a job of a shell would.
run_command "$demo"
RUN_COMMAND=(setsid "${RUN_COMMAND[@]}")
launch_run "$demo" "$OUT/first.out" || exit 1
[ "$(ps -o pgid= "$RUN_PID" | tr -d ' ')" = "$RUN_PID" ] || fail "run.sh does not lead its process group"

# Each program of the run with its start time: a pid that another program
# takes later is not the run's.
programs=()
for name in broker school-sim demo-teacher group-teacher client; do
  [ -s "$demo/run/$name.pid" ] || fail "the run noted no $name"
  pid="$(cat "$demo/run/$name.pid")"
  programs+=("$name $pid $(started "$pid")")
done

kill -KILL -- "-$RUN_PID"
wait "$RUN_PID" 2>/dev/null
RUN_PID=""
# The programs end on their own, each in a bounded while.
PROGRAMS=("${programs[@]}")
await_programs_gone 30 "still running after the run was killed"
echo "nothing of the killed run runs"

start_run demo || exit 1
for _ in $(seq 1 100); do
  grep -q "^stand-in client .* started$" "$demo.out" && break
  nap 0.1
done
grep -q "^stand-in client .* started$" "$demo.out" || fail "the next run did not start its client"
listening "$(cat "$demo/run/school-sim.port")" || fail "the next run's school server does not answer"
echo "the next run started its client"

#!/usr/bin/env bash
# A second run.sh on the demo folder of a run that is going says so (with
# the first run's pid), ends with a non-zero code and leaves the first run
# as it was: its folders, its server, its broker and its settings.
source "$(dirname "$0")/run_support.sh"
start_run demo || exit 1
demo="$OUT/demo"
first_pid=$RUN_PID
port="$(cat "$demo/run/school-sim.port")"
broker_port="$(cat "$demo/run/broker.port")"
settings="$(md5sum < "$demo/program/version.ini")"
server_log="$(wc -c < "$demo/school-sim.out")"

set +e
run_command "$demo"
second="$(timeout 120 "${RUN_COMMAND[@]}" 2>&1)"
rc=$?
set -e
echo "second run ($rc): $second"
[ "$rc" -ne 0 ] || fail "the second run ended with 0"
[ "$rc" -ne 124 ] || fail "the second run did not end"
echo "$second" | grep -q "already going.*pid $first_pid" || fail "the second run did not name the first one's pid"
kill -0 "$first_pid" || fail "the first run ended"
[ "$(cat "$demo/run/school-sim.port")" = "$port" ] || fail "the run folder was made again"
[ "$(md5sum < "$demo/program/version.ini")" = "$settings" ] || fail "version.ini was written again"
[ "$(wc -c < "$demo/school-sim.out")" -ge "$server_log" ] || fail "the server's output was emptied"
[ -s "$demo/broker/mosquitto.conf" ] || fail "the broker folder was removed"
listening "$port" || fail "the first run's school server is gone"
listening "$broker_port" || fail "the first run's broker is gone"
echo "the first run is untouched"

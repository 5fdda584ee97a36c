# Shared by the tests of run.sh (sourced): runs ./run.sh without building,
# on the offscreen platform, with a stand-in client, in a folder of the test.
#   ROOT  the source tree    BUILD  the build folder    OUT  the test's folder
set -u
STANDIN="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/standin_client.sh"

# start_run NAME: starts run.sh in the background with its demo folder
# $OUT/NAME; sets RUN_PID and waits (bounded) until the client is started.
start_run() {
  local demo="$OUT/$1"
  QT_QPA_PLATFORM=offscreen KWO_BUILD_DIR="$BUILD" KWO_DEMO_DIR="$demo" KWO_RUN_SKIP_BUILD=1 \
    KWO_RUN_CLIENT="$STANDIN" "$ROOT/run.sh" > "$OUT/$1.out" 2>&1 &
  RUN_PID=$!
  for _ in $(seq 1 600); do
    [ -s "$demo/run/client.pid" ] && return 0
    kill -0 "$RUN_PID" 2>/dev/null || break
    sleep 0.1
  done
  echo "run.sh did not start its client:" >&2
  cat "$OUT/$1.out" >&2
  return 1
}

# stop_run: ends the run started last and waits (bounded) until it is gone.
stop_run() {
  kill -TERM "$RUN_PID" 2>/dev/null || true
  for _ in $(seq 1 300); do
    kill -0 "$RUN_PID" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$RUN_PID" 2>/dev/null || true
  wait "$RUN_PID" 2>/dev/null || true
}

# listening PORT: something accepts connections on the loopback port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Shared by the tests of run.sh (sourced at their start): runs ./run.sh
# without building, on the offscreen platform, with a stand-in client, in a
# folder of the test. A test is called with three arguments:
#   ROOT  the source tree    BUILD  the build folder    OUT  the test's folder
# OUT starts empty, and the run started last is ended with the test.
set -u
STANDIN="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/standin_client.sh"
ROOT="$1" BUILD="$2" OUT="$3"
RUN_PID=""
rm -rf "$OUT" && mkdir -p "$OUT"
trap stop_run EXIT
# nap SECONDS: the pause of the polling loops, without starting a program
# for it (a read that times out on a pipe nobody writes to).
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# run_command DEMO [BUILD [CLIENT]]: sets RUN_COMMAND, the command that runs
# run.sh without building, on the offscreen platform, with the demo folder
# DEMO, the build folder BUILD ($BUILD) and the client CLIENT (the stand-in).
run_command() {
  RUN_COMMAND=(env QT_QPA_PLATFORM=offscreen KWO_BUILD_DIR="${2:-$BUILD}" KWO_DEMO_DIR="$1" KWO_RUN_SKIP_BUILD=1
               KWO_RUN_CLIENT="${3:-$STANDIN}" "$ROOT/run.sh")
}

# launch_run DEMO LOG: starts RUN_COMMAND in the background, its output in
# LOG; sets RUN_PID and waits (bounded) until the run has started its client
# (DEMO is the run's demo folder, as seen from here).
launch_run() {
  "${RUN_COMMAND[@]}" > "$2" 2>&1 &
  RUN_PID=$!
  for ((step = 0; step < 600; step++)); do
    [ -s "$1/run/client.pid" ] && return 0
    kill -0 "$RUN_PID" 2>/dev/null || break
    nap 0.1
  done
  echo "run.sh did not start its client:" >&2
  cat "$2" >&2
  return 1
}

# start_run NAME: starts run.sh in the background with its demo folder
# $OUT/NAME and its output in $OUT/NAME.out, as launch_run does.
start_run() {
  run_command "$OUT/$1"
  launch_run "$OUT/$1" "$OUT/$1.out"
}

# stop_run: ends the run started last and waits (bounded) until it is gone.
# Once it is reaped its pid is forgotten: a later call (the test's end) must
# not signal the program that may have that pid by then.
stop_run() {
  [ -n "$RUN_PID" ] || return 0
  kill -TERM "$RUN_PID" 2>/dev/null || true
  for ((step = 0; step < 300; step++)); do
    kill -0 "$RUN_PID" 2>/dev/null || break
    nap 0.1
  done
  kill -KILL "$RUN_PID" 2>/dev/null || true
  wait "$RUN_PID" 2>/dev/null || true
  RUN_PID=""
}

# started PID: the process's start time (clock ticks after boot); empty when
# there is no such process. running PID START: the process that started at
# START runs (an ended one that is not reaped yet does not; nor another
# program that took its pid). Both read /proc without starting a program
# (a test on a loaded machine calls them often).
stat_fields() {
  local line
  FIELDS=()
  read -r line 2>/dev/null < "/proc/$1/stat" || return 1
  read -r -a FIELDS <<< "${line##*) }"
}
started() { stat_fields "$1" && echo "${FIELDS[19]}"; }
running() {
  stat_fields "$1" && [ "${FIELDS[0]}" != Z ] && [ "${FIELDS[0]}" != X ] && [ "${FIELDS[19]}" = "$2" ]
}

# await_programs_gone SECONDS WHAT: waits up to SECONDS for every program of
# the array PROGRAMS ("name pid start-time" each) to end; those still running
# then are killed and the test fails, naming them after WHAT.
await_programs_gone() {
  local deadline=$((SECONDS + $1)) left program name pid start
  while :; do
    left=()
    for program in "${PROGRAMS[@]}"; do
      read -r name pid start <<< "$program"
      running "$pid" "$start" && left+=("$name ($pid)")
    done
    [ ${#left[@]} -eq 0 ] || [ "$SECONDS" -ge "$deadline" ] && break
    nap 0.1
  done
  [ ${#left[@]} -eq 0 ] && return 0
  for program in "${PROGRAMS[@]}"; do
    read -r name pid start <<< "$program"
    running "$pid" "$start" && kill -KILL "$pid"
  done
  fail "$2: ${left[*]}"
}

# listening PORT: something accepts connections on the loopback port.
listening() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

#!/usr/bin/env bash
# The demo on an X server of its own (tests/support/with_xvfb.sh ./run.sh,
# as the README shows it): SIGTERM, SIGINT or SIGHUP to with_xvfb.sh alone
# ends the whole run, and so does a SIGKILL of with_xvfb.sh alone; nothing
# of it runs afterwards, the X server included.
source "$(dirname "$0")/run_support.sh"
command -v Xvfb > /dev/null || { echo "no Xvfb"; exit 77; }

for sig in TERM INT HUP KILL; do
  demo="$OUT/demo-$sig"
  run_command "$demo"
  # As from a terminal: SIGINT is not ignored, as it is for a command
  # started in the background of a script.
  RUN_COMMAND=(env --default-signal=INT "$ROOT/tests/support/with_xvfb.sh" "${RUN_COMMAND[@]}")
  launch_run "$demo" "$OUT/$sig.out" || exit 1
  wrapper="$RUN_PID"

  # Each program of the run with its start time (a pid that another program
  # takes later is not the run's): those run.sh notes, and whatever
  # with_xvfb.sh started itself (the X server and run.sh).
  programs=("with_xvfb.sh $wrapper $(started "$wrapper")")
  for name in broker school-sim demo-teacher group-teacher client; do
    [ -s "$demo/run/$name.pid" ] || fail "the run noted no $name"
    pid="$(cat "$demo/run/$name.pid")"
    programs+=("$name $pid $(started "$pid")")
  done
  for pid in $(ps -o pid= --ppid "$wrapper"); do
    programs+=("$(cat "/proc/$pid/comm" 2>/dev/null) $pid $(started "$pid")")
  done
  [ ${#programs[@]} -ge 8 ] || fail "with_xvfb.sh started neither the X server nor run.sh: ${programs[*]}"

  kill -"$sig" "$wrapper"
  # Bounded: run.sh gives its client up to 20 s, each other program 5 s.
  PROGRAMS=("${programs[@]}")
  await_programs_gone 60 "still running 60 s after SIG$sig to with_xvfb.sh"
  wait "$wrapper" 2>/dev/null
  status=$?
  RUN_PID=""
  case "$sig" in
    TERM) [ "$status" -eq 143 ] || fail "with_xvfb.sh ended with $status after SIGTERM" ;;
    INT) [ "$status" -eq 130 ] || fail "with_xvfb.sh ended with $status after SIGINT" ;;
    HUP) [ "$status" -eq 129 ] || fail "with_xvfb.sh ended with $status after SIGHUP" ;;
  esac
  if [ "$sig" != KILL ]; then
    grep -q "run.sh: stopping the demo" "$OUT/$sig.out" || fail "run.sh did not stop its demo on SIG$sig"
  fi
  echo "SIG$sig to with_xvfb.sh: nothing of the run runs (${#programs[@]} programs)"
done

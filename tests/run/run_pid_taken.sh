#!/usr/bin/env bash
# A program of the run that someone else ended (a test stops the broker for a
# while) leaves its pid free; once another program has it, the run's end
# leaves that program alone. The pid is handed to a program of this test
# through the kernel's last-pid counter, which only a privileged user may
# set: without it the test is skipped.
source "$(dirname "$0")/run_support.sh"
counter=/proc/sys/kernel/ns_last_pid
[ -w "$counter" ] || { echo "cannot set $counter: skipped"; exit 77; }
start_run demo || exit 1
demo="$OUT/demo"
broker="$(cat "$demo/run/broker.pid")"
kill -TERM "$broker"
for _ in $(seq 1 100); do
  [ -e "/proc/$broker" ] || break
  nap 0.05
done
[ -e "/proc/$broker" ] && fail "the broker did not end (or was not reaped by run.sh)"

# A program of this test takes the broker's pid (other programs of the
# machine may take it first: a few tries). It holds none of the test's
# output: ctest waits until every holder of that pipe has closed it, so a
# holder left running would hold the test past its end.
holder=""
for _ in $(seq 1 50); do
  echo $((broker - 1)) > "$counter" 2>/dev/null || true
  sleep 300 < /dev/null > /dev/null 2>&1 {nap_fd}>&- &
  if [ "$!" = "$broker" ]; then
    holder=$!
    break
  fi
  kill "$!" 2>/dev/null
  wait "$!" 2>/dev/null
  [ -e "/proc/$broker" ] && break
done
[ -n "$holder" ] || { echo "pid $broker was taken by another program of the machine: skipped"; exit 77; }
trap 'kill -KILL "$holder" 2>/dev/null; wait "$holder" 2>/dev/null; stop_run' EXIT

stop_run
kill -0 "$holder" 2>/dev/null || fail "the run's end killed pid $broker, which its broker no longer had"
echo "pid $broker, now this test's, outlived the run"

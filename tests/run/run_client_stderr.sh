#!/usr/bin/env bash
# The client's standard error (the classroom SDK's log) goes to a file of
# the run folder, the user's only and fresh for every run, and not to the
# terminal, which keeps run.sh's own lines; a client that fails leaves the
# end of its standard error on the terminal.
source "$(dirname "$0")/run_support.sh"
err="$OUT/demo/run/client-stderr.log"
for round in 1 2; do
  start_run demo || exit 1
  client="$(cat "$OUT/demo/run/client.pid")"
  for _ in $(seq 1 600); do
    grep -q "^stand-in client $client standard error$" "$err" 2>/dev/null &&
      grep -q "^stand-in client $client started$" "$OUT/demo.out" && break
    nap 0.1
  done
  [ "$(grep -c "^stand-in client .* standard error$" "$err" 2>/dev/null)" = 1 ] || fail "round $round: the client's standard error is not alone in $err"
  [ "$(stat -c %a "$err")" = 600 ] || fail "$err has mode $(stat -c %a "$err")"
  ! grep -q "^stand-in client .* standard error$" "$OUT/demo.out" || fail "the client's standard error reached the terminal"
  grep -q "^stand-in client $client started$" "$OUT/demo.out" || fail "the client's own output did not reach the terminal"
  grep -q "^Log in with phone " "$OUT/demo.out" || fail "run.sh's own lines did not reach the terminal"
  stop_run
  # The next run's pid file is awaited; the old log stays for it to replace.
  rm -f "$OUT/demo/run/client.pid"
done

# A client that fails at once: its error is on the terminal, with its status.
failing="$OUT/failing-client.sh"
printf '#!/bin/sh\necho "client: cannot connect to the display" >&2\nexit 3\n' > "$failing"
chmod +x "$failing"
status=0
run_command "$OUT/failing" "$BUILD" "$failing"
timeout 120 "${RUN_COMMAND[@]}" > "$OUT/failing.out" 2>&1 || status=$?
[ "$status" = 3 ] || { cat "$OUT/failing.out"; fail "run.sh ended with $status for a client that ended with 3"; }
grep -q "^client: cannot connect to the display$" "$OUT/failing.out" || { cat "$OUT/failing.out"; fail "the failing client's error is not on the terminal"; }
echo "the client's standard error went to $err; a failure's end came to the terminal"

#!/usr/bin/env bash
# What the client started in its session (as its browser engine's helpers)
# ends with the run, also when the client itself ended without ending it.
source "$(dirname "$0")/run_support.sh"
helper="$OUT/helper.pid"
client="$OUT/client-with-helper.sh"
cat > "$client" <<SCRIPT
#!/usr/bin/env bash
sleep 300 &
echo "\$!" > "$helper"
trap 'exit 0' TERM
while kill -0 "\$PPID" 2>/dev/null; do
  sleep 0.2
done
SCRIPT
chmod +x "$client"
run_command "$OUT/demo" "$BUILD" "$client"
launch_run "$OUT/demo" "$OUT/demo.out" || exit 1
for _ in $(seq 1 100); do
  [ -s "$helper" ] && break
  nap 0.1
done
pid="$(cat "$helper")"
[ -n "$pid" ] && kill -0 "$pid" || fail "the client's helper did not start"
start="$(started "$pid")"

stop_run
deadline=$((SECONDS + 10))
while [ "$SECONDS" -lt "$deadline" ]; do
  running "$pid" "$start" || break
  nap 0.1
done
if running "$pid" "$start"; then
  kill -KILL "$pid"
  fail "the client's helper ($pid) still ran after the run"
fi
echo "the client's helper ended with the run"

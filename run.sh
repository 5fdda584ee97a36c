#!/usr/bin/env bash
# Builds the system, starts the local school server with the demo data in
# the background and opens the client against it. Ending the client (or
# Ctrl+C) ends the server too.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
build="${KWO_BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "run.sh: no display to show the client on (DISPLAY is not set)." >&2
  echo "Start it from a desktop session, or under a virtual one: xvfb-run -a ./run.sh" >&2
  exit 1
fi

# KWO_RUN_SKIP_BUILD=1 uses the programs of an earlier build as they are.
if [ "${KWO_RUN_SKIP_BUILD:-0}" != "1" ]; then
  bash "$root/scripts/deps.sh"
  bash "$root/scripts/build.sh"
fi

# A program folder only the demo uses: the client, a version.ini that
# points it at the local server, the analytics whitelist and the files the
# client finds beside itself.
demo="${KWO_DEMO_DIR:-$build/demo}"
program="$demo/program"
mkdir -p "$program"
# KWO_RUN_CLIENT: another program built on the client's start-up (the
# demo's walk-through test) in place of KWOStudent.
client="${KWO_RUN_CLIENT:-$build/bin/KWOStudent}"
cp -f "$client" "$program/$(basename "$client")"
for entry in "$build/bin"/*; do
  name="$(basename "$entry")"
  case "$name" in
    KWOStudent|version.ini|et.json|log|dump|resDir|preloadDir|pictureDir) ;;
    *) ln -sfn "$entry" "$program/$name" ;;
  esac
done

out="$demo/school-sim.out"
: > "$out"
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  server_pid=""
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT
trap 'stop_server; exit 143' TERM

"$build/bin/school-sim" --host 127.0.0.1 --port 0 \
  --data "$root/tools/school-sim/data" --files "$root/tools/school-sim/data/files" \
  > "$out" 2> "$demo/school-sim.log" &
server_pid=$!

port=""
ws_port=""
for _ in $(seq 1 200); do
  port="$(sed -n 's/^school-sim listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")"
  ws_port="$(sed -n 's/^school-sim websocket on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out")"
  [ -n "$port" ] && [ -n "$ws_port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the school server did not start:" >&2
    cat "$demo/school-sim.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ -z "$port" ] || [ -z "$ws_port" ]; then
  echo "run.sh: the school server did not report its ports" >&2
  exit 1
fi

base="http://127.0.0.1:$port"
# The shipped version.ini (the speech service's settings) comes first.
if [ -f "$build/bin/version.ini" ]; then
  cp -f "$build/bin/version.ini" "$program/version.ini"
else
  : > "$program/version.ini"
fi
cat >> "$program/version.ini" <<INI
[Host]
cloudHost=$base/
exerciseHost=$base/
passportHost=$base
refreshTokenHost=$base
adminHost=$base
teachingHost=$base
accountHost=$base
webHost=$base
collectorHost=$base/
configHost=$base/
resHost=$base/
storageHost=$base
probeHost=127.0.0.1
probePort=$port
websocketHost=ws://127.0.0.1:$ws_port

[Version]
appVersion=3.1.0
businessName=KWO
INI
cat > "$program/et.json" <<'JSON'
{"points":[{"pd":"tBnqRu","key_ids":[
 {"aad":"KWOZXJSDZXZB_40","type":"Click"},{"aad":"KWOZXJSDZXZB_41","type":"Click"},
 {"aad":"KWOZXJSDZXZB_42","type":"Page"},{"aad":"KWOZXJSDZXZB_55","type":"Click"},
 {"aad":"KWOZXJSDZXZB_87","type":"Page"},{"aad":"KWOZXJSDZXZB_95","type":"Performance"},
 {"aad":"KWOZXJSDZXZB_109","type":"Performance"}]}]}
JSON

# The browser component's sandbox refuses to run as root.
if [ "$(id -u)" = "0" ] && [ -z "${QTWEBENGINE_CHROMIUM_FLAGS:-}" ]; then
  export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox"
fi

echo "School server on $base (log: $demo/school-sim.log)"
echo "Log in with phone 13800000000 and password Demo1234, then pick a student."
status=0
"$program/$(basename "$client")" "$@" || status=$?
stop_server
exit "$status"

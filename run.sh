#!/usr/bin/env bash
# Builds the system, starts the local school server with the demo data and
# a signalling broker in the background and opens the client against them;
# the simulated classroom has a teacher on camera. Ending the client (or
# Ctrl+C) ends the server and the broker too.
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
broker_pid=""
stop_one() {
  if [ -n "$1" ] && kill -0 "$1" 2>/dev/null; then
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
  fi
}
stop_server() {
  stop_one "$server_pid"
  server_pid=""
  stop_one "$broker_pid"
  broker_pid=""
}
trap stop_server EXIT
trap 'stop_server; exit 130' INT
trap 'stop_server; exit 143' TERM

# The signalling broker: a free loopback port, one user whose password is
# made for this run and kept only in the run's own folder.
broker_dir="$demo/broker"
rm -rf "$broker_dir"
(umask 077 && mkdir -p "$broker_dir")
# Debian puts the broker in /usr/sbin, which a user's PATH may lack.
mosquitto="$(command -v mosquitto || echo /usr/sbin/mosquitto)"
broker_user="kwo-demo"
broker_password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
(umask 077 && mosquitto_passwd -b -c "$broker_dir/passwd" "$broker_user" "$broker_password" >/dev/null 2>&1) || {
  echo "run.sh: could not write the broker's password file (is mosquitto installed?)" >&2
  exit 1
}
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
broker_port=""
for _ in $(seq 1 20); do
  candidate=$((20000 + RANDOM % 40000))
  port_free "$candidate" || continue
  {
    echo "listener $candidate 127.0.0.1"
    echo "allow_anonymous false"
    echo "password_file $broker_dir/passwd"
    echo "persistence false"
    # Started as root, mosquitto would drop to a user that cannot read the folder.
    if [ "$(id -u)" = "0" ]; then echo "user root"; fi
  } > "$broker_dir/mosquitto.conf"
  "$mosquitto" -c "$broker_dir/mosquitto.conf" > "$broker_dir/mosquitto.log" 2>&1 &
  broker_pid=$!
  for _ in $(seq 1 100); do
    port_free "$candidate" || { broker_port="$candidate"; break; }
    kill -0 "$broker_pid" 2>/dev/null || break
    sleep 0.05
  done
  [ -n "$broker_port" ] && break
  stop_one "$broker_pid"
  broker_pid=""
done
if [ -z "$broker_port" ]; then
  echo "run.sh: the signalling broker did not start:" >&2
  cat "$broker_dir/mosquitto.log" >&2 2>/dev/null || true
  exit 1
fi

# The signalling resources of the demo room name that broker and its user;
# the file lies beside the password file, readable by this user only.
routes="$demo/routes"
rm -rf "$routes"
(umask 077 && mkdir -p "$routes")
(umask 077 && cat > "$routes/90-signal.json" <<JSON
{"routes":[{"method":"GET","path":"/channel/getSignalResources","json":{"success":true,"code":200,"message":"",
 "data":{"signalSolution":{"brokenUrl":"tcp://127.0.0.1:$broker_port","instanceId":"demo","host":"127.0.0.1",
  "keepAliveTime":60,"topicAliyunMqtts":{"clientId":"kwo-demo-$$","username":"$broker_user","password":"$broker_password",
  "expireTimestamp":0,"topics":[
   {"catlog":"send","messageType":"","name":"kwo/880001/room"},
   {"catlog":"subscribe","messageType":"","name":"kwo/880001/down"},
   {"catlog":"subscribe","messageType":"","name":"kwo/880001/p2p/tav_s_30001"}]}},
  "role":2,"userFlag":"tav_s_30001","userSid":"demo-sid","systemTime":1765566000000,
  "heartBeatInterval":30,"heartBeatOffset":5,"offlineSignal":0}}}]}
JSON
)

"$build/bin/school-sim" --host 127.0.0.1 --port 0 \
  --data "$root/tools/school-sim/data" --data "$root/tools/school-sim/demo/routes" --data "$routes" \
  --files "$root/tools/school-sim/data/files" \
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
# The classroom SDK beside the client asks the same server.
printf '[Profile]\nHost=%s\n' "$base" > "$program/RyCommon.ini"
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

# The simulated classroom's teacher joins the demo lesson's room on camera
# (KWO_RUN_SCENARIO names another script).
export RTCSIM_SCENARIO="${KWO_RUN_SCENARIO:-$root/tools/school-sim/demo/teacher.rtcsim}"

echo "School server on $base (log: $demo/school-sim.log), signalling broker on 127.0.0.1:$broker_port"
echo "Log in with phone 13800000000 and password Demo1234, then pick a student."
status=0
"$program/$(basename "$client")" "$@" || status=$?
stop_server
exit "$status"

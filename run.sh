#!/usr/bin/env bash
# Builds the system, starts the local school server with the demo data, a
# signalling broker and the demo teacher in the background and opens the
# client against them; the teacher plays the demo lesson's script and is on
# camera in the simulated classroom. Ending the client (or Ctrl+C) ends the
# teacher, the server and the broker too.
#
# Settings (environment): KWO_BUILD_DIR (build folder), KWO_RUN_SKIP_BUILD=1
# (use the programs as built), KWO_DEMO_DIR (the run's folder, default
# <build>/demo), KWO_RUN_PLATFORM (RTC back end of the demo lesson, default
# rtc_tencent), KWO_RUN_LAYOUT (room layout of the demo lesson: sit, the
# default, stand, cartoon_sit or cartoon_stand), KWO_RUN_LESSON (lesson script
# of the first course), KWO_RUN_GROUP_LESSON (lesson script of the second
# course, the group class), KWO_RUN_SCENARIO (a script
# for the simulated classroom), KWO_AUTOMATION (the client's automation
# socket, handed on to the client only), KWO_RUN_PACED=1 (each teacher
# plays a step only once the number in its run-folder file NAME.pace has
# reached the step's index: a test that checks each step as it comes paces
# the lesson so).
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
build="${KWO_BUILD_DIR:-$root/build}"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  echo "run.sh: no display to show the client on (DISPLAY is not set)." >&2
  echo "Start it from a desktop session, or on a virtual one: $root/tests/support/with_xvfb.sh $root/run.sh" >&2
  exit 1
fi

# One run per demo folder: the lock is held for the run's life (the
# programs it starts do not inherit it), and a second run on the same
# folder ends before it changes anything there.
demo="${KWO_DEMO_DIR:-$build/demo}"
mkdir -p "$demo"
# Absolute from here on: the programs started below are handed paths inside
# these folders (the room's socket among them) and may run elsewhere.
demo="$(cd "$demo" && pwd)"
build="$(realpath -m "$build")"
exec 9>>"$demo/run.lock"
if ! flock -n 9; then
  holder="$(cat "$demo/run.pid" 2>/dev/null || true)"
  echo "run.sh: a run is already going in $demo (pid ${holder:-unknown}); end it first (a second client cannot run in the same session, whatever its demo folder)" >&2
  exit 3
fi
echo "$$" > "$demo/run.pid"
# nap SECONDS: the pause of the polling loops below, without starting a
# program for it (a read that times out on a pipe nobody writes to); the
# programs the run starts do not inherit the pipe.
exec {nap_fd}<> <(:)
nap() { read -r -t "$1" -u "$nap_fd" _ || true; }

# KWO_RUN_SKIP_BUILD=1 uses the programs of an earlier build as they are.
# The build makes what the demo runs (the target "demo"), not the tests.
if [ "${KWO_RUN_SKIP_BUILD:-0}" != "1" ]; then
  bash "$root/scripts/deps.sh"
  bash "$root/scripts/build.sh" demo
fi

# A program folder only the demo uses: the client, a version.ini that
# points it at the local server, the analytics whitelist and the files the
# client finds beside itself.
program="$demo/program"
mkdir -p "$program"
# The user's alone: its settings name the client's private prefix on the
# school server, and its logs hold the URLs under it.
chmod 700 "$program"
# KWO_RUN_CLIENT: another program built on the client's start-up (the
# demo's walk-through test) in place of KWOStudent.
client="${KWO_RUN_CLIENT:-$build/bin/KWOStudent}"
# The files written below are this folder's own: an earlier run's link to the
# build's copy must not be written through.
rm -f "$program/${client##*/}" "$program/version.ini" "$program/RyCommon.ini" "$program/et.json"
# A hard link where the build shares the file system (the build's next link
# makes a new file, so this one stays as it is), else a copy.
ln -f "$client" "$program/${client##*/}" 2>/dev/null || cp -f "$client" "$program/${client##*/}"
# The files are linked by one ln, the folders copied by one cp: a run
# starts a handful of programs here, not two for each entry of bin/.
links=()
folders=()
for entry in "$build/bin"/*; do
  name="${entry##*/}"
  case "$name" in
    KWOStudent|version.ini|RyCommon.ini|et.json|log|dump|resDir|preloadDir|pictureDir) ;;
    *)
      # The client writes into folders beside itself (the login pictures
      # under Environment): the program folder has its own copy of each,
      # so that no run writes into the build.
      if [ -d "$entry" ]; then
        folders+=("$entry")
      else
        links+=("$entry")
      fi ;;
  esac
done
if [ ${#folders[@]} -gt 0 ]; then
  rm -rf "${folders[@]/#"$build/bin"/$program}"
  cp -R -H -t "$program" "${folders[@]}"
fi
[ ${#links[@]} -eq 0 ] || ln -sfn -t "$program" "${links[@]}"

# The run's own folder, readable by this user only: the broker password
# for the demo teacher, the simulated room's control socket, and one file
# per started program with its pid (and port) that tests read. It is made
# again for every run.
run="$demo/run"
rm -rf "$run"
(umask 077 && mkdir -p "$run")
chmod 700 "$run"

out="$demo/school-sim.out"
: > "$out"
client_pid=""
teacher_pid=""
group_teacher_pid=""
server_pid=""
broker_pid=""
# alive PID [ANY]: the process runs (an ended child that is not reaped yet
# does not) and is a child of this script, unless ANY is given: a child that
# ended by itself, or was ended by someone else, is reaped at once, and its
# pid may soon be another program's.
# Read in the shell itself: a run asks this often while it ends.
alive() {
  local line fields
  read -r line 2>/dev/null < "/proc/$1/stat" || return 1
  read -r -a fields <<< "${line##*) }"
  [ "${fields[0]}" != "Z" ] && [ "${fields[0]}" != "X" ] &&
    { [ -n "${2:-}" ] || [ "${fields[1]}" = "$$" ]; }
}
# stop_pid PID [SECONDS [ANY]]: asks the process, a child of this script
# (any process with ANY), to end, waits a bounded while (5 s unless given)
# until it has, then kills it; a child of this script is reaped as well, and
# what it left running in its session (the client's browser engine's
# helpers) is killed with it.
stop_pid() {
  local pid="$1" steps=$((${2:-5} * 20)) any="${3:-}" step
  [ -n "$pid" ] || return 0
  if alive "$pid" "$any"; then
    kill -TERM "$pid" 2>/dev/null || true
    for ((step = 0; step < steps; step++)); do
      alive "$pid" "$any" || break
      nap 0.05
    done
    alive "$pid" "$any" && kill -KILL "$pid" 2>/dev/null
  fi
  wait "$pid" 2>/dev/null || true
  # Each child leads a process group of its own (setsid), whose number no
  # new process can take while a process of the group is left: once the
  # child is gone, a group of that number is what it left.
  if [ -z "$any" ] && [ ! -e "/proc/$pid" ]; then
    kill -KILL -- "-$pid" 2>/dev/null || true
  fi
}
# The broker that runs now: the one this script started, or the one a test
# started on the same port in its place (its pid is in the run folder). Only
# a mosquitto of this user is ended.
stop_broker() {
  local recorded=""
  recorded="$(cat "$run/broker.pid" 2>/dev/null || true)"
  if [ -n "$recorded" ] && [ "$recorded" != "$broker_pid" ] &&
     [ "$(cat "/proc/$recorded/comm" 2>/dev/null)" = "mosquitto" ] &&
     [ "$(stat -c %u "/proc/$recorded" 2>/dev/null)" = "$(id -u)" ]; then
    stop_pid "$recorded" 5 any
  fi
  stop_pid "$broker_pid"
  broker_pid=""
}
# The client first, while the services it logs out from still run.
stop_all() {
  stop_pid "$client_pid" 20
  client_pid=""
  stop_pid "$teacher_pid"
  teacher_pid=""
  stop_pid "$group_teacher_pid"
  group_teacher_pid=""
  stop_pid "$server_pid"
  server_pid=""
  stop_broker
}
trap stop_all EXIT
# The programs below run in sessions of their own (setsid): Ctrl+C in the
# terminal reaches this script alone, which ends them in order. An end the
# user asked for is no failure and says nothing alarming.
# Each is also tied to this script: the kernel sends it SIGTERM when the
# script ends, however it ends (a SIGKILL of its process group, the
# out-of-memory killer, a signal before its pid was noted), asked for by
# setpriv before the program starts. The shell in between starts the
# program only while this script is still its parent: one that ended before
# the signal was asked for would never send it.
tied=(setsid setpriv --pdeathsig TERM -- /bin/sh -c '[ "$PPID" = "$0" ] && exec "$@"' "$$")
stopped() {
  trap '' INT TERM HUP
  echo "run.sh: stopping the demo" >&2
  stop_all
  exit "$1"
}
trap 'stopped 130' INT
trap 'stopped 143' TERM
trap 'stopped 129' HUP


# The signalling broker: a free loopback port, one user whose password is
# made for this run and kept only in the run's own folder.
broker_dir="$demo/broker"
rm -rf "$broker_dir"
(umask 077 && mkdir -p "$broker_dir")
# Debian puts the broker in /usr/sbin, which a user's PATH may lack.
mosquitto="$(command -v mosquitto || echo /usr/sbin/mosquitto)"
broker_user="kwo-demo"
broker_password="$(head -c 18 /dev/urandom | base64 | tr -d '/+=')"
# The password goes to the tools through their input, never as an argument
# (the command lines of all processes can be read by every user).
(umask 077 && printf '%s\n%s\n' "$broker_password" "$broker_password" |
  mosquitto_passwd -c "$broker_dir/passwd" "$broker_user" >/dev/null 2>&1) || {
  echo "run.sh: could not write the broker's password file (is mosquitto installed?)" >&2
  exit 1
}
port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
# listens PID PORT: the process itself holds a listening TCP socket on the
# port (another program that took the port in between does not count).
listens() {
  local hexport inode
  hexport="$(printf '%04X' "$2")"
  for inode in $(find "/proc/$1/fd" -lname 'socket:*' -printf '%l\n' 2>/dev/null | sed 's/^socket:\[\(.*\)\]$/\1/'); do
    cat /proc/net/tcp /proc/net/tcp6 2>/dev/null | awk -v port=":$hexport" -v inode="$inode" \
      'substr($2, length($2) - 4) == port && $4 == "0A" && $10 == inode { found = 1 } END { exit !found }' &&
      return 0
  done
  return 1
}
broker_port=""
for ((try = 0; try < 20; try++)); do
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
  "${tied[@]}" "$mosquitto" -c "$broker_dir/mosquitto.conf" > "$broker_dir/mosquitto.log" 2>&1 9>&- {nap_fd}>&- &
  broker_pid=$!
  for ((step = 0; step < 100; step++)); do
    listens "$broker_pid" "$candidate" && { broker_port="$candidate"; break; }
    kill -0 "$broker_pid" 2>/dev/null || break
    nap 0.05
  done
  [ -n "$broker_port" ] && break
  stop_pid "$broker_pid"
  broker_pid=""
done
if [ -z "$broker_port" ]; then
  echo "run.sh: the signalling broker did not start:" >&2
  cat "$broker_dir/mosquitto.log" >&2 2>/dev/null || true
  exit 1
fi
echo "$broker_pid" > "$run/broker.pid"
echo "$broker_port" > "$run/broker.port"
echo "$broker_user" > "$run/broker.user"
ln -s "$broker_dir/mosquitto.conf" "$run/broker.conf"
(umask 077 && printf '%s' "$broker_password" > "$run/broker.password")

# The signalling resources of the demo room name that broker and its user;
# the file lies beside the password file, readable by this user only. The
# route is private: the server gives it only under the client's private
# prefix (the run's client token), which only the SDK's settings in the
# program folder name, so that no other local user reads the password.
routes="$demo/routes"
rm -rf "$routes"
(umask 077 && mkdir -p "$routes")
# signal_route FILE TOPICS [ROOM]: a route file answering the signalling
# resources on the topics kwo/TOPICS/..., for the rooms of ROOM only when
# given (the first course's rooms without it).
signal_route() {
  local query=""
  [ -n "${3:-}" ] && query="\"query\":{\"roomId\":\"$3\"},"
  (umask 077 && cat > "$routes/$1" <<JSON
{"routes":[{"method":"GET","path":"/channel/getSignalResources","private":true,$query"json":{"success":true,"code":200,"message":"",
 "data":{"signalSolution":{"brokenUrl":"tcp://127.0.0.1:$broker_port","instanceId":"demo","host":"127.0.0.1",
  "keepAliveTime":60,"topicAliyunMqtts":{"clientId":"kwo-demo-$$","username":"$broker_user","password":"$broker_password",
  "expireTimestamp":0,"topics":[
   {"catlog":"send","messageType":"","name":"kwo/$2/room"},
   {"catlog":"subscribe","messageType":"","name":"kwo/$2/down"},
   {"catlog":"subscribe","messageType":"","name":"kwo/$2/p2p/tav_s_30001"}]}},
  "role":2,"userFlag":"tav_s_30001","userSid":"demo-sid","systemTime":1765566000000,
  "heartBeatInterval":30,"heartBeatOffset":5,"offlineSignal":0}}}]}
JSON
  )
}
signal_route 90-signal.json 880001
# The group lesson's rooms (the lecturer's 880003, the assistant's 880013)
# have topics of their own, on which the group lesson's teacher plays.
signal_route 91-signal-880003.json 880003 880003
signal_route 91-signal-880013.json 880003 880013

data_dirs=(--data "$root/tools/school-sim/data" --data "$root/tools/school-sim/demo/routes")
# add_demo_folder KIND SETTING VALUE DEFAULT EXAMPLE: the route folder
# tools/school-sim/demo/KIND/VALUE is read after the demo routes, unless
# VALUE is DEFAULT (the demo routes' own); a VALUE that is not a plain name,
# or names no folder, ends the run.
add_demo_folder() {
  local kind="$1" setting="$2" value="$3" default="$4" example="$5"
  case "$value" in
    *[!a-z0-9_]*|"") echo "run.sh: $setting must be a ${kind%s} name such as $example" >&2; exit 2 ;;
  esac
  [ "$value" = "$default" ] && return 0
  local dir="$root/tools/school-sim/demo/$kind/$value"
  if [ ! -d "$dir" ]; then
    echo "run.sh: no demo data for the ${kind%s} $value ($dir)" >&2
    exit 2
  fi
  data_dirs+=(--data "$dir")
}
# KWO_RUN_PLATFORM picks the RTC back end of the demo lesson's live
# resources: rtc_tencent (the demo routes' own) or the name of a route
# folder under tools/school-sim/demo/platforms/.
platform="${KWO_RUN_PLATFORM:-rtc_tencent}"
add_demo_folder platforms KWO_RUN_PLATFORM "$platform" rtc_tencent rtc_huawei
# KWO_RUN_LAYOUT shows the demo lesson in another room layout: sit (the
# demo routes' own, 4:3), stand (16:9), cartoon_sit or cartoon_stand, the
# name of a route folder under tools/school-sim/demo/layouts/.
add_demo_folder layouts KWO_RUN_LAYOUT "${KWO_RUN_LAYOUT:-sit}" sit cartoon_sit
# The second course on the student's list, the group class in the cartoon
# layout: its lesson's parameters, rooms and group answers (after the
# layouts, which change the first course's lesson only).
data_dirs+=(--data "$root/tools/school-sim/demo/lessons/group")
data_dirs+=(--data "$routes")

# The server's control paths (routes, recorded requests) answer only with
# this run's token, which only this user can read; the school's own paths
# stay open, as a school server's are.
(umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$run/school-sim.token")
(umask 077 && head -c 24 /dev/urandom | base64 | tr -d '/+=' > "$run/client.token")

# The server also opens the on-line probe's port, which the client checks
# for the network (and a test can close for a while).
# The demo data's tokens, signatures and passwords are made for this run by
# the server and kept in the run folder (secrets.json, mode 0600).
"${tied[@]}" "$build/bin/school-sim" --host 127.0.0.1 --port 0 --probe-port 0 "${data_dirs[@]}" \
  --files "$root/tools/school-sim/data/files" --secrets "$run/secrets.json" \
  --control-token-file "$run/school-sim.token" --client-token-file "$run/client.token" \
  > "$out" 2> "$demo/school-sim.log" 9>&- {nap_fd}>&- &
server_pid=$!
echo "$server_pid" > "$run/school-sim.pid"

port=""
ws_port=""
probe_port=""
# The ports as the server's lines name them (read here, without a program
# for each look).
for ((step = 0; step < 200; step++)); do
  while read -r line; do
    case "$line" in
      "school-sim listening on 127.0.0.1:"*) port="${line#school-sim listening on 127.0.0.1:}" ;;
      "school-sim websocket on 127.0.0.1:"*) ws_port="${line#school-sim websocket on 127.0.0.1:}" ;;
      "school-sim probe on 127.0.0.1:"*) probe_port="${line#school-sim probe on 127.0.0.1:}" ;;
    esac
  done < "$out"
  [[ "$port$ws_port$probe_port" =~ ^[0-9]*$ ]] || { port=""; ws_port=""; probe_port=""; }
  [ -n "$port" ] && [ -n "$ws_port" ] && [ -n "$probe_port" ] && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "run.sh: the school server did not start:" >&2
    cat "$demo/school-sim.log" >&2
    exit 1
  fi
  nap 0.1
done
if [ -z "$port" ] || [ -z "$ws_port" ] || [ -z "$probe_port" ]; then
  echo "run.sh: the school server did not report its ports" >&2
  exit 1
fi
echo "$port" > "$run/school-sim.port"
echo "$ws_port" > "$run/school-sim.ws-port"
echo "$probe_port" > "$run/probe.port"

base="http://127.0.0.1:$port"
# The shipped version.ini (the speech service's settings) comes first. The
# demo has no companion program: its empty name has the client start and
# watch none (rather than try again every 20 s).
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
probePort=$probe_port
websocketHost=ws://127.0.0.1:$ws_port

[Version]
appVersion=3.1.0
businessName=KWO

[Header]
tokenHeader=token

[Program]
companion=
INI
# The classroom SDK beside the client asks the same server, under the
# client's private prefix.
(umask 077 && printf '[Profile]\nHost=%s/%s\n' "$base" "$(cat "$run/client.token")" > "$program/RyCommon.ini")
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

# The simulated room's control socket, served by the client (which hosts
# the simulated RTC world) in the run's own folder.
export RTCSIM_CONTROL="$run/rtcsim.sock"
if [ -n "${KWO_RUN_SCENARIO:-}" ]; then
  # Another script for the simulated classroom, read by the client at start.
  export RTCSIM_SCENARIO="$KWO_RUN_SCENARIO"
fi

# The demo teachers: each plays its lesson script on its room's topics once
# the student has entered that course's lesson, answers the chat and is the
# teacher on camera in the simulated room (through its control socket); the
# demo lesson's on the first course, the group lesson's on the second. The
# broker password reaches them as a file of the run folder.
teacher="$build/bin/demo-teacher"
lesson="${KWO_RUN_LESSON:-$root/tools/school-sim/data/lessons/demo-lesson.json}"
group_lesson="${KWO_RUN_GROUP_LESSON:-$root/tools/school-sim/data/lessons/group-lesson.json}"
# has_line FILE LINE: the file holds that line (read here, without a
# program for each look).
has_line() {
  local line
  [ -r "$1" ] || return 1
  while read -r line; do
    [ "$line" = "$2" ] && return 0
  done < "$1"
  return 1
}
# start_teacher NAME SCRIPT: starts a teacher with its files named NAME
# (NAME.log, NAME.err in the demo folder, NAME.out and NAME.pid in the run
# folder) and waits until it is ready; its pid lands in started_pid.
start_teacher() {
  local name="$1" script="$2"
  # Its log and its standard error (which repeats the log's lines) start
  # empty for every run and are this user's only.
  rm -f "$demo/$name.log" "$demo/$name.err"
  (umask 077 && : > "$demo/$name.log" && : > "$demo/$name.err")
  local pace=()
  if [ "${KWO_RUN_PACED:-0}" = "1" ]; then pace=(--pace-file "$run/$name.pace"); fi
  "${tied[@]}" env -u KWO_AUTOMATION -u RTCSIM_CONTROL -u RTCSIM_SCENARIO "$teacher" --script "$script" --sim "$base" \
    --broker "tcp://127.0.0.1:$broker_port" --broker-user "$broker_user" \
    --broker-password-file "$run/broker.password" --sim-token-file "$run/school-sim.token" --rtc-control "$RTCSIM_CONTROL" \
    --platform "$platform" --log "$demo/$name.log" "${pace[@]}" \
    > "$run/$name.out" 2> "$demo/$name.err" < /dev/null 9>&- {nap_fd}>&- &
  started_pid=$!
  echo "$started_pid" > "$run/$name.pid"
  local ready=""
  local step
  for ((step = 0; step < 150; step++)); do
    has_line "$run/$name.out" "demo-teacher ready" && { ready=1; break; }
    kill -0 "$started_pid" 2>/dev/null || break
    nap 0.1
  done
  if [ -z "$ready" ]; then
    echo "run.sh: the demo teacher ($name) did not start:" >&2
    cat "$demo/$name.err" >&2 2>/dev/null || true
    exit 1
  fi
}
if [ -x "$teacher" ] && [ -f "$lesson" ]; then
  start_teacher demo-teacher "$lesson"
  teacher_pid="$started_pid"
  if [ -f "$group_lesson" ]; then
    start_teacher group-teacher "$group_lesson"
    group_teacher_pid="$started_pid"
  fi
else
  # Without the demo teacher (an older build) the classroom still has a
  # teacher on camera, from the simulated room's scenario file.
  echo "run.sh: no demo teacher in $build/bin (or no lesson script); the lesson's messages will not come" >&2
  export RTCSIM_SCENARIO="${RTCSIM_SCENARIO:-$root/tools/school-sim/demo/teacher.rtcsim}"
fi

# The client's standard error carries the classroom SDK's log (every line,
# in colour): it goes to a file of the run, made anew for each run and
# readable by this user only; the terminal gets its end if the client fails.
client_err="$run/client-stderr.log"
(umask 077 && : > "$client_err")
echo "School server on $base (log: $demo/school-sim.log), signalling broker on 127.0.0.1:$broker_port"
echo "The client's standard error (the classroom SDK's log) goes to $client_err"
echo "Log in with phone 13800000000 and password Demo1234 (click \"密码登录\" in the login window first), then pick a student."
# The client runs in the background of this script so that a signal to the
# script (Ctrl+C, a test ending it) ends the client and everything else.
"${tied[@]}" "$program/${client##*/}" "$@" 2>> "$client_err" 9>&- {nap_fd}>&- &
client_pid=$!
echo "$client_pid" > "$run/client.pid"
status=0
wait "$client_pid" || status=$?
client_pid=""
stop_all
# One client runs per user session: a second one says so on its standard
# error and ends at once.
if grep -q " already running\.$" "$client_err" 2>/dev/null; then
  echo "run.sh: the client did not start: another client of this user runs in this session, and a second client cannot run in the same session; end the other one first" >&2
  exit 4
fi
if [ "$status" -ne 0 ]; then
  echo "run.sh: the client ended with status $status; the end of its standard error ($client_err):" >&2
  tail -n 20 "$client_err" >&2
fi
exit "$status"

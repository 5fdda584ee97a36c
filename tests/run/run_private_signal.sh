#!/usr/bin/env bash
# The demo room's signalling resources (the broker's password) are the
# client's alone: another local user who asks the school server for them
# gets no password, and cannot read the SDK's settings that name the
# client's private prefix; the client's SDK gets them under that prefix,
# which the server's log does not show.
source "$(dirname "$0")/run_support.sh"
start_run demo || exit 1
demo="$OUT/demo"
port="$(cat "$demo/run/school-sim.port")"
password="$(cat "$demo/run/broker.password")"
[ -n "$password" ] || fail "no broker password"
path="/channel/getSignalResources?appId=1&requestId=1&roomId=880001&token=t"

# Another user (nobody) when this test runs as root; the server cannot tell
# users apart, so the same request of this user stands for it otherwise.
as_other() { if [ "$(id -u)" = 0 ]; then setpriv --reuid=65534 --regid=65534 --clear-groups "$@"; else "$@"; fi; }
answer="$(as_other curl -s "http://127.0.0.1:$port$path")"
echo "without the prefix: ${answer:0:120}"
! grep -qF "$password" <<< "$answer" || fail "the broker password was served without the client's prefix"
if [ "$(id -u)" = 0 ]; then
  ! as_other cat "$demo/program/RyCommon.ini" > /dev/null 2>&1 || fail "another user read the SDK's settings"
fi
[ "$(stat -c %a "$demo/program")" = 700 ] || fail "the program folder has mode $(stat -c %a "$demo/program")"

host="$(sed -n 's/^Host=//p' "$demo/program/RyCommon.ini")"
[ "$host" != "http://127.0.0.1:$port" ] || fail "the SDK's host has no private prefix"
curl -s "$host$path" | grep -qF "$password" || fail "the SDK's host does not get the signalling resources"
prefix="${host#http://127.0.0.1:$port/}"
! grep -qF "$prefix" "$demo/school-sim.log" || fail "the server's log shows the client's prefix"
grep -q "GET /channel/getSignalResources" "$demo/school-sim.log" || fail "the server's log lacks the request"
echo "the signalling resources went only to the client's prefix"

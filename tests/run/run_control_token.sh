#!/usr/bin/env bash
# The school server of a run answers its control paths (recorded requests,
# routes, the notification socket's record) only with the run's token,
# which only the run's user can read; the school's own paths stay open. As
# root, the other user is "nobody"; as another user, the check without the
# token runs as that user.
source "$(dirname "$0")/run_support.sh"
start_run demo || exit 1
run="$OUT/demo/run"
base="http://127.0.0.1:$(cat "$run/school-sim.port")"
other=()
if [ "$(id -u)" = 0 ]; then
  other=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
# status [CURL ARGS]: the HTTP status of the request, as the other user.
status() { "${other[@]}" curl -s -o /dev/null -w '%{http_code}' --max-time 20 "$@"; }

# A login as the client would send it, so that there is something to read.
curl -s -o /dev/null --max-time 20 -X POST -d '{"phone":"13800000000","password":"secret-hash"}' \
  -H 'Content-Type: application/json' "$base/passport/login" || true

for request in "GET /__sim/requests" "DELETE /__sim/requests" "POST /__sim/routes" "GET /__sim/ws" \
               "GET /__sim/ws/messages" "POST /__sim/httpdns" "GET /__sim/storage/uploads" "GET /__sim/probe"; do
  set -- $request
  code="$(status -X "$1" -d '{}' "$base$2")"
  [ "$code" = 403 ] || fail "$request without the token answered $code"
  code="$(status -X "$1" -d '{}' -H "X-Sim-Token: wrong" "$base$2")"
  [ "$code" = 403 ] || fail "$request with a wrong token answered $code"
done
echo "the control paths refuse a request without the run's token"
[ "$(stat -c %a "$run")" = 700 ] || fail "the run folder is open to others"
[ "$(stat -c %a "$run/school-sim.token")" = 600 ] || fail "the token file is open to others"
if [ "${#other[@]}" -gt 0 ]; then
  "${other[@]}" cat "$run/school-sim.token" > /dev/null 2>&1 && fail "nobody read the run's token"
fi
# The school's own paths stay open.
code="$(status "$base/api/no-such-school-path")"
[ "$code" = 404 ] || fail "a school path answered $code"
# With the token (read by the run's user) the record is there.
token="$(cat "$run/school-sim.token")"
body="$(curl -s --max-time 20 -H "X-Sim-Token: $token" "$base/__sim/requests")"
echo "$body" | grep -q 'passport/login' || fail "the record with the token lacks the login: $body"
echo "with the run's token the record is read"

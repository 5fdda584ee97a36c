#!/usr/bin/env bash
# with_xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]: runs COMMAND
# on an X server of its own and ends the server after it. The server picks a
# free display itself (-displayfd) and names it once it takes connections,
# so that servers started side by side never share a display: xvfb-run -a
# guesses a free one from the lock files, and two runs started at once can
# land on the same display, where one of them is refused.
#
# SIGTERM, SIGINT and SIGHUP are passed on to COMMAND's process group (it
# leads one of its own), and the script ends once COMMAND has (killed after
# a bounded wait). Killed outright, the script leaves nothing running
# either: the kernel sends COMMAND and the server SIGTERM when the script
# ends, however it ends.
set -euo pipefail
server_args=()
if [ "${1:-}" = "-s" ]; then
  read -r -a server_args <<< "$2"
  shift 2
fi
# Seconds COMMAND has to end after a passed-on signal before it is killed.
grace="${KWO_XVFB_GRACE:-30}"
dir="$(mktemp -d)"
xvfb_pid=""
child=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
# forward SIGNAL STATUS: passes the signal on to COMMAND's process group,
# waits until COMMAND has ended and ends with its status (STATUS when it
# has not started yet).
forward() {
  trap '' INT TERM HUP
  if [ -z "$child" ]; then
    exit "$2"
  fi
  kill -"$1" -- "-$child" 2>/dev/null || kill -"$1" "$child" 2>/dev/null || true
  local steps=$((grace * 20))
  for _ in $(seq 1 "$steps"); do
    kill -0 "$child" 2>/dev/null || break
    sleep 0.05
  done
  if kill -0 "$child" 2>/dev/null; then
    echo "with_xvfb.sh: the command did not end within $grace s of SIG$1; killing it" >&2
    kill -KILL -- "-$child" 2>/dev/null || kill -KILL "$child" 2>/dev/null || true
  fi
  local status=0
  wait "$child" 2>/dev/null || status=$?
  exit "$status"
}
trap cleanup EXIT
trap 'forward INT 130' INT
trap 'forward TERM 143' TERM
trap 'forward HUP 129' HUP
# Each program started below gets SIGTERM from the kernel when this script
# ends, asked for by setpriv before the program starts; the shell in between
# starts it only while this script is still its parent (one that ended before
# the signal was asked for would never send it).
tied=(setpriv --pdeathsig TERM -- /bin/sh -c '[ "$PPID" = "$0" ] && exec "$@"' "$$")
mkfifo "$dir/display"
"${tied[@]}" Xvfb -displayfd 3 -nolisten tcp -noreset "${server_args[@]}" 3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
read -r number < "$dir/display" || true
case "$number" in
  ''|*[!0-9]*)
    echo "with_xvfb.sh: the X server did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1 ;;
esac
# Nothing is left in the temporary folder should this script be killed.
rm -rf "$dir"
# COMMAND leads a session and process group of its own (setsid), so that a
# signal reaches all of it at once. A command started in the background of
# a script has SIGINT and SIGQUIT ignored, which it could not undo: they are
# set back to their defaults. The terminal's input stays COMMAND's.
setsid env --default-signal=INT,QUIT -u XAUTHORITY DISPLAY=":$number" "${tied[@]}" "$@" <&0 &
child=$!
status=0
wait "$child" || status=$?
exit "$status"

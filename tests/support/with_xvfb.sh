#!/usr/bin/env bash
# with_xvfb.sh [-s "SERVER ARGUMENTS"] COMMAND [ARGUMENT...]: runs COMMAND
# on an X server of its own and ends the server after it. The server picks a
# free display itself (-displayfd) and names it once it takes connections,
# so that servers started side by side never share a display: xvfb-run -a
# guesses a free one from the lock files, and two runs started at once can
# land on the same display, where one of them is refused.
set -euo pipefail
server_args=()
if [ "${1:-}" = "-s" ]; then
  read -r -a server_args <<< "$2"
  shift 2
fi
dir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
mkfifo "$dir/display"
Xvfb -displayfd 3 -nolisten tcp -noreset "${server_args[@]}" 3> "$dir/display" > "$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
number=""
read -r number < "$dir/display" || true
case "$number" in
  ''|*[!0-9]*)
    echo "with_xvfb.sh: the X server did not start:" >&2
    cat "$dir/xvfb.log" >&2
    exit 1 ;;
esac
status=0
env -u XAUTHORITY DISPLAY=":$number" "$@" || status=$?
exit "$status"

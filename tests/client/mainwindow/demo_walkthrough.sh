#!/usr/bin/env bash
# Runs ./run.sh (without building again) on the X server that with_xvfb.sh
# started, with the walk-through program in place of the client; checks
# that the course list and the classroom with its teacher were pictured (or,
# with "replay" as fifth argument, the course list and a past lesson's
# replay) and that the school server's and the broker's ports are free once
# the client has ended.
set -eu
root="$1"
build="$2"
program="$3"
out="$4"
pictures=("$out/course-list.png" "$out/classroom.png")
if [ "${5:-}" = "replay" ]; then
  pictures=("$out/course-list.png" "-" "$out/replay.png")
fi
rm -rf "$out"
mkdir -p "$out/tmp" "$out/home"
export TMPDIR="$out/tmp" HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache"
unset QT_QPA_PLATFORM XDG_RUNTIME_DIR
KWO_BUILD_DIR="$build" KWO_DEMO_DIR="$out/demo" KWO_RUN_SKIP_BUILD=1 KWO_RUN_CLIENT="$program" \
  "$root/run.sh" "${pictures[@]}"
for picture in "${pictures[@]}"; do
  [ "$picture" = "-" ] && continue
  test -s "$picture"
  echo "screenshot: $picture"
done
# The demo names no companion program: the client starts and watches none,
# so its log holds no failed start of one every 20 s.
log_dir="$out/demo/program/log/appLog"
if ! grep -rqF "no companion program is set" "$log_dir"; then
  echo "the client's log in $log_dir does not say that no companion program is set" >&2
  exit 1
fi
if grep -rqF "timeout to run Harlow" "$log_dir"; then
  echo "the client tried to start a companion program:" >&2
  grep -rF "timeout to run Harlow" "$log_dir" | head -3 >&2
  exit 1
fi
# ended WHAT PORT: nothing listens on the port any more.
ended() {
  test -n "$2"
  if (exec 3<>"/dev/tcp/127.0.0.1/$2") 2>/dev/null; then
    echo "the $1 still listens on $2" >&2
    exit 1
  fi
  echo "$1 on $2 ended with the client"
}
ended "school server" "$(sed -n 's/^school-sim listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$out/demo/school-sim.out")"
ended "broker" "$(sed -n 's/^listener \([0-9]*\) .*$/\1/p' "$out/demo/broker/mosquitto.conf")"
# The run's broker password stays in the run's folder, readable by its user only.
test "$(stat -c %a "$out/demo/broker/passwd")" = 600

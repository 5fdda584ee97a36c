#!/bin/sh
# run.sh without any display: it must say so and end with a non-zero code
# before it builds or starts anything.
run="$1"
out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$run" 2>&1)
rc=$?
echo "$out"
[ "$rc" -ne 0 ] && echo "$out" | grep -q "no display"

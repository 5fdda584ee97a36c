#!/bin/sh
# Runs the login-window screenshot program on the X server that with_xvfb.sh
# started, with its own temporary, home and program folders below the
# output folder, and checks that the picture is there and not empty.
set -eu
program="$1"
out="$2"
rm -rf "$out"
mkdir -p "$out/tmp" "$out/home" "$out/install/program"
export TMPDIR="$out/tmp" HOME="$out/home" XDG_CONFIG_HOME="$out/home/.config" XDG_CACHE_HOME="$out/home/.cache"
unset QT_QPA_PLATFORM XDG_RUNTIME_DIR
"$program" "$out"
test -s "$out/login-window.png"
echo "screenshot: $out/login-window.png"

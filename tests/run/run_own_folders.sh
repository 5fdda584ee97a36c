#!/usr/bin/env bash
# The demo's program folder links no folder of the build: what the client
# writes beside itself (the login pictures under Environment) lands in the
# demo's own copy, never in the build.
source "$(dirname "$0")/run_support.sh"
mkdir -p "$OUT/build/bin/Environment/images/login"
# A build of the test's own: the real build's programs, and an Environment
# folder the test can watch.
for entry in "$BUILD/bin"/*; do
  [ "$(basename "$entry")" = Environment ] || ln -s "$entry" "$OUT/build/bin/"
done
echo picture > "$OUT/build/bin/Environment/images/login/0.png"
BUILD="$OUT/build"
start_run demo || exit 1
program="$OUT/demo/program"
for entry in "$program"/*; do
  if [ -L "$entry" ] && [ -d "$entry" ]; then
    fail "$entry links the build's folder $(readlink -f "$entry")"
  fi
done
# What the client does on picking a student: empties the folder, writes anew.
rm -f "$program/Environment/images/login/"*
echo student > "$program/Environment/images/login/1.png"
[ -f "$BUILD/bin/Environment/images/login/0.png" ] || fail "the build's picture was removed"
[ ! -e "$BUILD/bin/Environment/images/login/1.png" ] || fail "the run wrote into the build"
echo "the program folder has its own folders"

#!/usr/bin/env bash
# The demo's program folder holds the client as a hard link of the build's
# (on the same file system), not as a copy of a hundred megabytes.
source "$(dirname "$0")/run_support.sh"
# A client of the test's own, so that its link count is the test's alone.
cp "$STANDIN" "$OUT/client.sh"
STANDIN="$OUT/client.sh"
start_run demo || exit 1
[ "$(stat -c %i "$OUT/demo/program/client.sh")" = "$(stat -c %i "$OUT/client.sh")" ] ||
  fail "the client in the program folder is a copy"
echo "the client is linked, not copied"

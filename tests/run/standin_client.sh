#!/usr/bin/env bash
# Stands in for the client in the tests of run.sh: stays until it is ended
# or run.sh is gone, and prints what it was started with.
echo "stand-in client $$ started"
while kill -0 "$PPID" 2>/dev/null; do
  sleep 0.2
done

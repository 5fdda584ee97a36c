#!/usr/bin/env bash
# Stands in for the client in the tests of run.sh: stays until it is ended
# or run.sh is gone, and prints what it was started with; a line on its
# standard error stands for the classroom SDK's log.
echo "stand-in client $$ started"
echo "stand-in client $$ standard error" >&2
while kill -0 "$PPID" 2>/dev/null; do
  sleep 0.2
done

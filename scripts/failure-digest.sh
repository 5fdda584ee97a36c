#!/usr/bin/env bash
# Runs ctest with the given arguments in the current build folder; when tests
# fail, prints at the end what each failure said (test failures and sanitizer
# reports with a few lines after them), since a long run's own output puts
# them far from its end. Exits with ctest's status.
set -uo pipefail
ctest "$@"
status=$?
if [[ $status -ne 0 && -f Testing/Temporary/LastTest.log ]]; then
  echo "==== what the failing tests reported ===="
  grep -a -n -E -A8 \
    ': Failure$|^\[  FAILED  \]|WARNING: ThreadSanitizer|ERROR: (Address|Leak)Sanitizer|runtime error:|Test timeout' \
    Testing/Temporary/LastTest.log | head -400
fi
exit $status

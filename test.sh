#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
stage="$root/scripts/stage.sh"
bash "$stage" packages bash "$root/scripts/deps.sh"
bash "$stage" build bash "$root/scripts/build.sh"
cd "${KWO_BUILD_DIR:-$root/build}"
# Most tests spend their time waiting (on servers, timers, X servers): twice
# as many as there are processors run side by side, and at least eight (on
# two processors, four at a time left them idle half of the time).
jobs=$(($(nproc) * 2))
[ "$jobs" -ge 8 ] || jobs=8
# On a machine that busy, a bounded wait of a test may take twice as long
# (tests/support/WaitScale.h); one that is met still ends at once.
export KWO_TEST_LOAD="${KWO_TEST_LOAD:-2}"
bash "$stage" tests bash "$root/scripts/failure-digest.sh" --output-on-failure --parallel "$jobs" --timeout 600

#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")" && pwd)"
stage="$root/scripts/stage.sh"
bash "$stage" packages bash "$root/scripts/deps.sh"
bash "$stage" build bash "$root/scripts/build.sh"
cd "${KWO_BUILD_DIR:-$root/build}"
# Most tests spend their time waiting (on servers, timers, X servers): more
# of them than there are processors run side by side (on two processors,
# four at a time left them idle half of the time). The tests that keep a
# processor busy while they run (whole lessons of the real client, the
# browser engine) ask for one of the resource "processor"
# (RESOURCE_GROUPS), of which there are as many as processors: on two
# processors two of them run at once beside the waiting tests, not four
# beside each other, whose waits then ran past their bounds.
# On two processors six at a time kept 1.4 of them busy (the join sweep's
# cases alone are a quarter of the run's waiting): at least eight run there.
processors=$(nproc)
jobs=$((processors * 2 + 2))
[[ "$jobs" -ge 8 ]] || jobs=8
spec="$PWD/Testing/processors.json"
mkdir -p Testing
printf '{"version":{"major":1,"minor":0},"local":[{"processor":[{"id":"0","slots":%d}]}]}\n' \
  "$processors" > "$spec"
# The join sweep (tests/external/calyx) runs its share of its orders: on
# fewer than six processors a third a run, in turn by the day
# (scripts/share.sh), as the checking stages of .ci/run take their programs.
source "$root/scripts/share.sh"
export KWO_JOIN_SWEEP_PARTS="${KWO_JOIN_SWEEP_PARTS:-$(share_parts)}"
export KWO_JOIN_SWEEP_PART="${KWO_JOIN_SWEEP_PART:-$(share_day)}"
# On a machine that busy, a bounded wait of a test may take twice as long
# (tests/support/WaitScale.h); one that is met still ends at once.
export KWO_TEST_LOAD="${KWO_TEST_LOAD:-2}"
bash "$stage" tests bash "$root/scripts/failure-digest.sh" --output-on-failure --parallel "$jobs" --resource-spec-file "$spec" --timeout 600

#!/usr/bin/env bash
# Builds a selection of test programs with a sanitizer in a folder of its own
# and runs their tests there.
#   scripts/sanitize.sh <address|thread> <selection>
# A selection is a file scripts/sanitize/<selection>.targets that lists test
# targets, one a line; the build folder is build-asan or build-tsan (or
# $KWO_SANITIZE_BUILD_DIR). Suppressions for libraries that are not built
# with the sanitizer are in scripts/sanitize/*.supp.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
here="$root/scripts/sanitize"

usage() { echo "usage: $0 <address|thread> <selection>" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
kind="$1"
selection="$2"
case "$kind" in
  address) short=asan ;;
  thread) short=tsan ;;
  *) usage ;;
esac
list="$here/$selection.targets"
if [[ ! -f "$list" ]]; then
  echo "$0: no selection '$selection' (expected $list)" >&2
  exit 2
fi
mapfile -t targets < <(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$')
[[ ${#targets[@]} -gt 0 ]] || { echo "$0: selection '$selection' is empty" >&2; exit 2; }

build="${KWO_SANITIZE_BUILD_DIR:-$root/build-$short}"
jobs="$(nproc)"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWO_SANITIZE="$kind" >/dev/null
# The options hold for the build too: it runs the test programs to list their
# tests.
# A failure stops the test at once with its stack; leaks are faults too.
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=0:strict_string_checks=1:check_initialization_order=1:suppressions=$here/asan.supp"
export LSAN_OPTIONS="suppressions=$here/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$here/tsan.supp"

cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

regex="^($(IFS='|'; echo "${targets[*]}"))\\."
cd "$build"
bash "$root/scripts/failure-digest.sh" --output-on-failure --parallel "$jobs" --timeout 900 -R "$regex"

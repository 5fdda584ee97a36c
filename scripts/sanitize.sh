#!/usr/bin/env bash
# Builds a selection of programs with a sanitizer in a folder of its own and
# runs their tests there.
#   scripts/sanitize.sh <address|thread> <selection>
# A selection is a file scripts/sanitize/<selection>.targets that lists the
# targets to build, one a line; the tests run are those of the listed
# targets ("<target>.<test>"). Settings lines may follow the targets:
#   target-address: <target> (or target-thread:) a target of the selection
#                     under that sanitizer only
#   tests: <regex>    the ctest tests to run instead (a ctest -R regex)
#   env: NAME=VALUE   set for the test run (env-address: / env-thread: for
#                     one sanitizer only)
#   lesson-slowdown: N  (or lesson-slowdown-address: / -thread:) the demo
#                     teacher plays the demo lesson's steps N times later: a
#                     copy of the lesson script in the build folder, handed
#                     to run.sh as KWO_RUN_LESSON (the teacher keeps real
#                     time, the checked client runs several times slower)
#   lesson-video: WxH (or lesson-video-address: / -thread:) the teacher's
#                     camera in that copy of the script sends pictures of
#                     that size (the simulated classroom draws every frame in
#                     the checked client)
#   rotate: <target>... one of these targets joins the selection on each
#                     run, in turn by the day of the year (UTC), for programs
#                     too long to check on every run but worth checking now
#                     and then; KWO_SANITIZE_ROTATE=<n> takes the n-th
#                     (counting from 0) instead, e.g. to run a failed day's
#                     again; the run names the one it took
#   reports: files    every process writes its sanitizer reports to a file of
#                     its own in <build>/sanitizer-reports/<selection>/, and
#                     the run fails when one is there: for tests whose
#                     programs start others (the whole lesson: the client,
#                     the school server and the demo teacher are started by
#                     ./run.sh and their own output is not the test's)
# Selections: sdk, client, voice (the libraries' test programs) and e2e (the
# whole lesson: KWOStudent, its libraries and plug-ins, the SDK, the school
# server, the demo teacher and the end-to-end test, driven through the
# automation hook under Xvfb).
#
# The build folder is build-asan or build-tsan (or $KWO_SANITIZE_BUILD_DIR);
# the selections share it, so that the libraries are built once. In both
# one ctest test runs up to 16 cases of a program, across its suites
# (KWO_SANITIZE_TEST_GROUP_SIZE, cmake/KWOTesting.cmake). The address build made with clang serves the fuzzing too (scripts/fuzz.sh): its
# code carries the fuzzer's coverage instrumentation, and its fuzz targets
# are libFuzzer programs.
# KWO_SANITIZE_TESTS (a ctest -R regex) runs only those tests of the
# selection, e.g. KWO_SANITIZE_TESTS='^e2e\.rtc_huawei$'.
# KWO_TEST_SCHOOL_SIM names the school server program that the tests start
# (default: the plain build's, below).
# KWO_SANITIZE_JOBS sets the build's and the test run's parallel jobs
# (default: the number of processors for the build, twice that for the tests,
# at least eight, as they mostly wait on servers, timers and X servers).
# Suppressions for libraries that are not built with the sanitizer are in
# scripts/sanitize/*.supp.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
here="$root/scripts/sanitize"
# The share a small machine takes (share_parts, share_day).
source "$root/scripts/share.sh"

usage() { echo "usage: $0 <address|thread> <selection>" >&2; exit 2; }
[[ $# -eq 2 ]] || usage
kind="$1"
selection="$2"
case "$kind" in
  address) short=asan ;;
  thread) short=tsan ;;
  *) usage ;;
esac
case "$selection" in
  *[!A-Za-z0-9_-]*|"") usage ;;
esac
list="$here/$selection.targets"
if [[ ! -f "$list" ]]; then
  echo "$0: no selection '$selection' (expected $list)" >&2
  exit 2
fi
# The list without comments; settings lines ("name: value") apart.
mapfile -t lines < <(sed -e 's/#.*//' -e 's/^[[:space:]]*//' -e 's/[[:space:]]*$//' "$list" | grep -v '^$' || true)
targets=()
rotation=()
tests_regex=""
reports=""
run_env=()
lesson_slowdown=1
lesson_video=""
for line in "${lines[@]}"; do
  case "$line" in
    tests:*) tests_regex="$(echo "${line#tests:}" | sed 's/^[[:space:]]*//')" ;;
    target-"$kind":*)
      target="$(echo "${line#*:}" | tr -d '[:space:]')"
      [[ "$target" =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "$0: one target a line in $list: $line" >&2; exit 2; }
      targets+=("$target") ;;
    target-address:*|target-thread:*) ;;
    reports:*) reports="$(echo "${line#reports:}" | tr -d '[:space:]')" ;;
    rotate:*)
      read -r -a turn <<< "${line#rotate:}"
      for target in "${turn[@]}"; do
        [[ "$target" =~ ^[A-Za-z0-9_.-]+$ ]] || { echo "$0: rotate wants target names in $list: $line" >&2; exit 2; }
      done
      rotation+=("${turn[@]}") ;;
    env:*|env-"$kind":*)
      setting="$(echo "${line#*:}" | sed 's/^[[:space:]]*//')"
      [[ "$setting" =~ ^[A-Za-z_][A-Za-z0-9_]*=[^[:space:]]*$ ]] || { echo "$0: env wants NAME=VALUE in $list: $line" >&2; exit 2; }
      run_env+=("$setting") ;;
    env-*:*) ;;
    lesson-slowdown:*|lesson-slowdown-"$kind":*)
      lesson_slowdown="$(echo "${line#*:}" | tr -d '[:space:]')"
      [[ "$lesson_slowdown" =~ ^[1-9]$ ]] || { echo "$0: lesson-slowdown wants 1 to 9 in $list" >&2; exit 2; } ;;
    lesson-slowdown-*:*) ;;
    lesson-video:*|lesson-video-"$kind":*)
      lesson_video="$(echo "${line#*:}" | tr -d '[:space:]')"
      [[ "$lesson_video" =~ ^[1-9][0-9]{1,3}x[1-9][0-9]{1,3}$ ]] || { echo "$0: lesson-video wants WxH in $list" >&2; exit 2; } ;;
    lesson-video-*:*) ;;
    *:*) echo "$0: unknown setting in $list: $line" >&2; exit 2 ;;
    *[[:space:]]*) echo "$0: one target a line in $list: $line" >&2; exit 2 ;;
    *) targets+=("$line") ;;
  esac
done
[[ ${#targets[@]} -gt 0 ]] || { echo "$0: selection '$selection' is empty" >&2; exit 2; }
# The programs listed, before the rotation's turn joins them.
listed=${#targets[@]}
if [[ ${#rotation[@]} -gt 0 ]]; then
  turn_index="${KWO_SANITIZE_ROTATE:-$(share_day)}"
  [[ "$turn_index" =~ ^[0-9]+$ ]] || { echo "$0: KWO_SANITIZE_ROTATE must be a number" >&2; exit 2; }
  turn_index=$((turn_index % ${#rotation[@]}))
  targets+=("${rotation[$turn_index]}")
  echo "sanitize.sh $kind $selection: this run's turn of the rotation is ${rotation[$turn_index]} (KWO_SANITIZE_ROTATE=$turn_index)"
fi
# On a machine with few processors the run takes a share of the selection's
# programs, so that the whole CI run keeps within its time there: the
# programs are dealt into parts in the order listed, and each run takes one
# part, in turn by the day of the year (UTC), so that every program is
# checked within that many days. KWO_SANITIZE_PARTS sets the parts (1: the
# whole selection; by default scripts/share.sh's, one for every three
# processors short of six, so two processors take a third a run) and
# KWO_SANITIZE_PART the part
# (counting from 0) instead of the day's. The rotation's turn above is a
# program of every part. A selection with a tests: line runs whole; one of
# fewer programs than parts has a part a program.
processors="$(nproc)"
parts="${KWO_SANITIZE_PARTS:-$(share_parts)}"
[[ "$parts" =~ ^[1-9][0-9]*$ ]] || { echo "$0: KWO_SANITIZE_PARTS must be a positive number" >&2; exit 2; }
# No part goes empty: a selection of fewer programs has fewer parts.
[[ "$parts" -le "$listed" ]] || parts=$listed
if [[ "$parts" -gt 1 && -z "$tests_regex" ]]; then
  part="${KWO_SANITIZE_PART:-$(share_day)}"
  [[ "$part" =~ ^[0-9]+$ ]] || { echo "$0: KWO_SANITIZE_PART must be a number" >&2; exit 2; }
  part=$((part % parts))
  share=()
  left_out=()
  for ((i = 0; i < ${#targets[@]}; ++i)); do
    if [[ $i -ge $listed || $((i % parts)) -eq $part ]]; then
      share+=("${targets[$i]}")
    else
      left_out+=("${targets[$i]}")
    fi
  done
  targets=("${share[@]}")
  echo "sanitize.sh $kind $selection: $processors processors, part $part of $parts (KWO_SANITIZE_PART=$part):" \
    "${targets[*]}; other days: ${left_out[*]}"
fi
case "$reports" in
  ""|files) ;;
  *) echo "$0: reports must be 'files' in $list" >&2; exit 2 ;;
esac
if [[ -z "$tests_regex" ]]; then
  tests_regex="^($(IFS='|'; echo "${targets[*]}"))\\."
fi

tests_regex="${KWO_SANITIZE_TESTS:-$tests_regex}"

build="${KWO_SANITIZE_BUILD_DIR:-$root/build-$short}"
jobs="${KWO_SANITIZE_JOBS:-$(nproc)}"
[[ "$jobs" =~ ^[1-9][0-9]*$ ]] || { echo "$0: KWO_SANITIZE_JOBS must be a positive number" >&2; exit 2; }
# The tests: twice the processors, and at least eight (on two processors the
# SDK selection kept 1.1 of them busy four at a time, and took 97 s instead
# of 135 s eight at a time; the other selections took as long either way).
test_jobs=$((jobs * 2))
[[ "$test_jobs" -ge 8 ]] || test_jobs=8
test_jobs="${KWO_SANITIZE_JOBS:-$test_jobs}"

# The options hold for the build too: it runs the test programs to list their
# tests.
# A failure stops the test at once with its stack; leaks are faults too.
# The address sanitizer does not follow the threads' blocks of dynamic
# thread-local storage (a loaded module's) through __tls_get_addr: with
# clang 14's run time and glibc 2.36 its records of them hold addresses that
# were never blocks, and the leak check ends reading them ("Tracer caught
# signal 11"). The check still reads those blocks, as allocations the
# thread's own storage points at (test_kwoplatform_threads).
# A local's address used after its function returned is caught too
# (detect_stack_use_after_return: frames move to a heap of their own; the
# SDK's lower test programs took up to a tenth more processor time, the
# pop-up sweeps no more than the run's own spread).
asan_options="intercept_tls_get_addr=0:detect_leaks=1:abort_on_error=0:halt_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1:check_initialization_order=1:suppressions=$here/asan.supp"
lsan_options="suppressions=$here/lsan.supp:print_suppressions=0"
ubsan_options="halt_on_error=1:print_stacktrace=1:suppressions=$here/ubsan.supp"
tsan_options="halt_on_error=1:second_deadlock_stack=1:report_signal_unsafe=0:suppressions=$here/tsan.supp"
export ASAN_OPTIONS="$asan_options" LSAN_OPTIONS="$lsan_options" UBSAN_OPTIONS="$ubsan_options" TSAN_OPTIONS="$tsan_options"

# A new folder's compiler: the AddressSanitizer build with clang when it is
# installed (against precompiled headers, it compiles in about two fifths
# less processor time than GCC), the ThreadSanitizer build with GCC, so that
# both compilers build the SDK on every CI run. CC and CXX, when set, choose
# instead; a folder keeps the compiler it was first configured with.
if [[ -z "${CC:-}${CXX:-}" ]]; then
  if [[ "$kind" == address ]] && command -v clang >/dev/null && command -v clang++ >/dev/null; then
    export CC=clang CXX=clang++
  elif [[ "$kind" == thread ]] && command -v gcc >/dev/null && command -v g++ >/dev/null; then
    export CC=gcc CXX=g++
  fi
fi
build_started=$SECONDS
# A folder made for this sanitizer is configured again by the build itself
# when a CMakeLists.txt changed; only a new one is configured here.
if ! grep -qx "KWO_SANITIZE:STRING=$kind" "$build/CMakeCache.txt" 2>/dev/null; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWO_SANITIZE="$kind" >/dev/null
fi
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"
build_seconds=$((SECONDS - build_started))

reports_dir=""
if [[ "$reports" == files ]]; then
  # Each process of the run writes its reports to <dir>/<program>.<pid>.
  # ThreadSanitizer goes on after a report, so that one run lists all it
  # finds; the run still fails on any of them.
  reports_dir="$build/sanitizer-reports/$selection"
  rm -rf "$reports_dir"
  mkdir -p "$reports_dir"
  export ASAN_OPTIONS="$asan_options:log_path=$reports_dir/asan:log_exe_name=1"
  export UBSAN_OPTIONS="$ubsan_options:log_path=$reports_dir/ubsan:log_exe_name=1"
  export TSAN_OPTIONS="${tsan_options/halt_on_error=1/halt_on_error=0}:log_path=$reports_dir/tsan:log_exe_name=1"
fi

# The tests' school server (tools/school-sim, started by
# tests/support/SchoolSim) is a test tool, not the code these runs check:
# they start the plain build's program when it is there and newer than the
# server's sources (.ci/run builds the plain build first), else this
# folder's own. Built with a sanitizer, it cost those stages more processor
# time than any test program. The server's own tests (test_school_sim)
# still start this folder's, which they check.
plain_school_sim="${KWO_BUILD_DIR:-$root/build}/bin/school-sim"
if [[ -z "${KWO_TEST_SCHOOL_SIM:-}" && -x "$plain_school_sim" ]] \
  && [[ -z "$(find "$root/tools/school-sim" -newer "$plain_school_sim" \( -name '*.cpp' -o -name '*.h' -o -name CMakeLists.txt \) -print -quit)" ]]; then
  export KWO_TEST_SCHOOL_SIM="$plain_school_sim"
  echo "sanitize.sh $kind $selection: the tests' school server is the plain build's ($plain_school_sim)"
fi

for setting in "${run_env[@]}"; do
  export "${setting?}"
done
if [[ "$lesson_slowdown" -gt 1 || -n "$lesson_video" ]]; then
  # Every step's "at" (milliseconds after the student's entry) times N; the
  # camera's "width" and "height" as given.
  slow_lesson="$build/sanitizer-demo-lesson.json"
  width="${lesson_video%x*}"
  height="${lesson_video#*x}"
  perl -0pe 's/("at"\s*:\s*)(\d+)/$1.($2*'"$lesson_slowdown"')/ge;
    if ("'"$lesson_video"'" ne "") { s/("video"\s*:\s*\{\s*"width"\s*:\s*)\d+(\s*,\s*"height"\s*:\s*)\d+/${1}'"$width"'${2}'"$height"'/ }' \
    "$root/tools/school-sim/data/lessons/demo-lesson.json" > "$slow_lesson"
  export KWO_RUN_LESSON="$slow_lesson"
fi

run_started=$SECONDS
status=0
(cd "$build" && bash "$root/scripts/failure-digest.sh" --output-on-failure --parallel "$test_jobs" --timeout 900 \
  -R "$tests_regex") || status=$?
run_seconds=$((SECONDS - run_started))

if [[ -n "$reports_dir" ]]; then
  # A forked child that ends without exec repeats its parent's closing
  # count ("reported N warnings") in a file of its own: only files that hold
  # a report count. A leak check that could not run counts as a report.
  mapfile -t found < <(find "$reports_dir" -type f -size +0 -print0 | xargs -0 -r grep -l -E \
    'WARNING: ThreadSanitizer|ERROR: (Address|Leak|Thread)Sanitizer|LeakSanitizer has encountered a fatal error|runtime error:' | sort)
  if [[ ${#found[@]} -gt 0 ]]; then
    echo "==== sanitizer reports of the run's programs (${#found[@]} files in $reports_dir) ===="
    for file in "${found[@]}"; do
      echo "---- $(basename "$file")"
      head -c 200000 "$file"
    done
    [[ $status -ne 0 ]] || status=1
  else
    echo "No sanitizer report from any program of the run."
  fi
fi
echo "sanitize.sh $kind $selection: build ${build_seconds} s, run ${run_seconds} s (${test_jobs} at a time), exit $status"
exit $status

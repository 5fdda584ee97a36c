#!/usr/bin/env bash
# Runs the fuzz targets: scripts/fuzz.sh SECONDS [TARGET...]
#
# The fuzz targets are libFuzzer programs of the AddressSanitizer build made
# with clang (./build-asan, or $KWO_FUZZ_BUILD_DIR), the folder that
# scripts/sanitize.sh address makes: its code carries the fuzzer's coverage
# instrumentation as well, so the libraries its tests built serve the fuzz
# targets too. This script configures that folder when it is missing (or
# was made without the fuzz targets), builds the named targets (all of them
# without names) and runs them side by side, one per core, each for SECONDS.
# The committed corpus (tests/fuzz/corpus/<target>/) is only read; new inputs
# go to <build>/fuzz-corpus/<target>/, crashes to <build>/crashes/<target>/,
# each target's output to <build>/fuzz-logs/<target>.log. At the end it
# prints, per target, the runs made and the crashes found, and exits non-zero
# when any target crashed or did not run.
set -euo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
build="${KWO_FUZZ_BUILD_DIR:-$root/build-asan}"

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]] || [ "$1" -lt 1 ]; then
  echo "usage: $0 SECONDS [TARGET...]" >&2
  exit 2
fi
seconds="$1"
shift

# Every target added with kwo_add_fuzz_target under tests/fuzz.
all_targets() {
  grep -rhoE --include=CMakeLists.txt 'kwo_add_fuzz_target\(fuzz_[A-Za-z0-9_]+' "$root/tests/fuzz" \
    | sed 's/.*(//' | sort -u
}
if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(all_targets)
fi
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no fuzz targets" >&2
  exit 2
fi
known="$(all_targets)"
for t in "${targets[@]}"; do
  if ! grep -qx "$t" <<<"$known"; then
    echo "fuzz: unknown target $t (known: $(echo $known))" >&2
    exit 2
  fi
done

if ! grep -qx 'KWO_FUZZ:BOOL=ON' "$build/CMakeCache.txt" 2>/dev/null; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKWO_SANITIZE=address -DKWO_FUZZ=ON >/dev/null
fi
cmake --build "$build" --parallel "${KWO_BUILD_JOBS:-3}" --target "${targets[@]}"

logs="$build/fuzz-logs"
mkdir -p "$logs"
stamp="$logs/.started"
touch "$stamp"

run_target() {
  local t="$1"
  local scratch="$build/fuzz-corpus/$t" crashes="$build/crashes/$t" seeds="$root/tests/fuzz/corpus/$t"
  mkdir -p "$scratch" "$crashes" "$seeds"
  local args=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2048 -print_final_stats=1
              -artifact_prefix="$crashes/")
  if [ -f "$root/tests/fuzz/dict/$t.dict" ]; then
    args+=(-dict="$root/tests/fuzz/dict/$t.dict")
  fi
  # The first folder receives the new inputs; the committed corpus is read only.
  (cd "$build" && QT_QPA_PLATFORM=offscreen "$build/fuzz-bin/$t" "${args[@]}" "$scratch" "$seeds") \
    >"$logs/$t.log" 2>&1 || true
}

cores="$(nproc)"
echo "fuzz: ${#targets[@]} target(s), ${seconds} s each, up to $cores side by side"
running=0
for t in "${targets[@]}"; do
  if [ "$running" -ge "$cores" ]; then
    wait -n || true
    running=$((running - 1))
  fi
  run_target "$t" &
  running=$((running + 1))
done
wait || true

failed=0
printf '%-32s %14s %10s %8s\n' target runs "runs/s" crashes
for t in "${targets[@]}"; do
  log="$logs/$t.log"
  runs="$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)"
  if [ -z "$runs" ]; then
    # Without the final statistics (a crash), the last "#N" status line.
    runs="$(grep -oE '^#[0-9]+' "$log" | tail -1 | tr -d '#' || true)"
  fi
  rate="$(grep -oE 'stat::average_exec_per_sec: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -1 || true)"
  # A slow unit (one input that took over ten seconds, as on a busy
  # machine) is noted by libFuzzer but is no crash.
  crashes="$(find "$build/crashes/$t" -maxdepth 1 -type f -newer "$stamp" ! -name 'slow-unit-*' | wc -l)"
  printf '%-32s %14s %10s %8s\n' "$t" "${runs:-0}" "${rate:--}" "$crashes"
  if [ "$crashes" -gt 0 ]; then
    failed=1
    find "$build/crashes/$t" -maxdepth 1 -type f -newer "$stamp" ! -name 'slow-unit-*' | sed 's/^/  crash: /'
  fi
  if [ -z "$runs" ] || [ "$runs" = 0 ]; then
    echo "  $t did not run: see $log" >&2
    failed=1
  fi
done
exit "$failed"

#!/usr/bin/env bash
# Builds and runs the benchmark programs named in the rows files and prints
# one Markdown table: | path | ours | reference | ratio |, the ratio above 1
# when ours is better.
#
#   scripts/bench.sh                 every bench/*/rows.tsv
#   scripts/bench.sh ROWFILE...      only those rows files
#
# Each program runs once, in a temporary folder that is removed afterwards.
# Figures never fail anything: a row whose program or benchmark is missing
# prints "n/a" and is named on standard error; the exit code is 0.
#
# Environment: KWO_BUILD_DIR (build folder, default ./build), KWO_BUILD_JOBS
# (parallel build jobs, default nproc), KWO_BENCH_TIMEOUT (seconds one
# program may run, default 900), KWO_BENCH_OUT (a folder that keeps the JSON
# results and the programs' output).
set -uo pipefail
root="$(cd "$(dirname "$(readlink -f "${BASH_SOURCE[0]}")")/.." && pwd)"
build="${KWO_BUILD_DIR:-$root/build}"
jobs="${KWO_BUILD_JOBS:-$(nproc)}"
limit="${KWO_BENCH_TIMEOUT:-900}"

if [ $# -gt 0 ]; then
  rowfiles=("$@")
else
  rowfiles=("$root"/bench/*/rows.tsv)
fi
existing=()
for f in "${rowfiles[@]}"; do
  if [ -f "$f" ]; then
    existing+=("$(readlink -f "$f")")
  else
    echo "bench: no rows file $f" >&2
  fi
done
if [ ${#existing[@]} -eq 0 ]; then
  echo "bench: no rows to run" >&2
  exit 0
fi

work="$(mktemp -d "${TMPDIR:-/tmp}/kwo-bench.XXXXXX")"
trap 'rm -rf "$work"' EXIT
table="$work/table.py"

# The rows files and the results are read by a small Python program:
#   table.py runs ROWFILE...        distinct "id<TAB>program<TAB>arguments"
#   table.py table WORK ROWFILE...  the Markdown table from WORK/result-<id>.json
cat >"$table" <<'PY'
import json
import os
import sys

TIME_UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


QUIET = False
WARNED = set()


def warn(text):
    if QUIET or text in WARNED:
        return
    WARNED.add(text)
    print("bench: " + text, file=sys.stderr)


def read_rows(files):
    rows = []
    for path in files:
        with open(path, encoding="utf-8") as f:
            for number, line in enumerate(f, 1):
                line = line.rstrip("\r\n")
                if not line.strip() or line.lstrip().startswith("#"):
                    continue
                fields = [c.strip() for c in line.split("\t")]
                if len(fields) != 8:
                    warn("%s:%d: %d fields, 8 expected (tab-separated)" % (path, number, len(fields)))
                    continue
                label, program, ours, reference, counter, unit, better, args = fields
                if better not in ("higher", "lower"):
                    warn("%s:%d: '%s' is neither higher nor lower" % (path, number, better))
                    continue
                rows.append({"label": label, "program": program, "ours": ours, "reference": reference,
                             "counter": counter, "unit": unit, "better": better,
                             "args": args if args else "-"})
    return rows


def runs_of(rows):
    runs = []
    for row in rows:
        key = (row["program"], row["args"])
        if key not in runs:
            runs.append(key)
    return runs


def find(benchmarks, name):
    names = [name] if name.endswith("/real_time") else [name, name + "/real_time"]
    for candidate in names:
        for entry in benchmarks:
            if (entry.get("run_type") == "aggregate" and entry.get("aggregate_name") == "median"
                    and entry.get("run_name") == candidate):
                return entry
        for entry in benchmarks:
            if entry.get("run_type", "iteration") == "iteration" and entry.get("name") == candidate:
                return entry
    return None


def figure(results, row, name):
    benchmarks = results.get((row["program"], row["args"]))
    if benchmarks is None:
        return None, "%s gave no results" % row["program"]
    entry = find(benchmarks, name)
    if entry is None:
        return None, "%s has no benchmark %s" % (row["program"], name)
    if entry.get("error_occurred"):
        return None, "%s %s: %s" % (row["program"], name, entry.get("error_message", "error"))
    counter = row["counter"]
    if counter not in entry:
        return None, "%s %s has no counter %s" % (row["program"], name, counter)
    value = float(entry[counter])
    if counter in ("real_time", "cpu_time"):
        have = entry.get("time_unit", "ns")
        if have in TIME_UNITS and row["unit"] in TIME_UNITS:
            value = value * TIME_UNITS[have] / TIME_UNITS[row["unit"]]
    return value, None


def number(value):
    if abs(value) >= 1000:
        return "{:,.0f}".format(value)
    if abs(value) >= 10:
        return "{:.1f}".format(value)
    return "{:.3g}".format(value)


def table(work, files):
    rows = read_rows(files)
    results = {}
    for index, key in enumerate(runs_of(rows)):
        path = os.path.join(work, "result-%d.json" % index)
        try:
            with open(path, encoding="utf-8") as f:
                results[key] = json.load(f).get("benchmarks", [])
        except (OSError, ValueError):
            pass
    print("| path | ours | reference | ratio |")
    print("|---|---|---|---|")
    for row in rows:
        cells = []
        values = []
        for name in (row["ours"], row["reference"]):
            value, problem = figure(results, row, name)
            if problem:
                warn("%s: %s" % (row["label"], problem))
                cells.append("n/a")
            else:
                cells.append("%s %s" % (number(value), row["unit"]))
            values.append(value)
        ours, reference = values
        ratio = "n/a"
        if ours is not None and reference is not None:
            top, bottom = (ours, reference) if row["better"] == "higher" else (reference, ours)
            if bottom > 0:
                ratio = "{:.2f}".format(top / bottom)
        print("| %s | %s | %s | %s |" % (row["label"], cells[0], cells[1], ratio))


if sys.argv[1] == "runs":
    QUIET = True  # the table run reports the faulty lines
    for index, (program, args) in enumerate(runs_of(read_rows(sys.argv[2:]))):
        print("%d\t%s\t%s" % (index, program, args))
else:
    table(sys.argv[2], sys.argv[3:])
PY

# One line per distinct program and its extra arguments.
python3 "$table" runs "${existing[@]}" >"$work/runs.tsv" || { echo "bench: cannot read the rows files" >&2; exit 0; }

if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >"$work/configure.log" 2>&1 \
    || { echo "bench: configuring $build failed (see below)" >&2; tail -20 "$work/configure.log" >&2; }
fi

# Build each program on its own, so that one that is missing does not stop
# the others.
cut -f2 "$work/runs.tsv" | sort -u >"$work/programs.txt"
while read -r program; do
  if ! cmake --build "$build" --parallel "$jobs" --target "$program" >"$work/build-$program.log" 2>&1; then
    echo "bench: building $program failed; its rows show n/a" >&2
    tail -5 "$work/build-$program.log" >&2
  fi
done <"$work/programs.txt"

# Run them, each in a folder of its own under the temporary one.
while IFS=$'\t' read -r id program args; do
  exe="$build/bench-bin/$program"
  out="$work/result-$id.json"
  if [ ! -x "$exe" ]; then
    echo "bench: $exe is missing" >&2
    continue
  fi
  mkdir -p "$work/run-$id/tmp"
  extra=()
  if [ "$args" != "-" ] && [ -n "$args" ]; then
    read -r -a extra <<<"$args"
  fi
  echo "bench: running $program ${extra[*]}" >&2
  (cd "$work/run-$id" && TMPDIR="$work/run-$id/tmp" timeout --kill-after=30 "$limit" "$exe" \
      --benchmark_format=json --benchmark_out="$out" --benchmark_out_format=json "${extra[@]}" \
      >"$work/run-$id.log" 2>&1) \
    || echo "bench: $program ended with status $? (see its output with KWO_BENCH_OUT)" >&2
done <"$work/runs.tsv"

if [ -n "${KWO_BENCH_OUT:-}" ]; then
  mkdir -p "$KWO_BENCH_OUT"
  cp "$work"/*.json "$work"/*.log "$work/runs.tsv" "$KWO_BENCH_OUT"/ 2>/dev/null || true
fi

python3 "$table" table "$work" "${existing[@]}" || echo "bench: the table could not be made" >&2
exit 0

#!/usr/bin/env bash
# The performance benchmark: a Release build of the program and the bench
# programs in build-bench, then the pty figures (start-up, keystroke
# answers, bytes on the wire, peak memory) against the floor and dialog,
# the same figures for the fully static build (build-bench-static, the
# HS_STATIC option) beside the default shared one, the data file reader's
# growth, and the in-process micro-benchmarks.
# Figures are printed and kept in build-bench/bench-results.txt; nothing
# passes or fails on them. scripts/setup.sh bench installs what this uses.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BENCH_BUILD:-build-bench}
RUNS=${BENCH_RUNS:-15}
JOBS=$(nproc 2>/dev/null || echo 2)

# dialog is the peer; without it its rows are left out.
dialog_args=()
if command -v dialog >/dev/null 2>&1; then dialog_args=(--dialog "$(command -v dialog)"); fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHS_BENCH=ON -DHS_TESTS=OFF >/dev/null
targets=(hopscotter floor pty_bench growth_bench)
[ -f /usr/include/benchmark/benchmark.h ] && targets+=(core_bench)
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
STATIC=${BUILD}-static
cmake -S . -B "$STATIC" -DCMAKE_BUILD_TYPE=Release -DHS_STATIC=ON -DHS_TESTS=OFF >/dev/null
cmake --build "$STATIC" -j "$JOBS" --target hopscotter

out="$BUILD/bench-results.txt"
{
  echo "HOPSCOTTER benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
  echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  if [ -f demo/hopper.dat ]; then
    echo "== pty: demo data file =="
    "$BUILD/bench/pty_bench" --program "$BUILD/hopscotter" --floor "$BUILD/bench/floor" \
      --data demo/hopper.dat --runs "$RUNS" ${dialog_args[@]+"${dialog_args[@]}"}
    echo
    # The two link forms side by side: the same run with the fully static program.
    echo "== pty: demo data file, fully static build (HS_STATIC=ON) =="
    for program in "$BUILD/hopscotter" "$STATIC/hopscotter"; do
      echo "$program: $(stat -c %s "$program") bytes, shared libraries:" \
        "$(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p' | tr '\n' ' ')"
    done
    "$BUILD/bench/pty_bench" --program "$STATIC/hopscotter" --floor "$BUILD/bench/floor" \
      --data demo/hopper.dat --runs "$RUNS"
    echo
  fi
  # Every description filled: the most a page turn can change.
  echo "== pty: full data file (every key named) =="
  "$BUILD/bench/pty_bench" --program "$BUILD/hopscotter" --floor "$BUILD/bench/floor" --runs "$RUNS"
  echo
  echo "== growth =="
  "$BUILD/bench/growth_bench"
  if [ -x "$BUILD/bench/core_bench" ]; then
    echo
    echo "== in-process =="
    "$BUILD/bench/core_bench" --benchmark_min_time=0.2 2>&1 | grep -v 'built as DEBUG'
  fi
} 2>&1 | tee "$out"
echo "bench: figures kept in $out"

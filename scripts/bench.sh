#!/usr/bin/env bash
# The performance benchmark: a Release build of the program and the bench
# programs in build-bench, then the pty figures (start-up, keystroke
# answers, bytes on the wire, peak memory) against the floor and dialog,
# the data file reader's growth, and the in-process micro-benchmarks.
# Figures are printed and kept in build-bench/bench-results.txt; nothing
# passes or fails on them.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BENCH_BUILD:-build-bench}
RUNS=${BENCH_RUNS:-15}
JOBS=$(nproc 2>/dev/null || echo 2)

# dialog is the peer; without it (and no way to install it) its rows are left out.
if ! command -v dialog >/dev/null 2>&1 && [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
  echo "bench: installing dialog for the peer rows" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get install -y -qq dialog >/dev/null 2>&1 ||
    { apt-get update -qq >/dev/null 2>&1 || true; apt-get install -y -qq dialog >/dev/null 2>&1; } ||
    echo "bench: dialog could not be installed; its rows are left out" >&2
fi
dialog_args=()
if command -v dialog >/dev/null 2>&1; then dialog_args=(--dialog "$(command -v dialog)"); fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHS_BENCH=ON -DHS_TESTS=OFF >/dev/null
targets=(hopscotter floor pty_bench growth_bench)
[ -f /usr/include/benchmark/benchmark.h ] && targets+=(core_bench)
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"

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

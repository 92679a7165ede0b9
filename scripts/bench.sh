#!/usr/bin/env bash
# The performance benchmark: a Release build of the program and the bench
# programs in build-bench, the fully static build (build-bench-static, the
# HS_STATIC option) and the Debian package's own binary (built as
# scripts/deb.sh builds it, into build-bench-deb); then the pty figures
# (start-up, keystroke answers, bytes and writes on the wire, peak memory,
# Esc on a terminal with the keyboard protocol) of the Release build against
# the floor and dialog, with the static and the package's binary in the same
# runs, the data file reader's growth, and the in-process micro-benchmarks.
# Figures are printed and kept in build-bench/bench-results.txt; nothing
# passes or fails on them. scripts/setup.sh bench installs what this uses.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${BENCH_BUILD:-build-bench}
RUNS=${BENCH_RUNS:-15}
JOBS=$(nproc 2>/dev/null || echo 2)

# dialog is the peer; without it its rows are left out. strace counts the
# writes; without it their column shows "-".
peer_args=()
if command -v dialog >/dev/null 2>&1; then peer_args+=(--dialog "$(command -v dialog)"); fi
if command -v strace >/dev/null 2>&1; then peer_args+=(--strace "$(command -v strace)"); fi

cmake -S . -B "$BUILD" -DCMAKE_BUILD_TYPE=Release -DHS_BENCH=ON -DHS_TESTS=OFF >/dev/null
targets=(hopscotter floor pty_bench growth_bench)
[ -f /usr/include/benchmark/benchmark.h ] && targets+=(core_bench)
cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
STATIC=${BUILD}-static
cmake -S . -B "$STATIC" -DCMAKE_BUILD_TYPE=Release -DHS_STATIC=ON -DHS_TESTS=OFF >/dev/null
cmake --build "$STATIC" -j "$JOBS" --target hopscotter
# The package's own binary: dpkg-buildflags' flags and hardening, as installed.
DEB=${BUILD}-deb
builds=(--also "static=$STATIC/hopscotter")
if scripts/deb.sh "$DEB" >/dev/null; then
  rm -rf "$DEB/root"
  dpkg-deb -x "$DEB"/hopscotter_*_"$(dpkg --print-architecture)".deb "$DEB/root"
  builds=(--also "package=$DEB/root/usr/bin/hopscotter" "${builds[@]}")
else
  echo "bench: the package did not build; its binary is left out" >&2
fi

out="$BUILD/bench-results.txt"
{
  echo "HOPSCOTTER benchmark, $(date -u '+%Y-%m-%d %H:%M UTC')"
  echo "machine: $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//'), $(uname -sr)"
  echo "commit: $(git rev-parse --short HEAD 2>/dev/null || echo unknown)"
  echo
  if [ -f demo/hopper.dat ]; then
    echo "== pty: demo data file, every build in the same runs =="
    for program in "$BUILD/hopscotter" "$DEB/root/usr/bin/hopscotter" "$STATIC/hopscotter"; do
      [ -x "$program" ] || continue
      echo "$program: $(stat -c %s "$program") bytes, shared libraries:" \
        "$(readelf -d "$program" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p' | tr '\n' ' ')"
    done
    # Key 1 of the demo file runs pwd: the writes of a command's two sides.
    "$BUILD/bench/pty_bench" --program "$BUILD/hopscotter" --name "default build" "${builds[@]}" \
      --floor "$BUILD/bench/floor" --data demo/hopper.dat --runs "$RUNS" --command 1 \
      ${peer_args[@]+"${peer_args[@]}"}
    echo
  fi
  # Every description filled: the most a page turn can change.
  echo "== pty: full data file (every key named) =="
  "$BUILD/bench/pty_bench" --program "$BUILD/hopscotter" --name "default build" \
    --floor "$BUILD/bench/floor" --runs "$RUNS" ${peer_args[@]+"${peer_args[@]}"}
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

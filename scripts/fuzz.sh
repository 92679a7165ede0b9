#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer on) and runs each for a bounded time on a copy
# of its committed seed corpus. Any crash or sanitizer report fails the run.
set -euo pipefail
seconds=${1:-30}
cd "$(dirname "$0")/.."
jobs=$(nproc 2>/dev/null || echo 2)
build=build-fuzz
CXX=clang++ CC=clang cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DHS_FUZZ=ON \
  -DHS_TESTS=OFF >/dev/null
cmake --build "$build" -j "$jobs" >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for src in fuzz/*_fuzz.cpp; do
  name=$(basename "$src" .cpp)
  corpus=fuzz/corpus/${name%_fuzz}
  mkdir -p "$work/$name"
  echo "-- $name for ${seconds}s"
  if ! (cd "$work" && UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
        "$OLDPWD/$build/$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 \
        -print_final_stats=1 "$work/$name" "$OLDPWD/$corpus" >"$work/$name.log" 2>&1); then
    tail -n 40 "$work/$name.log"
    echo "-- $name FAILED"
    status=1
  else
    grep -E 'stat::number_of_executed_units|Done' "$work/$name.log" | tail -n 2 || true
  fi
done
exit $status

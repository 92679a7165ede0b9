#!/usr/bin/env bash
# The whole test run: unit and end-to-end tests, then the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for a
# bounded time. Any failure fails the run.
set -euo pipefail
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$(dirname "$0")/.."

echo "== unit and end-to-end tests"
(cd "$build" && ctest --output-on-failure -j "$jobs")

if [ "${HS_QUICK:-0}" != 1 ]; then
  echo "== static checks (clang-tidy)"
  scripts/lint.sh "$build"

  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHS_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" >/dev/null
  (cd build-asan && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 ctest --output-on-failure -j "$jobs" -L unit)

  if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz targets"
    scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
  fi
fi

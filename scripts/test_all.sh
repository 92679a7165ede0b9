#!/usr/bin/env bash
# The whole test run: unit and end-to-end tests, the static checks, the
# Debian package (built once, then checked), the unit tests again under
# AddressSanitizer and UndefinedBehaviorSanitizer, then each fuzz target for
# a bounded time. Any failure fails the run.
set -euo pipefail
build=${1:-build}
jobs=$(nproc 2>/dev/null || echo 2)
cd "$(dirname "$0")/.."
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT

passed=0
failed=0
# Runs ctest in a build tree and adds its counts to the totals.
run_ctest() {
  local dir=$1 log=$2
  shift 2
  local status=0
  (cd "$dir" && ctest --output-on-failure -j "$jobs" "$@") | tee "$log" || status=$?
  local line
  line=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -n "$line" ]; then
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.*passed, ([0-9]+) tests failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
  fi
  return $status
}

echo "== unit and end-to-end tests"
run_ctest "$build" "$logs/main.log"

if [ "${HS_QUICK:-0}" != 1 ]; then
  echo "== static checks (clang-tidy)"
  scripts/lint.sh "$build"

  echo "== Debian package (make deb, then its checks)"
  scripts/deb.sh build-deb
  status=0
  scripts/check_package.sh build-deb | tee "$logs/package.log" || status=$?
  passed=$((passed + $(grep -c '^ok ' "$logs/package.log" || true)))
  failed=$((failed + $(grep -c '^FAIL ' "$logs/package.log" || true)))
  [ $status = 0 ]

  echo "== unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHS_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs" >/dev/null
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
    run_ctest build-asan "$logs/asan.log" -L unit

  if [ -x scripts/fuzz.sh ]; then
    echo "== fuzz targets"
    scripts/fuzz.sh "${FUZZ_SECONDS:-30}"
  fi
fi

echo "tests: $passed passed, $failed failed"

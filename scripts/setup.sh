#!/usr/bin/env bash
# Checks that everything the build and the tests need is on this machine.
# As root on Debian the missing packages are installed with apt-get; anyone
# else is told the exact line to run. Nothing is fetched any other way.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pc() { pkg-config --exists "$1" 2>/dev/null; }

have_cmd g++ || need+=(g++)
have_cmd cmake || need+=(cmake)
have_cmd make || need+=(make)
have_cmd pkg-config || need+=(pkg-config)
have_cmd tmux || need+=(tmux)
if have_cmd pkg-config; then
  have_pc ncursesw || need+=(libncurses-dev)
  have_pc libxcrypt || need+=(libcrypt-dev)
else
  need+=(libncurses-dev libcrypt-dev)
fi
[ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
[ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
if [ "${HS_SETUP_FULL:-0}" = 1 ]; then
  # The test run also builds sanitizer and fuzzing variants with clang.
  have_cmd clang++ || need+=(clang)
  ls /usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a >/dev/null 2>&1 ||
    need+=(libclang-rt-dev)
  have_cmd groff || need+=(groff)
  have_cmd man || need+=(man-db)
fi
if [ "${HS_SETUP_BENCH:-0}" = 1 ]; then
  [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
fi

[ ${#need[@]} -eq 0 ] && exit 0

line="apt-get install -y ${need[*]}"
if [ "$(id -u)" = 0 ] && have_cmd apt-get; then
  echo "setup: installing ${need[*]}" >&2
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq >/dev/null || true
  apt-get install -y -qq "${need[@]}" >/dev/null
  exit 0
fi
echo "setup: missing ${need[*]}; run as root: $line" >&2
exit 1

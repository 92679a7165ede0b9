#!/usr/bin/env bash
# Checks that everything one make command needs is on this machine, and only
# that: scripts/setup.sh [build|lint|fuzz|deb|test|bench] (build by default).
#   build  make, make run, make unit, make e2e, make asan, make install: the
#          compiler, CMake, ncursesw, libcrypt, GoogleTest, tmux, and the
#          terminfo entries of the terminals the tests play (st, rxvt-unicode
#          and alacritty in ncurses-term, kitty's in kitty-terminfo)
#   lint   build and clang-tidy
#   fuzz   build and clang with its fuzzing runtime
#   deb    the package build alone: build-essential, debhelper and the
#          package's Build-Depends (no test libraries)
#   test   everything make test runs: build, lint, fuzz, deb, lintian and
#          groff for the package and manual checks, zsh and fish (bash is
#          always there) for the shell function's end-to-end tests, and
#          strace, which counts the program's writes to the terminal
#   bench  build, deb (the package's own binary is measured), Google
#          Benchmark, dialog for the peer figures and strace for the writes
# As root on Debian the missing packages are installed with apt-get; anyone
# else is told the exact line to run. Nothing is fetched any other way.
set -euo pipefail

need=()
have_cmd() { command -v "$1" >/dev/null 2>&1; }
have_pc() { pkg-config --exists "$1" 2>/dev/null; }
have_pkg() { dpkg-query -W -f '${Status}\n' "$1" 2>/dev/null | grep -q 'ok installed'; }

# What compiles the program itself: the package's Build-Depends less debhelper.
program_tools() {
  have_cmd g++ || need+=(g++)
  have_cmd cmake || need+=(cmake)
  have_cmd make || need+=(make)
  if have_cmd pkg-config; then
    have_pc ncursesw || need+=(libncurses-dev)
    have_pc libxcrypt || need+=(libcrypt-dev)
  else
    need+=(pkgconf libncurses-dev libcrypt-dev)
  fi
}
build() {
  program_tools
  have_cmd tmux || need+=(tmux)
  have_pkg ncurses-term || need+=(ncurses-term)
  have_pkg kitty-terminfo || need+=(kitty-terminfo)
  [ -f /usr/include/gtest/gtest.h ] || need+=(libgtest-dev)
  [ -f /usr/include/gmock/gmock.h ] || need+=(libgmock-dev)
}
lint() {
  have_cmd clang-tidy || compgen -G '/usr/bin/clang-tidy-*' >/dev/null || need+=(clang-tidy)
}
fuzz() {
  have_cmd clang++ || need+=(clang)
  compgen -G '/usr/lib/llvm-*/lib/clang/*/lib/linux/libclang_rt.fuzzer-x86_64.a' >/dev/null ||
    need+=(libclang-rt-dev)
}
deb() {
  program_tools
  have_pkg build-essential || need+=(build-essential)
  have_cmd dh || need+=(debhelper)
}

case "${1:-build}" in
  build) build ;;
  lint) build; lint ;;
  fuzz) build; fuzz ;;
  deb) deb ;;
  test)
    build; lint; fuzz; deb
    have_cmd lintian || need+=(lintian)
    have_cmd groff || need+=(groff)
    have_cmd man || need+=(man-db)
    have_cmd zsh || need+=(zsh)
    have_cmd fish || need+=(fish)
    have_cmd strace || need+=(strace)
    ;;
  bench)
    build; deb
    [ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
    have_cmd dialog || need+=(dialog)
    have_cmd strace || need+=(strace)
    ;;
  *) echo "usage: $0 [build|lint|fuzz|deb|test|bench]" >&2; exit 2 ;;
esac

[ ${#need[@]} -eq 0 ] && exit 0
# A package named twice (the package build and the tests both need cmake) is asked for once.
mapfile -t need < <(printf '%s\n' "${need[@]}" | sort -u)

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

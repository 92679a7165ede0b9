#!/usr/bin/env bash
# Static checks: clang-tidy with a short list of bug-finding checks over the
# program's sources (see .clang-tidy). Any finding fails the run.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
[ -f "$build/compile_commands.json" ] || cmake -S . -B "$build" >/dev/null
tidy=$(command -v clang-tidy || ls /usr/bin/clang-tidy-* 2>/dev/null | head -n 1)
[ -n "$tidy" ] || { echo "lint: clang-tidy is missing (apt-get install clang-tidy)" >&2; exit 1; }
# The folders depend one way (platform <- store <- screen <- ops <- shell),
# and above the platform only the entry knows the terminal backend.
upward=$(git grep -n -E '#include "(store|screen|ops|shell)/' -- src/platform
  git grep -n -E '#include "(screen|ops|shell)/' -- src/store
  git grep -n -E '#include "(ops|shell)/' -- src/screen
  git grep -n '#include "shell/' -- src/ops
  git grep -n '#include "platform/terminal/' -- src ':!src/platform' ':!src/shell/main.cpp') || true
[ -z "$upward" ] || { printf 'lint: includes against the folders\x27 order:\n%s\n' "$upward" >&2; exit 1; }
mapfile -t sources < <(git ls-files 'src/*.cpp')
jobs=$(nproc 2>/dev/null || echo 2)
printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null
echo "lint: ${#sources[@]} files clean"

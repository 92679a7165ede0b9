#!/usr/bin/env bash
# Starts hopscotter on a demo drive inside the build tree: drive C is
# BUILD_DIR/demo, which holds the folders the demo keys point at, a few small
# files to try the operation keys on, and a copy of demo/hopper.dat. Once
# copied, the data file is the user's: a later run keeps what was saved.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi

source_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
program="$build/hopscotter"
drive="$build/demo"

if [ ! -x "$program" ]; then
  echo "run_demo: $program is not built yet (run make)" >&2
  exit 1
fi

mkdir -p "$drive/projects/notes" "$drive/music/jazz" "$drive/downloads"

# Writes a sample file unless it is already there, so edits made while
# trying the demo survive the next run.
sample() {
  local path="$drive/$1"
  shift
  [ -e "$path" ] || printf '%s\n' "$@" >"$path"
}

sample projects/README.txt \
  "The demo project." \
  "F1 brings you here; try A to list it, D to view a file, J to count lines."
sample projects/Makefile \
  "all:" \
  "	@echo 'Nothing to build in the demo project.'"
sample projects/notes/todo.txt \
  "- program a key with ]" \
  "- lock the keys with -" \
  "- change the colours with /" \
  "- leave with Tab to keep the changes"
sample music/playlist.m3u \
  "jazz/so_what.flac" \
  "jazz/take_five.flac"
sample music/jazz/liner_notes.txt \
  "Recorded live; see the playlist one level up."
sample downloads/hello.txt \
  "Hello from the demo drive."

if [ ! -e "$drive/hopper.dat" ]; then
  cp "$source_dir/demo/hopper.dat" "$drive/hopper.dat"
fi

cd "$drive"
HOPSCOTTER_DRIVE_C="$drive" exec "$program"

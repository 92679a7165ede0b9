#!/usr/bin/env bash
# Regenerates docs/screen.svg, the README's picture of the demo's main screen.
set -euo pipefail
build=${1:-build}
cd "$(dirname "$0")/.."
cmake --build "$build" --target hs_screenshot >/dev/null
"$build/hs_screenshot" demo/hopper.dat docs/screen.svg
echo "wrote docs/screen.svg"

#!/usr/bin/env bash
# Builds the Debian package: `dpkg-buildpackage -us -uc -b` in a copy of this
# checkout (the files a clone holds, with their uncommitted changes, and any
# new files git does not ignore), so that the checkout itself gains no build
# products and the package lands in one known place:
#   OUT/hopscotter_<version>_<arch>.deb, with its .changes and .buildinfo
#   and the detached debug symbols (hopscotter-dbgsym_*.deb)
# The build's whole log is kept in OUT/build.log. OUT is build-deb by default.
set -euo pipefail
out=${1:-build-deb}
cd "$(dirname "$0")/.."

version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
rm -rf "$out"
copy="$out/hopscotter-$version"
mkdir -p "$copy"
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' file; do [ -e "$file" ] && printf '%s\0' "$file"; done |
    tar --null -T - -cf - | tar -xf - -C "$copy"
else
  tar --exclude=./.git --exclude='./build*' --exclude='./obj-*' -cf - . | tar -xf - -C "$copy"
fi

if ! (cd "$copy" && dpkg-buildpackage -us -uc -b) >"$out/build.log" 2>&1; then
  tail -n 40 "$out/build.log" >&2
  echo "deb: the package build failed; the whole log is $out/build.log" >&2
  exit 1
fi
rm -rf "$copy"
echo "deb: $out/hopscotter_${version}_${arch}.deb"

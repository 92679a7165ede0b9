#!/usr/bin/env bash
# Checks the Debian package that scripts/deb.sh built into DIR (build-deb by
# default): what it installs, that the program in it runs, that its manual
# renders without warnings, and that lintian finds no error or warning.
# Prints "ok NAME" or "FAIL NAME" and what went wrong for each check; exits
# non-zero when any check failed.
set -euo pipefail
dir=${1:-build-deb}
cd "$(dirname "$0")/.."

version=$(sed -nE 's/^project\(hopscotter VERSION ([0-9.]+) .*/\1/p' CMakeLists.txt)
arch=$(dpkg --print-architecture)
deb="$dir/hopscotter_${version}_${arch}.deb"
changes="$dir/hopscotter_${version}_${arch}.changes"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

failed=0
# Runs one check (a function) and reports it with what it printed on failure.
check() {
  local name=$1
  shift
  if "$@" >"$work/out" 2>&1; then
    echo "ok $name"
  else
    echo "FAIL $name"
    sed 's/^/    /' "$work/out"
    failed=$((failed + 1))
  fi
}

if [ ! -f "$deb" ]; then
  echo "FAIL package: $deb is missing (the package's version is the project's, $version)"
  exit 1
fi
root="$work/root"
dpkg-deb -x "$deb" "$root"
program="$root/usr/bin/hopscotter"

# The program, its manual, the README and the demo file as an example, and
# the copyright and changelog every package has: nothing else.
file_list() {
  local expected actual
  expected=$(printf '%s\n' ./ ./usr/ ./usr/bin/ ./usr/bin/hopscotter ./usr/share/ \
    ./usr/share/doc/ ./usr/share/doc/hopscotter/ ./usr/share/doc/hopscotter/README.md.gz \
    ./usr/share/doc/hopscotter/changelog.gz ./usr/share/doc/hopscotter/copyright \
    ./usr/share/doc/hopscotter/examples/ ./usr/share/doc/hopscotter/examples/hopper.dat \
    ./usr/share/man/ ./usr/share/man/man1/ ./usr/share/man/man1/hopscotter.1.gz)
  actual=$(dpkg-deb -c "$deb" | awk '{print $6}' | sort)
  diff <(echo "$expected") <(echo "$actual")
}

# The shared libraries a binary loads, one a line.
needed_libraries() {
  readelf -d "$1" | sed -nE 's/.*\(NEEDED\).*\[(.*)\]/\1/p' | sort
}

# Linked against the system's C library, ncursesw and libcrypt, and the
# package depends on the packages that hold them.
shared_libraries() {
  local needed depends ok=0
  needed=$(needed_libraries "$program")
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libc.so.6 libncursesw.so.6 libcrypt.so.1; do
    grep -qx "$lib" <<<"$needed" || { echo "not linked against $lib: $needed"; ok=1; }
  done
  for package in libc6 libncursesw6 libcrypt1; do
    grep -qE "(^|, )$package( |,|$)" <<<"$depends" ||
      { echo "Depends lacks $package: $depends"; ok=1; }
  done
  return $ok
}

# The C++ runtime is in the binary (CMakeLists.txt says why): the package
# neither loads nor depends on libstdc++ or libgcc_s, and its binary loads
# the same libraries as the default build's (build/hopscotter, when built).
same_link_as_the_default_build() {
  local needed depends reference=${HS_DEFAULT_BUILD:-build}/hopscotter ok=0
  needed=$(needed_libraries "$program")
  depends=$(dpkg-deb -f "$deb" Depends)
  for lib in libstdc++.so.6 libgcc_s.so.1; do
    ! grep -qx "$lib" <<<"$needed" || { echo "loads $lib"; ok=1; }
  done
  for package in libstdc++6 libgcc-s1; do
    ! grep -qE "(^|, )$package( |,|$)" <<<"$depends" || { echo "Depends on $package: $depends"; ok=1; }
  done
  if [ -x "$reference" ]; then
    diff <(needed_libraries "$reference") <(echo "$needed") ||
      { echo "the package's binary loads other libraries than $reference"; ok=1; }
  fi
  return $ok
}

# The package's version is the project's, and the program says so.
version_matches() {
  local package_version said
  package_version=$(dpkg-deb -f "$deb" Version)
  said=$("$program" --version)
  echo "package $package_version, project $version, program: $said"
  [ "$package_version" = "$version" ] && [[ $said == "hopscotter release "*"(build $version)" ]]
}

help_runs() {
  local text
  text=$("$program" --help)
  head -n 1 <<<"$text"
  [[ $text == "Usage: hopscotter "* ]]
}

# --init writes the keys the binary carries: the same bytes as the example.
init_writes_the_example() {
  mkdir "$work/drive"
  (cd "$work/drive" && HOPSCOTTER_DRIVE_C="$work/drive" "$program" --init)
  cmp "$work/drive/hopper.dat" "$root/usr/share/doc/hopscotter/examples/hopper.dat"
}

manual_renders() {
  local warnings
  warnings=$(zcat "$root/usr/share/man/man1/hopscotter.1.gz" | groff -man -ww -z -Tutf8 2>&1)
  echo "$warnings"
  [ -z "$warnings" ]
}

# Informational tags may stay; lintian's note about running as root is not a tag.
lintian_clean() {
  local status=0
  lintian --fail-on error,warning "$changes" >"$work/lintian" 2>&1 || status=$?
  grep -v 'running with root privileges' "$work/lintian" || true
  return $status
}

check "package installs exactly its files" file_list
check "program uses the shared system libraries" shared_libraries
check "program links as the default build, the C++ runtime inside" same_link_as_the_default_build
check "package and program carry the project's version" version_matches
check "program --help" help_runs
check "program --init writes the example data file" init_writes_the_example
check "manual renders with groff -ww" manual_renders
check "lintian: no errors or warnings" lintian_clean
exit $((failed > 0))

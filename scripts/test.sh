#!/usr/bin/env bash
# Sets up the machine, then builds and runs every test twice: a plain build,
# and a build with AddressSanitizer and UndefinedBehaviorSanitizer. The
# Debian package is built and checked from outside. The
# Windows-only sources are compiled with MinGW-w64 as a syntax check, and
# each parser's fuzz target runs for half a minute.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"

jobs=$(nproc)
run_suites() {
  local dir=$1
  shift
  bash "$root/scripts/build.sh" "$dir" "$@"
  (cd "$dir" && ctest --output-on-failure --parallel "$jobs")
}

echo "== Tests"
run_suites "$root/build" -DCMAKE_BUILD_TYPE=Debug
echo "== The Debian package"
bash "$root/scripts/package.sh" "$root/build-package" >/dev/null
bash "$root/tests/packaging/check_package.sh" "$root"/build-package/korvane-birthdays_*.deb
echo "== Windows sources"
bash "$root/scripts/windows-check.sh" "$root/build"
echo "== Tests with AddressSanitizer and UndefinedBehaviorSanitizer"
run_suites "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DKB_SANITIZE=ON
echo "== Fuzzing the parsers"
KB_FUZZ_SEED=1 KB_FUZZ_RUNS=40000 bash "$root/scripts/fuzz.sh" 30

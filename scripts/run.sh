#!/usr/bin/env bash
# Sets up the machine, builds the three programs (Release, no tests, fuzz
# targets or benchmarks) into build-run/bin and starts Natdesk. The test
# command's build/ is left alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$root/build-run
bash "$root/scripts/setup.sh"
cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKB_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir" --parallel "$(nproc)" --target Natdesk Natwatch natport
exec "$dir/bin/Natdesk"

#!/usr/bin/env bash
# Sets up the machine, builds both programs into build/bin and starts Natdesk.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/scripts/setup.sh"
bash "$root/scripts/build.sh" "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
program="$root/build/bin/Natdesk"
[ -x "$program" ] || program="$root/build/bin/Natwatch"
exec "$program"

#!/usr/bin/env bash
# windows-check.sh BUILD_DIR: compiles every Windows-only source with the
# MinGW-w64 compiler as a syntax check, so code that only Windows builds
# cannot rot unseen here.
#
# A Windows-only source is any .cpp or .h under the project that includes
# <windows.h> or tests _WIN32 or Q_OS_WIN in a preprocessor line; a new one
# is checked without being listed anywhere. Each is compiled with the include
# folders and definitions that BUILD_DIR's compile_commands.json gives it
# (or, for a file only Windows builds, the file beside it in its folder),
# plus the definitions Qt sets for a Windows target. Warnings are errors.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:?usage: windows-check.sh BUILD_DIR}
build=$(cd "$build" && pwd)
compiler=${KB_MINGW_CXX:-x86_64-w64-mingw32-g++-posix}

if ! command -v "$compiler" >/dev/null; then
  echo "windows-check: $compiler is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi
if [ ! -f "$build/compile_commands.json" ]; then
  echo "windows-check: $build/compile_commands.json is missing; configure the build first" >&2
  exit 1
fi

mapfile -t sources < <(cd "$root" &&
  grep -rlE --include='*.cpp' --include='*.h' \
    --exclude-dir='.git' --exclude-dir='build*' --exclude-dir='corpus' \
    -e '^[[:space:]]*#[[:space:]]*(if|ifdef|ifndef|elif).*(_WIN32|Q_OS_WIN)' \
    -e '^[[:space:]]*#[[:space:]]*include[[:space:]]*<windows\.h>' . |
  sed 's|^\./||' | sort)

if ((${#sources[@]} == 0)); then
  echo "windows-check: no Windows-only source found under $root; the search is broken" >&2
  exit 1
fi

# The compiler's arguments for one source, one a line.
flags_for() {
  python3 - "$build/compile_commands.json" "$root/$1" <<'EOF'
import json, os, shlex, sys

entries = json.load(open(sys.argv[1]))
target = os.path.realpath(sys.argv[2])
folder = os.path.dirname(target)
own = [e for e in entries if os.path.realpath(e["file"]) == target]
beside = [e for e in entries if os.path.dirname(os.path.realpath(e["file"])) == folder
          and e["file"].endswith(".cpp")]
chosen = (own or beside or [None])[0]
if chosen is None:
    sys.exit(1)
args = chosen["arguments"] if "arguments" in chosen else shlex.split(chosen["command"])
kept = []
i = 1
while i < len(args):
    a = args[i]
    if a in ("-I", "-isystem", "-D", "-include"):
        value = args[i + 1]
        if a == "-isystem" and value.endswith("/mkspecs/linux-g++"):
            value = ""  # the Linux platform's definitions; Windows has its own
        if value:
            kept += [a, value]
        i += 2
        continue
    if a.startswith(("-I", "-D", "-W", "-std=")):
        kept.append(a)
    i += 1
sys.stdout.write("\n".join(kept) + "\n")
EOF
}

# What Qt's own build sets for a 64-bit MinGW target.
windows_defines=(-DWIN32 -DWIN64 -DUNICODE -D_UNICODE -DMINGW_HAS_SECURE_API=1
  -D_ENABLE_EXTENDED_ALIGNED_STORAGE)

failed=0
for f in "${sources[@]}"; do
  if ! mapfile -t args < <(flags_for "$f") || ((${#args[@]} == 0)); then
    echo "windows-check: FAILED $f: no build target compiles it or a file in its folder" >&2
    failed=1
    continue
  fi
  language=()
  [[ $f == *.h ]] && language=(-x c++)
  if log=$(cd "$build" && "$compiler" -fsyntax-only "${args[@]}" "${windows_defines[@]}" \
    -Werror "${language[@]}" "$root/$f" 2>&1); then
    echo "windows-check: ok $f"
  else
    echo "windows-check: FAILED $f" >&2
    printf '%s\n' "$log" | head -40 >&2
    failed=1
  fi
done

if ((failed)); then
  echo "windows-check: Windows sources do not compile with $compiler" >&2
  exit 1
fi
echo "windows-check: ${#sources[@]} Windows-only sources compile with $compiler"

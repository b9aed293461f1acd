#!/bin/bash
# check_symbols.sh LIBRARY...
# Fails when a strong symbol (code, data, read-only data, zeroed data) is
# defined by more than one object file of the given static libraries.
set -euo pipefail
[ $# -gt 0 ] || { echo "no libraries given" >&2; exit 1; }
twice=$(for library in "$@"; do
  nm -A --defined-only "$library" | awk '$(NF-1) ~ /^[TDBR]$/ { print $NF }'
done | sort | uniq -d)
if [ -n "$twice" ]; then
  echo "Strong symbols defined more than once:"
  echo "$twice" | c++filt | sed 's/^/  /'
  exit 1
fi
echo "$# libraries, no strong symbol defined twice"

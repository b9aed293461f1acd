#!/usr/bin/env bash
# fuzz.sh SECONDS [NAME...]: builds the parsers' fuzz targets (tests/fuzz/)
# with clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-fuzz/, then runs each target (or the NAMEs given) for about SECONDS,
# all at the same time. Each starts from its corpus in the tree
# (tests/fuzz/corpus/NAME/); what it finds beyond it goes to
# build-fuzz/corpus/NAME/. A crash, leak, hang, broken rule or blow-up fails
# the run and names the input that caused it: copy that file into the tree's
# corpus so that the ordinary builds replay it, and fix the parser.
# KB_FUZZ_SEED and KB_FUZZ_RUNS make a run repeatable: the same seed, at most
# that many inputs per target (still within SECONDS), and no corpus kept from
# an earlier run, so that a test run finds only what every run would find.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: fuzz.sh SECONDS [NAME...]}
shift
build=${KB_FUZZ_BUILD:-$root/build-fuzz}
compiler=${KB_FUZZ_CXX:-clang++-14}

# -O1 for speed; a Debug build keeps the assertions of Qt's containers on.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DKB_FUZZ=ON >/dev/null
cmake --build "$build" --target kb_fuzzers --parallel "$(nproc)" | grep -vE '^\[[0-9]+/[0-9]+\]' || true
[ "${PIPESTATUS[0]}" -eq 0 ] || { echo "fuzz: the build failed" >&2; exit 1; }

if (($# == 0)); then
  mapfile -t names < <(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
else
  names=("$@")
fi

pids=()
for name in "${names[@]}"; do
  program=$build/fuzz/fuzz_$name
  seeds=$root/tests/fuzz/corpus/$name
  [ -x "$program" ] && [ -d "$seeds" ] || { echo "fuzz: no target or corpus for $name" >&2; exit 1; }
  rm -rf "$build/found/$name"
  repeatable=()
  if [ -n "${KB_FUZZ_SEED:-}" ]; then
    rm -rf "$build/corpus/$name"
    repeatable=(-seed="$KB_FUZZ_SEED" -runs="${KB_FUZZ_RUNS:-1000000}")
  fi
  mkdir -p "$build/corpus/$name" "$build/found/$name"
  # Hard stop in case a target hangs where libFuzzer cannot see it.
  timeout --kill-after=10 $((seconds + 60)) "$program" \
    -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
    -print_final_stats=1 -artifact_prefix="$build/found/$name/" "${repeatable[@]}" \
    "$build/corpus/$name" "$seeds" >"$build/found/$name.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!names[@]}"; do
  name=${names[$i]}
  log=$build/found/$name.log
  if wait "${pids[$i]}"; then
    runs=$(grep -oE 'stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' || echo "?")
    echo "fuzz: $name: no fault in $runs inputs"
  else
    failed=1
    echo "fuzz: FAILED $name (log: $log)" >&2
    grep -E 'ERROR|SUMMARY|ASSERT|broken:|runtime error|Test unit written' "$log" | head -20 >&2 || true
    for input in "$build/found/$name"/*; do
      [ -f "$input" ] && echo "fuzz: reproduce with: $build/fuzz/fuzz_$name $input" >&2
    done
  fi
done
exit "$failed"

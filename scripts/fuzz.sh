#!/usr/bin/env bash
# Builds the fuzz targets with clang's libFuzzer and the address and
# undefined-behaviour sanitizers, then runs each for a given time on its
# committed seeds.
#
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
#
# SECONDS: run time of each target (default 30). TARGET: savedcd, catalogue,
# numbers, jpeg, rtf, rtfwrite, journal, dragpayload (default: all). As many targets run at once as there are
# cores (FUZZ_PARALLEL to change). Extra libFuzzer flags can be given in
# FUZZ_FLAGS (for example FUZZ_FLAGS="-fork=2"); the build folder
# is FUZZ_BUILD (default build/fuzz).
# New inputs that the runs find go to <build>/corpus/<target> and are used
# again by the next run; an input that crashes or breaks a property is saved
# in <build>/findings/<target>/ and makes the script fail.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then targets=(savedcd catalogue numbers jpeg rtf rtfwrite journal dragpayload); fi

build=${FUZZ_BUILD:-build/fuzz}

bash scripts/setup.sh fuzz
CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
  -DLORVO_FUZZ=ON -DLORVO_BUILD_TESTS=OFF -DLORVO_BUILD_BENCH=OFF > /dev/null
cmake --build "$build" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$PWD/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
# One target per core at a time (FUZZ_PARALLEL to change), each writing its own log.
parallel=${FUZZ_PARALLEL:-$(nproc)}
run_one() {
  local t=$1 corpus=$build/corpus/$1 findings=$build/findings/$1
  mkdir -p "$corpus" "$findings"
  # The timeout is wall time: generous, so that a busy shared machine is not taken for a hang.
  local flags=(-max_total_time="$seconds" -timeout=25 -rss_limit_mb=2560 -print_final_stats=1
               -artifact_prefix="$findings/")
  if [ -f "fuzz/$t.dict" ]; then flags+=(-dict="fuzz/$t.dict"); fi
  # The first folder takes what the run finds; the committed seeds stay as they are.
  # shellcheck disable=SC2086
  "$build/bin/fuzz_$t" "${flags[@]}" ${FUZZ_FLAGS:-} "$corpus" "fuzz/corpus/$t" 2> "$build/$t.log"
}
declare -A pids
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  echo "=== fuzz_$t for ${seconds}s"
  run_one "$t" &
  pids[$t]=$!
done
failed=()
for t in "${targets[@]}"; do
  if ! wait "${pids[$t]}"; then
    failed+=("$t")
    echo "=== fuzz_$t: FINDING"
    tail -n 60 "$build/$t.log"
  fi
done
for t in "${targets[@]}"; do
  echo "--- fuzz_$t"
  grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units|stat::average_exec_per_sec)' "$build/$t.log" || true
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Findings in: ${failed[*]} (inputs in $build/findings/, logs in $build/*.log)" >&2
  exit 1
fi
echo "No findings."

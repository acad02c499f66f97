#!/usr/bin/env bash
# Builds the benchmarks in Release and runs every one of them, then prints one
# table: figure | ratio | limit | verdict | details. Ratios are medians of
# per-pair ratios of alternating work and floor runs on processor time; the
# details give the medians in milliseconds and the wall-time ratio.
# The synthetic catalogues are written into the temp folder on the first run.
#   scripts/bench.sh [build folder]      (default: build/rel)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
bash scripts/setup.sh
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLORVO_BUILD_TESTS=OFF -DLORVO_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target bench_bestfill bench_catalogue bench_find bench_fitmarks bench_mainlist bench_melody bench_picture bench_remarks bench_savedcd bench_startup lorvo-startprobe

export QT_QPA_PLATFORM=offscreen
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT
load_before=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")
for b in bench_bestfill bench_catalogue bench_savedcd bench_picture bench_fitmarks bench_mainlist bench_find bench_melody bench_remarks bench_startup; do
  echo "running $b ..." >&2
  "$build/bin/$b" --table | grep '^ROW|' >>"$rows"
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo "?")

echo
echo "Processor time, median of per-pair ratios to the floor (raw 64 KiB chunked read of the same"
echo "catalogue files on one thread; full-size decode for the JPEG; a floor process for start-up)."
echo "Figures named \"wall\" share their passes between 1, 2 or all threads and are judged on wall time."
echo "$(nproc 2>/dev/null || echo ?) cores; load average before $load_before, after $load_after"
echo
awk -F'|' '
  { name[NR] = $2; ratio[NR] = $3; limit[NR] = $4; verdict[NR] = $5; detail[NR] = $6
    if (length($2) > w) w = length($2); if ($5 == "OVER") over++ }
  END {
    printf "%-" w "s | %8s | %6s | %-4s | %s\n", "figure", "ratio", "limit", "", "details"
    line = ""; for (i = 0; i < w; i++) line = line "-"
    printf "%s-|-%8s-|-%6s-|-%4s-|-%s\n", line, "--------", "------", "----", "-------"
    for (i = 1; i <= NR; i++)
      printf "%-" w "s | %8s | %6s | %-4s | %s\n", name[i], ratio[i], limit[i], verdict[i], detail[i]
    printf "\n%s\n", over ? over " figure(s) over their limits" : "every figure within its limit"
    exit over ? 1 : 0
  }' "$rows"

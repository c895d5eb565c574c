#!/usr/bin/env bash
# Runs the micro-benchmarks of a build folder (default: build).
set -euo pipefail
build=${1:-build}
export PLENOVA_BENCH_DATA=${PLENOVA_BENCH_DATA:-$build/bench-data}
for b in "$build"/bench/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
done

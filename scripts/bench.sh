#!/usr/bin/env bash
# Prints the measurement table (bench_table); with --all, every Google Benchmark binary's own table after it.
set -euo pipefail
build=${1:-build}
"$build/bench/bench_table"
if [ "${2:-}" = "--all" ]; then
  for b in "$build"/bench/bench_*; do
    [ -x "$b" ] || continue
    [ "$(basename "$b")" = bench_table ] && continue
    echo "== $(basename "$b")"
    "$b" --benchmark_min_time=0.2
  done
fi

#!/usr/bin/env bash
# Runs the libFuzzer targets side by side for SECONDS each, seeded from
# assets/ and the e2e scripts; any crash, hang or sanitizer report fails the run.
#   scripts/fuzz.sh [BUILD] [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-fuzz}
seconds=${2:-10}
corpus=$build/corpus

# Seeds: every scene and prefab, the example settings, every input script.
for t in scene settings script events store; do mkdir -p "$corpus/$t" "$build/artifacts/$t"; done
cp assets/scenes/*.json assets/prefabs/*.json "$corpus/scene/" 2>/dev/null || true
cp assets/settings.example.toml "$corpus/settings/"
cp tests/e2e/*.script tests/e2e/solutions/*.script scripts/*.script "$corpus/script/" 2>/dev/null || true
printf 'ad_impression\ns:ad_platform=AppLovin\ns:ad_source=Sandbox Network\nf:value=0.0125\ns:currency=USD\n' > "$corpus/events/ad_impression"
printf 'level_start\ni:level_name=2\ni:Level2_Forklift=2\n' > "$corpus/events/level_start"
# Real store files, written by the store itself.
CY_FUZZ_STORE_SEEDS="$corpus/store" "$build/fuzz/fuzz_store" > /dev/null 2>&1
# Inputs that once crashed stay in the seeds.
for f in fuzz/regressions/*; do
  [ -f "$f" ] || continue
  case "$(basename "$f")" in
    scene-*) cp "$f" "$corpus/scene/" ;;
    settings-*) cp "$f" "$corpus/settings/" ;;
    script-*) cp "$f" "$corpus/script/" ;;
    events-*) cp "$f" "$corpus/events/" ;;
    store-*) cp "$f" "$corpus/store/" ;;
  esac
done

pids=()
for t in scene settings script events store; do
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "$corpus/$t" > "$build/fuzz_$t.log" 2>&1 &
  pids+=($!)
done
status=0
i=0
for t in scene settings script events store; do
  if wait "${pids[$i]}"; then
    echo "fuzz_$t: ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz_$t.log" | grep -o '[0-9]*$') runs in ${seconds} s)"
  else
    echo "fuzz_$t: FAILED, see $build/fuzz_$t.log and $build/artifacts/$t/"
    tail -n 40 "$build/fuzz_$t.log"
    status=1
  fi
  i=$((i + 1))
done
exit $status

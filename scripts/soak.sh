#!/usr/bin/env bash
# The soak: the monkey in every level scene at once, headless, under AddressSanitizer and
# UndefinedBehaviorSanitizer, for SECONDS of game time each (default an hour). Fails on a
# crash, a sanitizer report, a NaN (the monkey checks every transform) or a resident size
# that keeps growing after warm-up (VmRSS sampled from /proc).
#   scripts/soak.sh [BUILD] [SECONDS]      env: SOAK_MARGIN_MB (default 64), SOAK_SCENES
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-asan}
seconds=${2:-3600}
margin_kb=$(( ${SOAK_MARGIN_MB:-64} * 1024 ))
scenes=(${SOAK_SCENES:-oyun harbour oyun2 vinc traktor yard Garage giris})
bin="$build/app/craneyard"
out="$build/soak"
mkdir -p "$out"
# A small quarantine: ASan holds freed blocks there, which would read as growth.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:halt_on_error=1:quarantine_size_mb=16}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

declare -A pid
seed=1
for s in "${scenes[@]}"; do
  "$bin" --headless --quiet --dt 0.02 --data-dir :memory: --assets assets --scene "$s" \
    --monkey "$seed" --seconds "$seconds" > "$out/$s.out" 2> "$out/$s.err" &
  pid[$s]=$!
  : > "$out/$s.rss"
  seed=$((seed + 1))
done

# One VmRSS sample (kB) per scene every 5 s while it runs.
while :; do
  alive=0
  for s in "${scenes[@]}"; do
    f=/proc/${pid[$s]}/status
    if [ -r "$f" ]; then
      rss=$(awk '/^VmRSS:/ {print $2}' "$f" 2>/dev/null)
      [ -n "$rss" ] && echo "$rss" >> "$out/$s.rss"
      alive=1
    fi
  done
  [ $alive -eq 0 ] && break
  sleep 5
done

status=0
printf '%-8s %6s %10s %10s %10s  %s\n' scene rc warm_MB last_MB peak_MB verdict
for s in "${scenes[@]}"; do
  wait "${pid[$s]}"; rc=$?
  n=$(wc -l < "$out/$s.rss")
  # Warm-up: the first quarter of the samples (at least one).
  w=$(( n / 4 )); [ $w -lt 1 ] && w=1
  warm=$(sed -n "${w}p" "$out/$s.rss"); warm=${warm:-0}
  last=$(tail -n1 "$out/$s.rss"); last=${last:-0}
  peak=$(tail -n +"$w" "$out/$s.rss" | sort -n | tail -n1); peak=${peak:-0}
  verdict=ok
  if [ $rc -ne 0 ]; then verdict="exit $rc"; fi
  if grep -qE "ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: " "$out/$s.err"; then verdict="sanitizer report"; fi
  if grep -q "non-finite" "$out/$s.err"; then verdict="NaN"; fi
  if [ $((peak - warm)) -gt $margin_kb ]; then verdict="grew $(( (peak - warm) / 1024 )) MB after warm-up"; fi
  [ "$verdict" = ok ] || status=1
  printf '%-8s %6s %10s %10s %10s  %s\n' "$s" "$rc" $((warm / 1024)) $((last / 1024)) $((peak / 1024)) "$verdict"
  [ "$verdict" = ok ] || tail -n 20 "$out/$s.err"
done
exit $status

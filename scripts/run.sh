#!/usr/bin/env bash
# Starts the game in a window; with no display, plays the headless demo and says what happened.
set -euo pipefail
build=${1:-build}
bin="$build/app/craneyard"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  exec "$bin"
fi
echo "No display found: playing the headless demo instead (menu -> level -> next level)."
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
"$bin" --headless --dt 0.02 --data-dir "$data" --script scripts/demo.script

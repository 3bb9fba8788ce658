#!/usr/bin/env bash
# Renders the README's pictures from the committed scenes and models:
# scripts/screenshots.sh [BUILD] writes docs/screenshots/<scene>.png.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/app/craneyard"
mkdir -p docs/screenshots
for scene in giris oyun oyun2 vinc traktor yard; do
  "$bin" --headless --quiet --data-dir :memory: --scene "$scene" --screensize 960x540 --seconds 2 \
    --screenshot "docs/screenshots/$scene.png"
done

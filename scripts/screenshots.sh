#!/usr/bin/env bash
# Renders the README's pictures from the committed scenes and models:
# scripts/screenshots.sh [BUILD] writes docs/screenshots/<scene>.png, each after the
# first-time tips card is put away, as a returning player sees the scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="${1:-build}/app/craneyard"
mkdir -p docs/screenshots
script=$(mktemp)
trap 'rm -f "$script"' EXIT
for scene in giris oyun oyun2 vinc traktor yard; do
  case "$scene" in
    giris | yard) printf '@2s screenshot docs/screenshots/%s.png\nend\n' "$scene" > "$script" ;;
    *) printf '@0.5s click Tips/Panel/Ok\n+1.5s screenshot docs/screenshots/%s.png\nend\n' "$scene" > "$script" ;;
  esac
  "$bin" --headless --quiet --data-dir :memory: --scene "$scene" --screensize 960x540 --script "$script"
done

#!/usr/bin/env bash
# Rebuilds every model: assets/models/src/<name>.py run in Blender headless writes
# assets/models/<name>.glb. Blender is installed here only (building and playing
# use the committed files). `scripts/models.sh cone truck` rebuilds just those.
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
command -v blender >/dev/null 2>&1 || need+=(blender)
python3 -c "import numpy" 2>/dev/null || dpkg-query -W -f='${Status}' python3-numpy 2>/dev/null | grep -q "install ok installed" || need+=(python3-numpy)
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${need[@]}"
fi
names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for f in assets/models/src/*.py; do
    n=$(basename "$f" .py)
    [ "$n" = kit ] || [ "$n" = painting ] || names+=("$n")
  done
fi
for n in "${names[@]}"; do
  out=$(blender -b --factory-startup --python-exit-code 1 --python "assets/models/src/$n.py" 2>&1) || {
    echo "$out" | tail -20
    echo "model $n: failed"
    exit 1
  }
  echo "$out" | grep "^model " || true
done

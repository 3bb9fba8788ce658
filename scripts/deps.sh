#!/usr/bin/env bash
# Installs the Debian packages the build and tests need, only those missing.
set -euo pipefail
pkgs=(
  cmake ninja-build g++ pkg-config
  libbullet-dev libsdl2-dev libepoxy-dev libimgui-dev libopenal-dev libsqlite3-dev
  nlohmann-json3-dev libtomlplusplus-dev libcli11-dev libstb-dev libtinygltf-dev fonts-dejavu-core
  libgtest-dev libgmock-dev libbenchmark-dev universal-ctags
  libegl1-mesa-dev libgl1-mesa-dri libgles2 xvfb xauth glslang-tools
  clang libclang-rt-14-dev
)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"

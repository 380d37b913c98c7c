#!/usr/bin/env bash
# Shared by scripts/demo and scripts/test: installs whatever build and test package is missing,
# then configures and builds one tree. Source it; it defines gxv_install_deps and gxv_build.
set -euo pipefail

GXV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
GXV_PACKAGES=(
  build-essential cmake ninja-build pkg-config clang clang-format git
  libtiff-dev libpng-dev libjpeg62-turbo-dev libgsf-1-dev libgif-dev libimagequant-dev liblcms2-dev libexif-dev libgs-common
  libcli11-dev nlohmann-json3-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  libcpp-httplib-dev chromium chromium-driver python3-selenium
  libvips-tools libjpeg-turbo-progs libisal-dev
)

gxv_install_deps() {
  local missing=()
  for p in "${GXV_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# gxv_build DIR [cmake options...]: configure (once) and build the tree in DIR.
gxv_build() {
  local dir=$1; shift
  cmake -S "$GXV_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
}

#!/usr/bin/env bash
# Shared by scripts/demo, scripts/test and scripts/package: installs whatever package is missing,
# then configures and builds one tree. Source it; it defines gxv_install_deps, gxv_configure and
# gxv_build.
set -euo pipefail

GXV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# What building gxhost, the module and their libraries needs (scripts/demo installs only these;
# the build configures its tests too, hence GoogleTest), then everything the tests, benchmarks,
# manual page and Debian package add.
GXV_BUILD_PACKAGES=(
  build-essential cmake ninja-build pkg-config
  libtiff-dev libpng-dev libjpeg62-turbo-dev libgsf-1-dev libgif-dev libimagequant-dev liblcms2-dev libexif-dev
  libcli11-dev nlohmann-json3-dev libstb-dev libcpp-httplib-dev libisal-dev
  libgtest-dev libgmock-dev
)
GXV_PACKAGES=(
  "${GXV_BUILD_PACKAGES[@]}"
  clang clang-format git universal-ctags libgs-common libbenchmark-dev
  chromium chromium-driver python3-selenium
  libvips-tools libjpeg-turbo-progs
  help2man man-db dpkg-dev file
)

# gxv_install_deps [packages...]: installs those of the packages (default: all of GXV_PACKAGES)
# that are missing.
gxv_install_deps() {
  local missing=()
  [ $# -eq 0 ] && set -- "${GXV_PACKAGES[@]}"
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# gxv_configure DIR [cmake options...]: configures the tree in DIR (the options given change it).
gxv_configure() {
  local dir=$1; shift
  cmake -S "$GXV_ROOT" -B "$dir" -G Ninja "$@" >/dev/null
}

# gxv_build DIR [cmake options...]: configures and builds everything in DIR.
gxv_build() {
  gxv_configure "$@"
  cmake --build "$1" -j "$(nproc)"
}

#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
# Sourced by test.sh and run.sh.
packages=(cmake ninja-build g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
          libcairo2-dev libjpeg-dev libeigen3-dev libopenblas-serial-dev qt6-base-dev qt6-webengine-dev desktop-file-utils
          fonts-liberation2 binutils python3 python3-pil xdg-utils
          clang lld libclang-rt-dev llvm)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo=sudo
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

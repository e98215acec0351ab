#!/usr/bin/env bash
# Installs the Debian packages the project needs, only those missing.
set -euo pipefail
pkgs=(cmake g++ make pkg-config git
      libgtest-dev libgmock-dev googletest libbenchmark-dev
      clang libclang-rt-dev
      qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libgl-dev
      librtmidi-dev
      xvfb xauth)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO=sudo
  $SUDO apt-get update
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs to build and test,
# only those missing. Run as root, or as a user who may use sudo.
# Nothing is asked: the install runs non-interactively, without
# recommended packages, and a failed step is retried once (mirrors and
# the package lock fail now and then).
set -euo pipefail

pkgs=(
  # build
  cmake g++ make pkg-config git
  # tests and benchmarks
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  # the print tests read their PDF files back
  poppler-utils
  # fuzz targets (libFuzzer comes with clang's runtime); the format check
  clang libclang-rt-dev clang-format
  # the layer and documentation checks
  python3
  # the editor: Qt 6 Widgets, serial port, MIDI
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev qt6-svg-dev libgl-dev
  # the manual: Qt Help (QHelpEngine) and qhelpgenerator, which builds it
  qt6-tools-dev qt6-tools-dev-tools qt6-documentation-tools
  librtmidi-dev libjack-jackd2-dev
  # the MIDI tests run a JACK server with the dummy driver
  jackd2
  # the package check (tools/check-package.sh): building the .deb (CPack's
  # dependency list needs dpkg-shlibdeps and file), its checkers, the
  # manual pages
  dpkg-dev file lintian desktop-file-utils appstream man-db
)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "setup-debian: all packages are installed"
  exit 0
fi
echo "setup-debian: installing ${missing[*]}"

SUDO=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "setup-debian: run this as root, or install sudo; missing packages: ${missing[*]}" >&2
    exit 1
  fi
  SUDO=(sudo)
fi

apt_get() {
  "${SUDO[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q \
    -o DPkg::Lock::Timeout=300 -o Dpkg::Use-Pty=0 \
    -o Dpkg::Options::=--force-confdef -o Dpkg::Options::=--force-confold "$@" </dev/null
}

retry_once() {
  "$@" && return 0
  echo "setup-debian: '$*' failed; retrying once in 10 s" >&2
  sleep 10
  "$@"
}

retry_once apt_get update
if ! apt_get install --no-install-recommends "${missing[@]}"; then
  echo "setup-debian: install failed; refreshing the package lists and retrying once in 10 s" >&2
  sleep 10
  apt_get update || true
  apt_get install --no-install-recommends --fix-missing "${missing[@]}"
fi

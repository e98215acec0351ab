#!/usr/bin/env bash
# Configures and builds everything into build/ (the same build the README's
# first command makes, so nothing is built twice) and runs every test
# suite: the core and command-line suites, the fuzz corpora and the GUI
# suites (offscreen, no display needed). The benchmarks are built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
# MORVELIN_WERROR=ON (as .ci/run sets it) makes every compiler warning an
# error; without it warnings are only shown.
cmake -S . -B build -DMORVELIN_WERROR="${MORVELIN_WERROR:-OFF}"
cmake --build build -j"$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir build --output-on-failure --no-tests=error \
  --timeout 300 -j"$jobs"

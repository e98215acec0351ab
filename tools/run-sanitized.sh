#!/usr/bin/env bash
# Builds the core, the command-line tool and their tests with ASan and
# UBSan into build-asan/ and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVELIN_SANITIZE=ON \
      -DMORVELIN_BUILD_GUI=OFF -DMORVELIN_BUILD_BENCH=OFF
cmake --build build-asan -j"$(nproc)"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$(nproc)"

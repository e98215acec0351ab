#!/usr/bin/env bash
# Every suite (core, command line, the fuzz corpora, which ctest runs as
# ordinary tests, and the GUI suites offscreen) built with
# AddressSanitizer and UndefinedBehaviorSanitizer into build-asan/; any
# report fails the run. Leaks in libraries we do not own are listed in
# tools/lsan.supp; the full malloc stacks it needs to match them cost a
# few seconds.
#
# Then, when clang is installed and tests/fuzz exists, the whole tree is
# built with clang into build-fuzz/ (so that what clang refuses shows
# here), and the libFuzzer targets (every target named fuzz_*) each
# runs for MORVELIN_FUZZ_SECONDS seconds (default 20; 0 skips this step),
# starting from its seed corpus tests/fuzz/corpus/<name>/ (fuzz_<name>)
# when there is one. New inputs go to build-fuzz/corpus/, crashes to
# build-fuzz/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DMORVELIN_SANITIZE=ON \
      -DMORVELIN_BUILD_GUI=ON -DMORVELIN_BUILD_BENCH=OFF -DMORVELIN_BUILD_FUZZ=OFF
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1:fast_unwind_on_malloc=0 \
LSAN_OPTIONS="suppressions=$PWD/tools/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
QT_QPA_PLATFORM=offscreen \
  ctest --test-dir build-asan --output-on-failure --no-tests=error --timeout 600 -j"$jobs"

fuzz_seconds="${MORVELIN_FUZZ_SECONDS:-20}"
if [ "$fuzz_seconds" = 0 ] || [ ! -f tests/fuzz/CMakeLists.txt ]; then
  exit 0
fi
if ! command -v clang++ >/dev/null 2>&1; then
  echo "run-sanitized: clang++ not found; libFuzzer targets not built"
  exit 0
fi

# The libraries are instrumented too, so that the fuzzer sees their
# coverage and a sanitizer report in them stops the run.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined" \
      -DMORVELIN_BUILD_FUZZ=ON -DMORVELIN_BUILD_GUI=OFF -DMORVELIN_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$jobs"
# The target list: "... fuzz_x" lines from make, "fuzz_x: phony" from ninja.
mapfile -t targets < <(cmake --build build-fuzz --target help |
  sed -n -e 's/^\.\.\. \(fuzz_[A-Za-z0-9_]*\).*/\1/p' -e 's/^\(fuzz_[A-Za-z0-9_]*\): .*/\1/p' |
  sort -u)
if [ ${#targets[@]} -eq 0 ]; then
  echo "run-sanitized: no fuzz_* targets"
  exit 0
fi
mkdir -p build-fuzz/artifacts

# Runs one fuzzer; its output goes to build-fuzz/<target>.log.
fuzz_one() {
  local t="$1" exe="build-fuzz/$1" d
  local seeds=()
  for d in "tests/fuzz/corpus/$t" "tests/fuzz/corpus/${t#fuzz_}"; do
    [ -d "$d" ] && seeds+=("$d")
  done
  mkdir -p "build-fuzz/corpus/$t"
  "$exe" -max_total_time="$fuzz_seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
         -artifact_prefix="build-fuzz/artifacts/$t-" "build-fuzz/corpus/$t" "${seeds[@]}" \
         >"build-fuzz/$t.log" 2>&1 </dev/null
}

# The fuzzers run side by side, one per core.
for t in "${targets[@]}"; do
  [ -x "build-fuzz/$t" ] || { echo "run-sanitized: build-fuzz/$t was not built" >&2; exit 1; }
done
echo "== fuzzing ${targets[*]} for ${fuzz_seconds} s each"
# Each run leaves its exit status in build-fuzz/<target>.status.
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  rm -f "build-fuzz/$t.status"
  { fuzz_one "$t"; echo $? >"build-fuzz/$t.status"; } &
done
wait
failed=0
for t in "${targets[@]}"; do
  if [ "$(cat "build-fuzz/$t.status" 2>/dev/null)" = 0 ]; then
    echo "$t: $(grep -E '^stat::number_of_executed_units' "build-fuzz/$t.log" || echo "no stats")"
  else
    tail -n 60 "build-fuzz/$t.log" >&2
    echo "run-sanitized: $t found a fault; the input is in build-fuzz/artifacts/" >&2
    failed=1
  fi
done
exit "$failed"

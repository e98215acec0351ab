#!/usr/bin/env bash
# Fails when any C++ source of the tree differs from what clang-format
# (the project's .clang-format) would write; lists the files to mend with
# `clang-format -i`.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=()
while IFS= read -r -d '' f; do
  if clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then :; else bad+=("$f"); fi
done < <(git ls-files -z '*.cpp' '*.h')
if [ ${#bad[@]} -ne 0 ]; then
  echo "check-format: these files need clang-format -i:" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi
echo "check-format: every source is formatted"

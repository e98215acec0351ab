#!/usr/bin/env bash
# morvelin-cli convert of a large plain program against gzip -c of the
# same file: whole processes, run in turn (convert, gzip, convert, ...)
# so both see the same machine, and the medians of the wall times; with
# the largest resident size of convert and that per module.
#
#   bench/convert_bench.sh [BUILD] [MODULES] [RUNS]
#
# BUILD is the build folder (default build), MODULES the program's size
# (default 100000), RUNS the runs of each (default 9). The program is the
# one scale_bench reads (scale_bench --write-program; SCALE_BENCH names
# another scale_bench, e.g. to time an older build's tool on it).
set -euo pipefail
build="${1:-build}"
modules="${2:-100000}"
runs="${3:-9}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The tool reads the settings; give it a folder of its own.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME"

"${SCALE_BENCH:-$build/scale_bench}" --write-program "$modules" "$work/in.ndr"
bytes=$(stat -c %s "$work/in.ndr")

for ((i = 0; i < runs; i++)); do
  /usr/bin/time -f "%e %M" -o "$work/t" "$build/morvelin-cli" convert "$work/in.ndr" "$work/out.ndr" \
    >/dev/null 2>&1
  cat "$work/t" >>"$work/convert"
  /usr/bin/time -f "%e %M" -o "$work/t" sh -c 'gzip -c "$1" >"$2"' sh "$work/in.ndr" "$work/out.gz"
  cat "$work/t" >>"$work/gzip"
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
convert_s=$(cut -d' ' -f1 "$work/convert" | median)
gzip_s=$(cut -d' ' -f1 "$work/gzip" | median)
rss_kb=$(cut -d' ' -f2 "$work/convert" | median)
echo "program: $modules modules, $bytes bytes; $runs runs each"
echo "convert: median $convert_s s, resident $((rss_kb / 1024)) MB," \
     "$((rss_kb * 1024 / modules)) bytes per module"
echo "gzip -c: median $gzip_s s"

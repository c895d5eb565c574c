#!/usr/bin/env bash
# Window benchmark, offscreen: the synthetic 1,000,000-record dump as the
# start-up target (scan end to painted tree, the longest GUI stall, header
# sorts, Expand All, selecting everything, the selection's totals, memory),
# then the File View on it (limit 1,000 and ALL, re-sorting, a keystroke
# during a load, scrolling, the duplicate pass, memory per listed row, Apply
# Filter in path mode); a folder of 100,000 files whose group node is opened;
# a result file of 1,000,000 records with 10,000 extensions whose file types
# are filled, sorted by type name, and whose 300,000 ".log" files are
# selected; the languages and the look (catalogue load, a live language
# switch, a theme switch, the update check's GUI stalls); the treemap panel (hover, click, zoom, redraws, outlines, image
# export); and a dump of 2,000,000 records drawn without stalling the window. The window's
# memory for a result is set beside the job's for the same target (the job
# holds the same stores without a window). Last, on a virtual display, the
# window against QDirStat's on the generated tree of 200,000 files: start
# until scanned and shown, and peak memory. With PLENOVA_BENCH_10M=1 also an
# ncdu export of 10,010,101 generated records (about 600 MB, made once):
# the job's time and memory, then the window's load.
#   bench/run-window.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
mkdir -p "$data/config"
dump="$data/synthetic-1M-v2.mft"
if [ ! -f "$dump" ]; then  # the micro-benchmark writes it
  PLENOVA_BENCH_DATA=$data "$build/bench/mft_pass_bench" --benchmark_filter=BM_MftReadOnly \
    --benchmark_min_time=0.01 >/dev/null
fi
wide="$data/wide-100k-v2"
if [ ! -f "$wide/.complete" ]; then
  rm -rf "$wide" && mkdir -p "$wide"
  # One byte each: files of no size have no treemap tiles.
  (cd "$wide" && seq -f "f%06g" 1 100000 | xargs truncate -s 1 && touch .complete)
fi

peak_kib() { { /usr/bin/time -v "$@" >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}'; }

run() {  # target [--wide]
  "$build/bench/window-bench" "$@" 2>/dev/null
  local job base
  job=$(peak_kib "$build/src/plenova" "$1" --summary "--configfolder=$data/config")
  base=$(peak_kib "$build/src/plenova" --version)
  echo "| the job's memory for the same result (peak of plenova --summary − of plenova --version) | $(( (job - base) / 1024 )) MiB | — |"
}

run "$dump"
# The dump compared with its own CSV export, as with an earlier scan of it.
dumpcsv="$data/synthetic-1M-v2.csv"
[ -f "$dumpcsv" ] || "$build/src/plenova" "$dump" --export="$dumpcsv" \
  "--configfolder=$data/config" >/dev/null
"$build/bench/window-bench" "$dump" --compare "$dumpcsv" 2>/dev/null | sed -n '/compared with/,$p'
run "$wide" --wide
types="$data/types-1M.csv"
[ -f "$types" ] || python3 "$(dirname "$0")/window/make_types_csv.py" "$types"
run "$types" --types
# The languages and the look on the 1,000,000-record window: a 2,000-text
# catalogue, the open window put into German and back, the theme switched,
# and the GUI's longest stall during an update check against a local server.
"$build/bench/window-bench" "$dump" --settings 2>/dev/null | sed -n '/^Settings/,$p'
# A dump of 2,000,000 records (made by the benchmark when missing): the scan,
# the load and the treemap drawn on a worker.
"$build/bench/window-bench" "$data/synthetic-2M.mft" --large 2000000 2>/dev/null

if [ "${PLENOVA_BENCH_10M:-0}" = 1 ]; then
  large="$data/large-10M.json"
  [ -f "$large" ] || python3 "$(dirname "$0")/window/make_large_json.py" 10000000 "$large"
  echo
  /usr/bin/time -f "job on $large: %e s, peak %M KiB" \
    "$build/src/plenova" "$large" --summary --configfolder="$data/config" >/dev/null
  "$build/bench/window-bench" "$large" --large 2>/dev/null
fi

tree="$data/tree-200000"
[ -f "$tree/.tree-complete" ] || "$build/tools/make-tree" "$tree" 200000 >/dev/null
echo
echo "Window against QDirStat on $tree (200,000 files), warm cache, 5 runs each"
xvfb-run -a -s "-screen 0 1400x900x24" python3 "$(dirname "$0")/window/compare_window.py" \
  "$build/src/plenova" "$tree" 5

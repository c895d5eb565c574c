#!/usr/bin/env bash
# Folder-walk benchmark: `plenova --summary` (the command-line job a user
# runs) against du, gdu and ncdu on generated trees of 200,000 and 1,000,000
# files and on a real installed tree ($PLENOVA_BENCH_REAL_TREE, default /usr),
# with hyperfine; peak memory from /usr/bin/time. Warm cache first; then, when
# this user may drop the page cache (root), cold-cache tables of their own for
# the 200,000-file tree and the real tree (PLENOVA_BENCH_COLD=0 skips them).
# Generated trees are kept in $PLENOVA_BENCH_DATA (default BUILD/bench-data)
# and made again only when missing.
#   bench/run-walk.sh [BUILD-FOLDER] [FILES...]
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200000 1000000)
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
real=${PLENOVA_BENCH_REAL_TREE:-/usr}
mkdir -p "$data"

# bench_tree TITLE TREE CACHE(warm|cold) RUNS
bench_tree() {
  local title=$1 tree=$2 cache=$3 runs=$4
  local commands=("$build/src/plenova $tree --summary --configfolder=$data/config"
                  "du -s $tree" "gdu -n -p $tree" "ncdu -0 -o /dev/null $tree")
  local names=(plenova "du -s" "gdu -n -p" "ncdu -0 -o /dev/null")
  local args=(-N -i --runs "$runs")
  if [ "$cache" = cold ]; then
    args=(-i --runs "$runs" --prepare "sync; echo 3 > /proc/sys/vm/drop_caches")
  else
    args+=(--warmup 2)
  fi
  for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  local json
  json=$(mktemp)
  hyperfine "${args[@]}" --export-json "$json" >/dev/null
  local rss=()
  for cmd in "${commands[@]}"; do
    rss+=("$( { /usr/bin/time -v $cmd >/dev/null || true; } 2>&1 | awk '/Maximum resident/ {print $6}')")
  done
  local records
  records=$(find "$tree" -xdev 2>/dev/null | wc -l)
  python3 - "$json" "$title" "$cache" "$runs" "$records" "${rss[@]}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
title, cache, count, records = sys.argv[2], sys.argv[3], int(sys.argv[4]), int(sys.argv[5])
rss = [int(x or 0) for x in sys.argv[6:10]]
ours = runs[0]["median"]
print(f"\n{title} ({records:,} entries), {cache} cache, {count} runs")
print("| tool | median | min–max | Plenova ÷ tool | peak RSS | bytes/entry |")
print("|---|---|---|---|---|---|")
for r, kib in zip(runs, rss):
    print(f"| {r['command']} | {r['median']*1000:.0f} ms | {r['min']*1000:.0f}–{r['max']*1000:.0f} ms "
          f"| {ours / r['median']:.2f} | {kib/1024:.1f} MiB | {kib*1024/records:.0f} |")
PY
  rm -f "$json"
}

for files in "${sizes[@]}"; do
  "$build/tools/make-tree" "$data/tree-$files" "$files"
  bench_tree "Folder walk, $files files" "$data/tree-$files" warm 10
done
[ -d "$real" ] && bench_tree "Folder walk, real tree $real" "$real" warm 10

if [ "${PLENOVA_BENCH_COLD:-1}" != 0 ] && [ -w /proc/sys/vm/drop_caches ]; then
  small=${sizes[0]}
  bench_tree "Folder walk, $small files" "$data/tree-$small" cold 3
  [ -d "$real" ] && bench_tree "Folder walk, real tree $real" "$real" cold 3
fi

#!/usr/bin/env bash
# Folder-walk benchmark: `plenova --summary` (the command-line job a user
# runs) against du, gdu and ncdu on generated trees of 200,000 and 1,000,000
# files, warm cache, with hyperfine; peak memory from /usr/bin/time. Trees are kept in $PLENOVA_BENCH_DATA (default
# BUILD/bench-data) and made again only when missing.
#   bench/run-walk.sh [BUILD-FOLDER] [FILES...]
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(200000 1000000)
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
mkdir -p "$data"

for files in "${sizes[@]}"; do
  tree="$data/tree-$files"
  "$build/tools/make-tree" "$tree" "$files"
  json=$(mktemp)
  hyperfine -N --warmup 2 --runs 10 --export-json "$json" \
    -n plenova "$build/src/plenova $tree --summary --configfolder=$data/config" \
    -n "du -s" "du -s $tree" \
    -n "gdu -n -p" "gdu -n -p $tree" \
    -n "ncdu -0 -o /dev/null" "ncdu -0 -o /dev/null $tree" >/dev/null
  declare -A rss=()
  for cmd in "$build/src/plenova $tree --summary --configfolder=$data/config" "du -s $tree" "gdu -n -p $tree" "ncdu -0 -o /dev/null $tree"; do
    rss["$cmd"]=$( { /usr/bin/time -v $cmd >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}')
  done
  records=$(( $(find "$tree" | wc -l) ))
  python3 - "$json" "$files" "$records" \
    "${rss["$build/src/plenova $tree --summary --configfolder=$data/config"]}" "${rss["du -s $tree"]}" \
    "${rss["gdu -n -p $tree"]}" "${rss["ncdu -0 -o /dev/null $tree"]}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
files, records = int(sys.argv[2]), int(sys.argv[3])
rss = [int(x) for x in sys.argv[4:8]]
ours = runs[0]["median"]
print(f"\nFolder walk, {files:,} files ({records:,} entries), warm cache, 10 runs")
print(f"| tool | median | min–max | Plenova ÷ tool | peak RSS | bytes/entry |")
print(f"|---|---|---|---|---|---|")
for r, kib in zip(runs, rss):
    print(f"| {r['command']} | {r['median']*1000:.0f} ms | {r['min']*1000:.0f}–{r['max']*1000:.0f} ms "
          f"| {ours / r['median']:.2f} | {kib/1024:.1f} MiB | {kib*1024/records:.0f} |")
PY
  rm -f "$json"
done

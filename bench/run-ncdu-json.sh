#!/usr/bin/env bash
# Reading a JSON export of ncdu: `plenova FILE --summary` against `ncdu -f`
# and `gdu -f` reading the same file (ncdu's own export of the generated
# 1,000,000-file tree, plain and gzip-compressed), with hyperfine; peak
# memory from /usr/bin/time beside Plenova's walk of the tree itself.
#   bench/run-ncdu-json.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
files=1000000
tree=$data/tree-$files
json=$data/tree-$files.ncdu.json
mkdir -p "$data"
"$build/tools/make-tree" "$tree" "$files"
[ -s "$json" ] || ncdu -e -o "$json" "$tree" 2>/dev/null
[ -s "$json.gz" ] || gzip -k -c "$json" > "$json.gz"
items=$(grep -c '"name"' "$json")
echo "ncdu export of $tree: $items items, $(du -m "$json" | cut -f1) MB ($(du -m "$json.gz" | cut -f1) MB gzip)"

plenova="$build/src/plenova"
config="--configfolder=$data/config"
commands=("$plenova $json --summary $config" "$plenova $json.gz --summary $config"
          "ncdu -f $json -o /dev/null" "gdu -n -p -s -f $json")
names=("plenova (json)" "plenova (json.gz)" "ncdu -f -o /dev/null" "gdu -n -p -s -f")
args=(-N -i --warmup 1 --runs 5)
for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
out=$(mktemp)
hyperfine "${args[@]}" --export-json "$out" >/dev/null
rss=()
for cmd in "${commands[@]}" "$plenova $tree --summary $config"; do
  rss+=("$( { /usr/bin/time -v $cmd >/dev/null || true; } 2>&1 | awk '/Maximum resident/ {print $6}')")
done
python3 - "$out" "$items" "${rss[@]}" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
items = int(sys.argv[2])
rss = [int(x or 0) for x in sys.argv[3:]]
print(f"\n| reader | median | min–max | items/s | Plenova ÷ tool | peak RSS |")
print("|---|---|---|---|---|---|")
ours = runs[0]["median"]
for r, kib in zip(runs, rss):
    print(f"| {r['command']} | {r['median']*1000:.0f} ms | {r['min']*1000:.0f}–{r['max']*1000:.0f} ms "
          f"| {items / r['median'] / 1e6:.2f} M | {ours / r['median']:.2f} | {kib/1024:.1f} MiB |")
print(f"| plenova walking the tree itself | | | | | {rss[-1]/1024:.1f} MiB |")
PY
rm -f "$out"

# ncdu reading the file into its browser, which the table above cannot time.
echo
echo "| reader | median | min–max | peak RSS |"
echo "|---|---|---|---|"
python3 "$(dirname "$0")/ncdu_browser_time.py" "$json" 5

#!/usr/bin/env bash
# Comparing two scans of the generated 1,000,000-file tree: the tree against
# its own CSV export as the baseline. The matching's cost is what the
# comparison adds to the two scans it needs (the tree's and the baseline's),
# each timed alone (medians of hyperfine); peak memory from /usr/bin/time.
#   bench/run-compare.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
files=1000000
tree=$data/tree-$files
baseline=$data/tree-$files.baseline.csv
mkdir -p "$data"
"$build/tools/make-tree" "$tree" "$files"
plenova="$build/src/plenova"
config="--configfolder=$data/config"
[ -s "$baseline" ] || "$plenova" "$tree" "--export=$baseline" "$config"

commands=("$plenova $tree --summary $config" "$plenova $baseline --summary $config"
          "$plenova $tree --compare=$baseline --summary $config")
names=("scan" "baseline" "scan + baseline + comparison")
args=(-N -i --warmup 1 --runs 5)
for i in "${!commands[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
out=$(mktemp)
hyperfine "${args[@]}" --export-json "$out" >/dev/null
echo
echo "Comparing two scans of $tree ($files files; the baseline is its CSV export)"
echo "| run | median | peak memory |"
echo "|---|---|---|"
for i in "${!commands[@]}"; do
  median=$(python3 -c "import json,sys; print('%.2f s' % json.load(open(sys.argv[1]))['results'][int(sys.argv[2])]['median'])" "$out" "$i")
  # shellcheck disable=SC2086
  peak=$({ /usr/bin/time -v ${commands[$i]} >/dev/null; } 2>&1 | awk '/Maximum resident/ {print $6}')
  echo "| ${names[$i]} | $median | $((peak / 1024)) MiB |"
done
python3 - "$out" <<'PY'
import json, sys
r = [x['median'] for x in json.load(open(sys.argv[1]))['results']]
print(f"\nthe matching itself: {r[2] - r[0] - r[1]:.2f} s (target ≤ 1 s)")
PY
rm -f "$out"

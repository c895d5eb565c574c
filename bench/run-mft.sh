#!/usr/bin/env bash
# MFT benchmark: a real NTFS image of 100,000 files (built once with the
# fixture tools, needs root and FUSE) scanned by `plenova --summary` as an
# image and as a dump, against The Sleuth Kit's `fls -r -p` on the image and
# against walking the same volume through an ntfs-3g mount (du -s, Plenova's
# walk); then the synthetic 1,000,000-record dump and image. Warm cache.
#   bench/run-mft.sh [BUILD-FOLDER]
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "$0")" && pwd)
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
mkdir -p "$data/fixtures" "$data/config"
plenova="$build/src/plenova"
config="--configfolder=$data/config"

table() {  # json title records
  python3 - "$@" <<'PY'
import json, sys
runs = json.load(open(sys.argv[1]))["results"]
title, records = sys.argv[2], int(sys.argv[3])
ours = runs[0]["median"]
print(f"\n{title}, warm cache, {len(runs[0]['times'])} runs")
print("| command | median | min–max | Plenova ÷ command | records/s |")
print("|---|---|---|---|---|")
for r in runs:
    print(f"| {r['command']} | {r['median']*1000:.0f} ms | {r['min']*1000:.0f}–{r['max']*1000:.0f} ms "
          f"| {ours / r['median']:.2f} | {records / r['median'] / 1e6:.2f} M |")
PY
}

if fixture=$("$here/../tools/ntfs-fixture/build-ntfs-fixture.sh" "$here/fixtures/bench-100k.fixture" \
             "$data/fixtures" "$build/tools/make-fixture-dumps" 2>/dev/null); then
  image="$fixture/image.img"
  dump="$fixture/dump-voldata2.mft"
  records=$(( $(stat -c %s "$fixture/table.raw") / 1024 ))
  mnt=$(mktemp -d)
  ntfs-3g -o ro "$image" "$mnt"
  trap 'umount "$mnt" 2>/dev/null; rmdir "$mnt"' EXIT
  json=$(mktemp)
  hyperfine -N --warmup 2 --runs 10 --export-json "$json" \
    -n "plenova image --summary" "$plenova $image --summary $config" \
    -n "plenova dump --summary" "$plenova $dump --summary $config" \
    -n "fls -r -p image" "fls -r -p $image" \
    -n "du -s (ntfs-3g mount)" "du -s $mnt" \
    -n "Plenova walk (ntfs-3g mount)" "$build/bench/walk-summary $mnt" >/dev/null
  table "$json" "NTFS image of 100,000 files ($records MFT records)" "$records"
  rm -f "$json"
else
  echo "NTFS image benchmark skipped: the fixture cannot be built here (needs root, FUSE, ntfs-3g)."
fi

# The synthetic million-record table written by the micro-benchmarks; once
# more without carrying the latest file dates up to the folders, the part of
# the totals that visits every record.
if [ -f "$data/synthetic-1M-v2.mft" ]; then
  mkdir -p "$data/config-nodates"
  printf '[frmPlenovaMain]\r\nShowMaxModifiedDate=0\r\n' > "$data/config-nodates/Plenova3.ini"
  json=$(mktemp)
  hyperfine -N --warmup 1 --runs 5 --export-json "$json" \
    -n "plenova synthetic dump --summary" "$plenova $data/synthetic-1M-v2.mft --summary $config" \
    -n "plenova synthetic image --summary" "$plenova $data/synthetic-1M-v2.img --summary $config" \
    -n "plenova synthetic dump --summary, ShowMaxModifiedDate=0" \
       "$plenova $data/synthetic-1M-v2.mft --summary --configfolder=$data/config-nodates" >/dev/null
  table "$json" "Synthetic table of 1,000,000 records" 1000000
  rm -f "$json"
fi

#!/usr/bin/env bash
# The permanent delete against rm -rf on the same generated tree of
# 100,000 files (made again before every run), and Move to Trash of a
# folder of 100,000 files. Usage: bench/run-shell.sh [BUILD_DIR]
set -euo pipefail
build=${1:-build-release}
data=${PLENOVA_BENCH_DATA:-$build/bench-data}
mkdir -p "$data"
tree=$data/delete-tree
cmake --build "$build" --target delete-tree make-tree >/dev/null
echo "## Permanent delete of 100,000 files against rm -rf"
hyperfine --runs 5 --prepare "rm -rf '$tree'; '$build/tools/make-tree' '$tree' 100000 >/dev/null" \
  "'$build/bench/delete-tree' '$tree'" "rm -rf '$tree'"
rm -rf "$tree"

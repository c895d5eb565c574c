#!/usr/bin/env bash
# Runs every fuzz target for SECONDS on a copy of its seed corpus; a crash,
# leak or hang stops the run with the target's report and the input saved
# under FUZZ-BUILD/findings/.
#   tests/fuzz/run-fuzzers.sh FUZZ-BUILD [SECONDS] [TARGET...]
set -euo pipefail
build=$1
seconds=${2:-60}
shift 2 || shift $#
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_mft_record fuzz_mft_dump fuzz_boot_sector fuzz_csv_import fuzz_ncdu_import
                                     fuzz_filter fuzz_ini fuzz_markup fuzz_command_line
                                     fuzz_message_catalogue)
mkdir -p "$build/findings"
export QT_QPA_PLATFORM=offscreen
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  mkdir -p "$corpus"
  cp -n "$here/corpus/$t/"* "$corpus/" 2>/dev/null || true
  echo "== $t ($seconds s)"
  "$build/tests/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
    -artifact_prefix="$build/findings/$t-" -print_final_stats=1 "$corpus" 2>&1 |
    grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss|==[0-9]+==ERROR|SUMMARY|Done)' || true
  if ls "$build/findings/$t-"* >/dev/null 2>&1; then
    echo "$t: findings in $build/findings" >&2
    exit 1
  fi
done

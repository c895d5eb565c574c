#!/usr/bin/env bash
# The catalogues follow the code: po/plenova.pot is what the extraction
# gives today (a text marked, changed or dropped without `make pot` fails
# here), and every po/*.po has every text of it translated, none fuzzy, and
# passes msgfmt's checks of format marks and header.
set -euo pipefail

source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$source_dir/po/extract-texts.sh" "$work/now.pot"
# The creation date is the one line that differs from run to run.
without_date() { grep -v '^"POT-Creation-Date:' "$1"; }
if ! diff -u <(without_date "$source_dir/po/plenova.pot") <(without_date "$work/now.pot") \
    >"$work/pot.diff"; then
    head -40 "$work/pot.diff" >&2
    fail "po/plenova.pot is stale: run make pot"
fi

for po in "$source_dir"/po/*.po; do
    name=$(basename "$po")
    stats=$(LC_ALL=C msgfmt --check --statistics -o /dev/null "$po" 2>&1) ||
        fail "$name: msgfmt --check: $stats"
    case $stats in
        *untranslated* | *fuzzy*) fail "$name: $stats" ;;
    esac
    # Every text of the template is there (and not only as obsolete).
    LC_ALL=C msgcmp "$po" "$source_dir/po/plenova.pot" 2>"$work/msgcmp" ||
        { head -20 "$work/msgcmp" >&2; fail "$name lacks texts of the template"; }
    echo "$name: $stats"
done

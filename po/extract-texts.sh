#!/bin/sh
# Writes the catalogue template of every marked interface text: Tr("...")
# where a text is shown, TrNoop("...") where one is written down to be
# shown later, and the captions handed to the action makers.
# Usage: po/extract-texts.sh OUTPUT.pot   (run from the repository's root)
set -eu
out=${1:?usage: extract-texts.sh OUTPUT.pot}
cd "$(dirname "$0")/.."
find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort |
    xgettext --from-code=UTF-8 --language=C++ --files-from=- \
        --keyword=Tr --keyword=TrNoop --keyword=NewAction:2 --keyword=NewListAction:3 \
        --add-location=file --sort-output --no-wrap \
        --package-name=Plenova --msgid-bugs-address="Plenova developers" \
        --output="$out"

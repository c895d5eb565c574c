#!/usr/bin/env bash
# The Debian package as a user meets it: built from the build folder,
# checked by lintian, desktop-file-validate and appstreamcli, installed with
# dpkg, run (--version, a job, the window on a virtual display) and purged
# again, after which none of its files and nothing new in the shared
# desktop folders is left. Needs root and a machine without Plenova
# installed; skipped (77) otherwise.
set -euo pipefail

build=${1:?build folder}
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
[ "$(id -u)" -eq 0 ] || { echo "skipped: needs root to install a package"; exit 77; }
if dpkg-query -W -f='${db:Status-Status}' plenova 2>/dev/null | grep -q installed; then
    echo "skipped: a Plenova package is installed on this machine"; exit 77
fi

work=$(mktemp -d)
trap 'dpkg --purge plenova >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

package=$("$source_dir/scripts/make-deb.sh" "$build" "$work/out")

lintian --fail-on error "$package" 2>&1 | grep -v 'root privileges' || true
lintian --fail-on error "$package" >/dev/null 2>&1 || fail "lintian reports errors"
mkdir "$work/unpacked"
dpkg-deb -x "$package" "$work/unpacked"
desktop-file-validate "$work/unpacked/usr/share/applications/plenova.desktop" ||
    fail "desktop-file-validate"
if appstreamcli validate --no-net "$work/unpacked/usr/share/metainfo/plenova.metainfo.xml" |
    grep '^E:'; then
    fail "appstreamcli reports errors"
fi

shared_listing() {
    find /usr/share/applications /usr/share/mime /usr/share/icons/hicolor /usr/share/metainfo \
        /usr/share/man/man1 /usr/share/bash-completion /usr/share/zsh /usr/bin \
        -maxdepth 3 2>/dev/null | sort
}
shared_listing > "$work/before"

dpkg -i "$package" >/dev/null || fail "dpkg -i"
dpkg -L plenova > "$work/files"

# A private home: the runs write no configuration or registration of the machine's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_DATA_HOME=$work/home/.local/share
mkdir -p "$HOME"
[ "$(/usr/bin/plenova --version)" = "Plenova $(dpkg-query -W -f='${Version}' plenova)" ] ||
    fail "plenova --version"
summary=$(/usr/bin/plenova /usr/share/doc/plenova --summary=bytes --configfolder="$work/config")
echo "$summary" | grep -q '/usr/share/doc/plenova$' || fail "the job printed: $summary"
xvfb-run -a -s "-screen 0 1024x768x24" /usr/bin/plenova --configfolder="$work/config" \
    --screenshot="$work/window.png" /usr/share/doc/plenova || fail "the window"
[ -s "$work/window.png" ] || fail "no screenshot of the window"
man -l "$work/unpacked/usr/share/man/man1/plenova.1.gz" >/dev/null 2>&1 ||
    [ ! -x /usr/bin/man ] || fail "the manual page"

dpkg --purge plenova >/dev/null || fail "dpkg --purge"
while read -r file; do
    [ -d "$file" ] && continue
    [ -e "$file" ] && fail "left behind: $file"
done < "$work/files"
shared_listing > "$work/after"
diff "$work/before" "$work/after" || fail "the shared folders changed"
echo "ok: $(basename "$package") built, checked, installed, run and purged"

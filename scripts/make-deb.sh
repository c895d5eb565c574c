#!/usr/bin/env bash
# Builds a Debian package of Plenova from a configured build folder: the
# program (stripped) and what `cmake --install` puts beside it under /usr,
# the window library beside it, the manual page compressed, the copyright and changelog Debian asks for,
# and the dependencies dpkg-shlibdeps finds in the program's own shared
# libraries (never the build's or the tests' packages).
#
# usage: scripts/make-deb.sh BUILD_DIR OUTPUT_DIR
# Prints the path of the package it wrote.
set -euo pipefail

build=${1:?build folder}
out=${2:?output folder}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
maintainer="Plenova Developers <developers@plenova.invalid>"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || { echo "make-deb: $build is not a configured build folder" >&2; exit 1; }
architecture=$(dpkg --print-architecture)

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
root=$stage/root

cmake --build "$build" --target plenova plenova-data >&2
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null

# The window library: loaded by the program when a window opens.
ui_module=$(find "$root/usr/lib" -name plenova-ui.so)
[ -n "$ui_module" ] || { echo "make-deb: the window library was not installed" >&2; exit 1; }
strip --strip-unneeded --remove-section=.comment --remove-section=.note \
    "$root/usr/bin/plenova" "$ui_module"
gzip -9n "$root/usr/share/man/man1/plenova.1"

doc=$root/usr/share/doc/plenova
mkdir -p "$doc"
cat > "$doc/copyright" <<EOF
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Plenova
Upstream-Contact: $maintainer

Files: *
Copyright: 2026 The Plenova developers
License: Plenova
 All rights reserved by the Plenova developers. The program may be installed
 and run; no other permission is granted.
EOF
{
    echo "plenova ($version) unstable; urgency=medium"
    echo
    echo "  * Package built from the source tree."
    echo
    echo " -- $maintainer  $(LC_ALL=C date -R -u)"
} | gzip -9n > "$doc/changelog.gz"

# Every file readable, folders and the program executable: whatever the
# umask of the build was.
find "$root" -type d -exec chmod 0755 {} +
find "$root" -type f -exec chmod 0644 {} +
chmod 0755 "$root/usr/bin/plenova"

# dpkg-shlibdeps reads the package's name from a control file of a source tree.
mkdir -p "$stage/debian"
printf 'Source: plenova\n\nPackage: plenova\nArchitecture: any\n' > "$stage/debian/control"
depends=$(cd "$stage" && dpkg-shlibdeps -O -e root/usr/bin/plenova -e "${ui_module#"$stage"/}" 2>/dev/null |
          sed -n 's/^shlibs:Depends=//p')
# Qt's platform plugins are loaded at run time, not linked.
depends="$depends, qt6-qpa-plugins"

mkdir -p "$root/DEBIAN"
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) > "$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/md5sums"
cat > "$root/DEBIAN/control" <<EOF
Package: plenova
Version: $version
Architecture: $architecture
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $depends
Recommends: xdg-utils
Section: utils
Priority: optional
Description: disk space analyser with folder tree, file list and treemap
 Plenova scans folders, mounted file systems, NTFS volumes read raw through
 their master file table, MFT dumps and CSV, TSV or ncdu JSON result files,
 totals every folder and shows the result in linked views: a folder tree, a
 ranked file list with search and duplicates, a file-type summary and a
 cushion treemap. The same scans and exports run unattended from the
 command line.
EOF

mkdir -p "$out"
package=$out/plenova_${version}_${architecture}.deb
dpkg-deb --root-owner-group -Zxz --build "$root" "$package" >&2
echo "$package"

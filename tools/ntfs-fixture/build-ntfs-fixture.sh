#!/usr/bin/env bash
# Builds a real NTFS volume from a fixture description, and its MFT dumps.
#
#   build-ntfs-fixture.sh DESCRIPTION CACHE-FOLDER MAKE-FIXTURE-DUMPS
#
# The volume is made with mkntfs, mounted through ntfs-3g (FUSE, root only)
# and filled from the description; afterwards the folder
#   CACHE-FOLDER/<name>-<hash>/
# holds image.img, table.raw (the $MFT content, from icat), dump-voldata2.mft (drive F),
# dump-voldata.mft, dump-bare.mft and fls.txt (`fls -r -p -l`, the oracle).
# A fixture whose description and builder are unchanged is not built again;
# the folder's path is printed on stdout. Exit status 77: cannot build here.
#
# Description lines (paths relative to the volume root, no spaces):
#   size 96M | cluster 4096
#   dir PATH                     file PATH BYTES [text]
#   link EXISTING NEW            stream PATH:STREAM BYTES
#   sparse PATH SIZE OFFSET      compressed-dir PATH
#   move FROM TO                 delete PATH
#   deep PATH LEVELS             many PATH COUNT BYTES
#   links PATH COUNT             (COUNT extra names for PATH, long ones)
#   fill PATH                    (one file that takes all free space)
set -euo pipefail

description=$1
cache=$2
dumper=$3

if [ "$(id -u)" -ne 0 ] || [ ! -c /dev/fuse ] || ! command -v mkntfs >/dev/null || ! command -v ntfs-3g >/dev/null; then
  echo "building NTFS fixtures needs root, /dev/fuse, mkntfs and ntfs-3g" >&2
  exit 77
fi

name=$(basename "$description" .fixture)
hash=$(cat "$description" "$0" | sha256sum | cut -c1-16)
out="$cache/$name-$hash"
if [ -f "$out/fls.txt" ]; then
  echo "$out"
  exit 0
fi

mkdir -p "$cache"
# Parallel test processes build one fixture once: the others wait here.
exec 9>"$cache/.lock"
flock 9
if [ -f "$out/fls.txt" ]; then
  echo "$out"
  exit 0
fi
work=$(mktemp -d "$cache/.build-$name-XXXXXX")
mnt="$work/mnt"
mkdir "$mnt"
cleanup() {
  # Never delete through a live mount: detach it first.
  if mountpoint -q "$mnt"; then umount "$mnt" 2>/dev/null || umount -l "$mnt"; fi
  rm -rf "$work"
}
trap cleanup EXIT

size=64M
cluster=4096
while read -r op a _; do
  case "$op" in
    size) size=$a ;;
    cluster) cluster=$a ;;
  esac
done < "$description"

truncate -s "$size" "$work/image.img"
mkntfs -F -q -Q -c "$cluster" "$work/image.img" >/dev/null 2>&1
ntfs-3g -o streams_interface=windows "$work/image.img" "$mnt"

content() {  # BYTES [text]
  if [ "${2:-}" = text ]; then
    (set +o pipefail; yes "a line of very compressible text for the fixture volume" | head -c "$1")
  else
    head -c "$1" /dev/urandom
  fi
}

while read -r op a b c; do
  case "$op" in
    ''|'#'*|size|cluster) ;;
    dir) mkdir -p "$mnt/$a" ;;
    file) mkdir -p "$(dirname "$mnt/$a")"; content "$b" "${c:-}" > "$mnt/$a" ;;
    link) mkdir -p "$(dirname "$mnt/$b")"; ln "$mnt/$a" "$mnt/$b" ;;
    stream) content "$b" > "$mnt/$a" ;;
    sparse)
      mkdir -p "$(dirname "$mnt/$a")"
      truncate -s "$b" "$mnt/$a"
      printf 'data in a sparse file' | dd of="$mnt/$a" bs=1 seek="$c" conv=notrunc status=none ;;
    compressed-dir)
      mkdir -p "$mnt/$a"
      setfattr -h -v 0x00000800 -n system.ntfs_attrib_be "$mnt/$a" ;;
    move) mkdir -p "$(dirname "$mnt/$b")"; mv "$mnt/$a" "$mnt/$b" ;;
    delete) rm -rf "${mnt:?}/$a" ;;
    fill) dd if=/dev/zero of="$mnt/$a" bs=1M status=none 2>/dev/null || true ;;
    deep)
      path="$mnt/$a"
      for ((i = 0; i < b; i++)); do path="$path/d"; done
      mkdir -p "$path"
      echo bottom > "$path/bottom.txt" ;;
    many)
      mkdir -p "$mnt/$a"
      # One process writes them all: a process per file through FUSE takes
      # minutes for thousands of files.
      python3 -c 'import sys
folder, count, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
for i in range(count):
    with open(f"{folder}/f{i:05d}.dat", "wb") as f:
        f.write(bytes(size))' "$mnt/$a" "$b" "$c" ;;
    links)
      for ((i = 0; i < b; i++)); do
        ln "$mnt/$a" "$mnt/$a.an_additional_rather_long_name_for_this_file_number_$(printf %03d "$i")"
      done ;;
    *) echo "unknown fixture operation: $op" >&2; exit 1 ;;
  esac
done < "$description"

umount "$mnt"
# The table as it lies on the volume, update sequences not undone (ntfscat
# would undo them); The Sleuth Kit reads it independently of our reader.
icat "$work/image.img" 0 > "$work/table.raw"
"$dumper" "$work/image.img" "$work/table.raw" "$work/dump" F
fls -r -p -l "$work/image.img" > "$work/fls.txt"
rm -rf "$out"
rmdir "$mnt"
mv "$work" "$out"
trap - EXIT
echo "$out"

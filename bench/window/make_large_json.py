#!/usr/bin/env python3
"""Writes an ncdu JSON export of a generated tree with about RECORDS records:
folders three levels deep, a hundred to a folder, files spread over the
deepest ones (nine in ten records are files, as in the walk benchmarks).
   make_large_json.py RECORDS OUT.json"""
import sys

EXTS = [".txt", ".jpg", ".so", ".log", ".c", ".h", ".png", ".gz", ".pdf", ".mp3"]


def main():
    records, out = int(sys.argv[1]), sys.argv[2]
    fan = 100
    folders = 1 + fan + fan * fan + fan * fan * fan
    leaves = fan * fan * fan
    files_per_leaf = max(0, -(-(records - folders) // leaves))  # rounded up
    n = 0
    with open(out, "w", buffering=1 << 22) as f:
        w = f.write
        w('[1,2,{"progname":"make_large_json","progver":"1","timestamp":1700000000},\n')
        w('[{"name":"/large"}')
        for a in range(fan):
            w(',\n[{"name":"a%02d"}' % a)
            for b in range(fan):
                w(',\n[{"name":"b%02d"}' % b)
                for c in range(fan):
                    w(',\n[{"name":"c%02d"}' % c)
                    for k in range(files_per_leaf):
                        n += 1
                        size = (n * 2654435761) % 1_000_000
                        w(',\n{"name":"file-%d%s","asize":%d,"dsize":%d,"mtime":%d}'
                          % (k, EXTS[n % len(EXTS)], size, (size + 4095) // 4096 * 4096,
                             1600000000 + n % 100000000))
                    w("]")
                w("]")
            w("]")
        w("]]\n")
    print(f"{folders + n} records ({folders} folders, {n} files) in {out}")


if __name__ == "__main__":
    main()

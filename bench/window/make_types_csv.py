#!/usr/bin/env python3
"""Writes a result file of 1,000,000 records for the file-type figures of the
window benchmark: 1,000 folders below /types, 300,000 ".log" files and the
other files spread over 9,999 further extensions (10,000 in all).

    make_types_csv.py OUT.csv
"""
import random
import sys

FOLDERS = 1_000
FILES = 999_000
LOG_FILES = 300_000
EXTENSIONS = 9_999
DATE = "2026/12/01 10:00:00"


def main(out_path: str) -> None:
    rng = random.Random(7)
    rows = ["\ufeffFile Name,Size,Allocated,Modified,Attributes,Files,Folders"]
    rows.append(f'"/types/",0,0,{DATE},16,0,0')
    per_folder = FILES // FOLDERS
    file_no = 0
    for folder in range(FOLDERS):
        rows.append(f'"/types/d{folder:04}/",0,0,{DATE},16,0,0')
        for _ in range(per_folder):
            if file_no % (FILES // LOG_FILES) == 0 and file_no // (FILES // LOG_FILES) < LOG_FILES:
                ext = "log"
            else:
                ext = f"e{file_no % EXTENSIONS:04}"
            size = int(rng.expovariate(1 / 50_000))
            allocated = (size + 4095) // 4096 * 4096
            rows.append(f'"/types/d{folder:04}/f{file_no:07}.{ext}",{size},{allocated},{DATE},32,0,0')
            file_no += 1
    with open(out_path, "w", encoding="utf-8", newline="\r\n") as out:
        out.write("\n".join(rows))
        out.write("\n")


if __name__ == "__main__":
    main(sys.argv[1])

#!/usr/bin/env python3
"""Time until `ncdu -f FILE` shows its browser (the file read and its tree
built), in a pseudo terminal, then quit it; peak memory through /usr/bin/time.
Prints the median of RUNS runs.
    bench/ncdu_browser_time.py FILE [RUNS]"""
import os
import pty
import re
import select
import statistics
import sys
import time


def run(path):
    start = time.time()
    pid, fd = pty.fork()
    if pid == 0:
        os.environ['TERM'] = 'xterm'
        os.execvp('/usr/bin/time', ['/usr/bin/time', '-f', 'RSS %M', 'ncdu', '-f', path])
    screen, shown = b'', None
    while select.select([fd], [], [], 60)[0]:
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        screen += data
        if shown is None and b'Total disk usage' in screen:
            shown = time.time() - start
            os.write(fd, b'q')
    os.waitpid(pid, 0)
    rss = re.search(rb'RSS (\d+)', screen)
    if shown is None or not rss:
        sys.exit('ncdu did not show its browser: ' + screen[-300:].decode(errors='replace'))
    return shown, int(rss.group(1)) / 1024


results = [run(sys.argv[1]) for _ in range(int(sys.argv[2]) if len(sys.argv) > 2 else 5)]
times = [t for t, _ in results]
print(f"| ncdu -f (until its browser shows) | {statistics.median(times) * 1000:.0f} ms "
      f"| {min(times) * 1000:.0f}–{max(times) * 1000:.0f} ms | {max(r for _, r in results):.1f} MiB |")

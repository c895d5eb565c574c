#!/usr/bin/env python3
"""The window against QDirStat's on the same tree, on a virtual display: the
time from starting the program until its scan is read and shown, and the
peak memory by then. Plenova runs with --screenshot, which saves the window
once the scan is shown and ends (so its time includes the picture and the
exit); QDirStat writes "Reading finished" to its log, and is ended there.
Each program runs RUNS times; medians are printed.

    xvfb-run -a python3 compare_window.py PLENOVA TREE [RUNS]
"""
import os, shutil, signal, statistics, subprocess, sys, tempfile, time


def peak_mib(pid):
    with open('/proc/%d/status' % pid) as f:
        for line in f:
            if line.startswith('VmHWM:'):
                return int(line.split()[1]) / 1024
    return 0.0


def run_once(argv, env, log_path, done):
    if os.path.exists(log_path):
        os.remove(log_path)
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        while time.monotonic() - start < 120:
            if os.path.exists(log_path):
                with open(log_path, errors='replace') as f:
                    if done in f.read():
                        return time.monotonic() - start, peak_mib(proc.pid)
            time.sleep(0.005)
        raise RuntimeError('%s did not finish' % argv[0])
    finally:
        proc.send_signal(signal.SIGTERM)
        try:
            proc.wait(10)
        except subprocess.TimeoutExpired:
            proc.kill()


def run_plenova(argv, env):
    start = time.monotonic()
    proc = subprocess.Popen(argv, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    proc.returncode = status
    if status != 0:
        raise RuntimeError('plenova --screenshot failed')
    return time.monotonic() - start, usage.ru_maxrss / 1024


def main():
    plenova, tree = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    home = tempfile.mkdtemp(prefix='window-compare.')
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, 'config'))
    env.pop('QT_QPA_PLATFORM', None)
    user = os.environ.get('USER') or subprocess.run(['id', '-un'], capture_output=True,
                                                    text=True).stdout.strip()
    programs = [('Plenova', lambda: run_plenova(
        [plenova, tree, '--configfolder=' + home, '--screenshot=' + os.path.join(home, 'w.png')],
        env))]
    if shutil.which('qdirstat'):
        log = '/tmp/qdirstat-%s/qdirstat.log' % user
        programs.append(('QDirStat', lambda: run_once(['qdirstat', tree], env, log,
                                                      'Reading finished')))
    results = {}
    for name, run in programs:
        measured = [run() for _ in range(runs)]
        times = [m[0] for m in measured]
        results[name] = (statistics.median(times), min(times), max(times),
                         statistics.median(m[1] for m in measured))
    print('\n| program | start → scanned and shown (median) | min–max | peak memory |')
    print('|---|---|---|---|')
    for name, (med, lo, hi, peak) in results.items():
        print('| %s | %.2f s | %.2f–%.2f s | %.0f MiB |' % (name, med, lo, hi, peak))
    if 'QDirStat' in results:
        print('\nPlenova ÷ QDirStat: %.2f' % (results['Plenova'][0] / results['QDirStat'][0]))
    shutil.rmtree(home, ignore_errors=True)


if __name__ == '__main__':
    main()

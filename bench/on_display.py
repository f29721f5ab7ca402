#!/usr/bin/env python3
"""Runs a benchmark of the running program on a display of its own, the
program's windows going through the X window system as a user's do: Xvfb
(1400 x 900 x 24) and openbox, started as the journeys start them
(tests/e2e/xsession.py), QT_QPA_PLATFORM=xcb. The machine's load is printed
before and after, so that the figures are written down with it.

    python3 bench/on_display.py build/bench/bench_app_import --benchmark_filter=/200000
"""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import xsession  # noqa: E402


def load():
    with open("/proc/loadavg") as f:
        return f.read().split()[0]


def main(argv):
    if len(argv) < 2:
        print(__doc__)
        return 2
    missing = [t for t in ("Xvfb", "openbox", "xwininfo") if not shutil.which(t)]
    if missing:
        print("missing: " + ", ".join(missing))
        return 77
    with tempfile.TemporaryDirectory(prefix="vesk_display_") as logs:
        display = xsession.Display(log_folder=logs)
        try:
            env = dict(display.env, QT_QPA_PLATFORM="xcb")
            print("display %s, load %s" % (display.name, load()), flush=True)
            code = subprocess.call(argv[1:], env=env)
            print("load %s" % load(), flush=True)
            return code
        finally:
            display.close()


if __name__ == "__main__":
    sys.exit(main(sys.argv))

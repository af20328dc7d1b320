#!/usr/bin/env python3
"""Exec → portal first painted for two launcher builds, run by run in turns.

An A/B check for a start-up change: each pair of runs starts build A then
build B on the same Xvfb with fresh HOMEs (no demo site needed: the portal
paints before its page loads), and reads the time of the first paint trace
on standard error. Prints the medians and the median of per-pair ratios.

    bench/first_paint_ab.py OLD/VexaClient NEW/VexaClient [--runs 12] [--root b=DIR]

--root a=DIR or b=DIR runs that build in the root folder DIR of another
Debian release, as bench.py does (both builds start through chroot).
"""

import argparse
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench  # noqa: E402

PAINT = b"OnPaint"


def first_paint_ms(places, which, binary, display, work, timeout=20.0):
    home = tempfile.mkdtemp(dir=work)
    env = dict(os.environ, DISPLAY=display, HOME=home, QTWEBENGINE_DISABLE_SANDBOX="1")
    start = time.monotonic()
    proc = places.popen(which, [binary], env=env, stderr=subprocess.PIPE, stdout=subprocess.DEVNULL,
                        start_new_session=True)
    seen, took = b"", None
    try:
        while time.monotonic() - start < timeout:
            ready, _, _ = select.select([proc.stderr], [], [], 1)
            if not ready:
                continue
            chunk = os.read(proc.stderr.fileno(), 65536)
            if not chunk:
                break
            seen += chunk
            if PAINT in seen:
                took = (time.monotonic() - start) * 1000
                break
    finally:
        os.killpg(proc.pid, 9)
        proc.wait()
        shutil.rmtree(home, ignore_errors=True)
    return took


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("a")
    ap.add_argument("b")
    ap.add_argument("--runs", type=int, default=12)
    ap.add_argument("--display", default=":77")
    ap.add_argument("--root", action="append", default=[], metavar="a|b=DIR",
                    help="run build a or b in the root folder DIR")
    o = ap.parse_args()
    places = bench.Places(o.root)
    places.setup()
    work = tempfile.mkdtemp(prefix="vexa-ab-", dir="/var/tmp")
    places.bind("/var/tmp")
    o.a, o.b = os.path.abspath(o.a), os.path.abspath(o.b)
    xvfb = subprocess.Popen(["Xvfb", o.display, "-screen", "0", "1600x900x24", "-nolisten", "tcp"],
                            stderr=subprocess.DEVNULL)
    time.sleep(1)
    pairs = []
    try:
        for _ in range(o.runs):
            a = first_paint_ms(places, "a", o.a, o.display, work)
            time.sleep(0.5)
            b = first_paint_ms(places, "b", o.b, o.display, work)
            time.sleep(0.5)
            if a and b:
                pairs.append((a, b))
    finally:
        xvfb.kill()
        places.unbind("/var/tmp")
        shutil.rmtree(work, ignore_errors=True)
    if not pairs:
        raise SystemExit("no run painted")
    for name, i in (("A", 0), ("B", 1)):
        v = [p[i] for p in pairs]
        print("%s: median %.0f ms (min %.0f, max %.0f), %d runs" % (name, statistics.median(v), min(v), max(v), len(v)))
    print("B / A per pair: median %.2f" % statistics.median(p[1] / p[0] for p in pairs))


if __name__ == "__main__":
    main()

"""Measures the launcher's start-up under Xvfb (not a test).

For each run: time from exec to the portal window being mapped, and to the
mini page's load beacon reaching the demo site. Prints each run and the
medians. Every run gets a fresh HOME (an empty engine cache) unless --warm.
"""

import argparse
import os
import statistics
import sys
import time

import harness as h

POLL = 0.01


def one_run(session, home):
    h.http_get(session.site_url("/stats/reset"))
    start = time.monotonic()
    launcher = session.start_launcher(home=home)
    mapped = loaded = None
    try:
        deadline = start + h.START_TIMEOUT
        while mapped is None or loaded is None:
            if not launcher.running():
                raise RuntimeError("launcher ended early, status %s" % launcher.proc.returncode)
            if time.monotonic() > deadline:
                raise RuntimeError("no portal or mini page after %.0f s" % h.START_TIMEOUT)
            if mapped is None and session.windows(h.PORTAL_NAME):
                mapped = time.monotonic() - start
            if loaded is None and session.beacons().get(h.MINI_BEACON, 0) >= 1:
                loaded = time.monotonic() - start
            time.sleep(POLL)
    finally:
        launcher.kill()
    return mapped, loaded


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--warm", action="store_true", help="keep one HOME, so the engine cache persists")
    options = parser.parse_args()
    h.require_tools()
    results = []
    # Other work on the machine skews the figures; say how busy it was.
    print("load average before: %.2f %.2f %.2f" % os.getloadavg(), flush=True)
    with h.Session() as session:
        home = None
        if options.warm:
            home = session.dir / "home-shared"
            home.mkdir()
        for i in range(options.runs):
            mapped, loaded = one_run(session, home)
            results.append((mapped, loaded))
            print("run %d: window mapped %.3f s, mini page loaded %.3f s" % (i + 1, mapped, loaded), flush=True)
    print("median of %d runs (%s HOME): window mapped %.3f s, mini page loaded %.3f s" % (
        len(results), "one warm" if options.warm else "fresh",
        statistics.median(r[0] for r in results), statistics.median(r[1] for r in results)))
    print("load average after: %.2f %.2f %.2f" % os.getloadavg())
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Game pages in the launcher's game window against the same pages in
Debian's Chromium (--app) and the floor program: frames per second, CPU time
per frame and the process tree's footprint while the game runs.

Each page runs in each program in turns (pairs, the order alternating), on a
private Xvfb and the demo site. The demo site's mini page follows its game
link by itself (--auto-game), so the launcher opens its game window on the
page as a player's click would, and Chromium and the floor navigate in place.
Pages report their frames every 2 s as beacons, read from the site's request
log the moment they arrive. See bench/README.md.
"""

import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench as b  # noqa: E402

GAMES_DIR = os.path.join(b.ROOT, "bench", "games")
# name -> path on the demo site (the game pages live in bench/games/pages).
PAGES = {
    "busy-canvas": "/mini/play/arcade?shapes=1500",
    "phaser-canvas": "/mini/play/files/pages/phaser.html?renderer=canvas",
    "phaser-webgl": "/mini/play/files/pages/phaser.html?renderer=webgl",
    "pixi-canvas": "/mini/play/files/pages/pixi.html?renderer=canvas",
    "pixi-webgl": "/mini/play/files/pages/pixi.html?renderer=webgl",
    "three": "/mini/play/files/pages/three.html",
}
FPS_RE = re.compile(r"^\S+ \S+ /beacon\?page=(?:game|arcade)-fps&(\S*)")


def install_games():
    """The engines come from npm at bench time, into bench/games/node_modules."""
    if os.path.isdir(os.path.join(GAMES_DIR, "node_modules", "phaser")):
        return
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--loglevel=error"], cwd=GAMES_DIR, check=True)


class GameBench:
    def __init__(self, o):
        self.o = o
        self.work = tempfile.mkdtemp(prefix="vexa-games-")
        self.procs = []
        self.settings = b.cmake_settings(o.launcher)
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x900x24", "-noreset",
                                 "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(xvfb)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()

    def start_site(self, page):
        """A site whose mini page goes to `page` by itself."""
        fifo = os.path.join(self.work, "requests-%s.fifo" % page)
        os.mkfifo(fifo)
        rfd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        s = self.settings
        site = subprocess.Popen(
            [sys.executable, os.path.join(b.ROOT, "tests/site/server.py"), "--port", "0", "--log", fifo,
             "--orvl-host", s["orvl"], "--molt-host", s["molt"], "--gs-host", s["gs"],
             "--game-path", PAGES[page], "--auto-game", "--files", GAMES_DIR],
            stdout=subprocess.PIPE, start_new_session=True)
        line = site.stdout.readline().decode()
        if not line.startswith("READY "):
            raise SystemExit("demo site did not start: %r" % line)
        port = int(line.split()[1])
        os.set_blocking(rfd, True)
        self.requests = b.Lines(os.fdopen(rfd, "rb"), "requests", os.path.join(self.work, "requests-%s.log" % page))
        hosts = [s["orvl"], s["molt"], s["gs"], "other.test"]
        self.rules = ", ".join("MAP %s 127.0.0.1:%d" % (h, port) for h in hosts)
        web = s["orvl"] if s["edition"] == "ORVLPLAY" else s["molt"]
        path = "/mini/index/91" if s["edition"] == "ORVLPLAY" else "/campaign/thinclient/zhalvar/"
        self.mini_url = "http://%s%s" % (web, path)
        self.game_url = "http://%s%s" % (web, PAGES[page])
        return site

    def command(self, program, home):
        if program == "launcher":
            return [self.o.launcher]
        if program == "floor":
            return [self.o.floor, self.game_url]
        # Chromium with its own software GL (no --disable-gpu): WebGL pages run.
        return [self.o.chromium, "--app=" + self.mini_url, "--user-data-dir=" + os.path.join(home, "chromium"),
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-sandbox", "--test-type", "--enable-unsafe-swiftshader",
                "--window-position=0,0", "--window-size=1600,900", "--host-resolver-rules=" + self.rules,
                *self.o.chromium_flag]

    def environment(self, program, home):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "QTWEBENGINE_", "QT_", "CHROMIUM_", "CHROME_"))}
        env.update(HOME=home, DISPLAY=self.display)
        if program != "chromium":
            flags = ['"--host-resolver-rules=%s"' % self.rules] + self.o.engine_flag
            env["QTWEBENGINE_CHROMIUM_FLAGS"] = " ".join(flags)
            if os.geteuid() == 0:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return env

    def reports(self, after, count, timeout):
        """The next `count` frame reports after `after`: (arrival, fields)."""
        out = []
        deadline = b.now() + timeout
        while len(out) < count:
            left = deadline - b.now()
            if left <= 0:
                break
            hit = self.requests.wait_for(lambda line: FPS_RE.match(line), after, left)
            if not hit:
                break
            t, _, m = hit
            fields = dict(kv.split("=", 1) for kv in m.group(1).split("&") if "=" in kv)
            out.append((t, fields))
            after = t + 1e-6
            if "error" in fields:
                break
        return out

    def one(self, program, page, pair):
        xdotool = ["xdotool", "mousemove", str(b.PARK[0]), str(b.PARK[1])]
        subprocess.run(xdotool, env=dict(os.environ, DISPLAY=self.display), check=False)
        if program == "launcher":
            deadline = b.now() + 120
            while b.port_listening(b.DEBUG_PORT) and b.now() < deadline:
                time.sleep(0.5)
        home = tempfile.mkdtemp(prefix="home-%s-" % program, dir=self.work)
        r = {"program": program, "page": page, "load": os.getloadavg()[0]}
        t0 = b.now()
        logs = os.path.join(self.o.out, "tmp")
        os.makedirs(logs, exist_ok=True)
        # Standard error of each launch, for a run that shows no frames.
        with open(os.path.join(logs, "%s-%s-%d.stderr.log" % (page, program, pair)), "wb") as err:
            proc = subprocess.Popen(self.command(program, home), env=self.environment(program, home),
                                    stdin=subprocess.PIPE if program == "floor" else subprocess.DEVNULL,
                                    stdout=subprocess.DEVNULL, stderr=err,
                                    start_new_session=True)
        if program == "floor":
            # The page at the game view's size, as the launcher shows it.
            b.grow_floor(proc)
        try:
            # The first report covers the page's start: not counted.
            first = self.reports(t0, 1, self.o.timeout)
            if not first or "error" in first[0][1]:
                r["error"] = first[0][1].get("error", "?") if first else "no frames"
                return r
            ticks0 = b.tree_ticks(proc.pid, home)
            counted = self.reports(first[0][0] + 1e-6, self.o.reports, self.o.reports * 2 + 30)
            ticks1 = b.tree_ticks(proc.pid, home)
            counted = [c for c in counted if "frames" in c[1]]
            if not counted:
                r["error"] = "no frames after the first report"
                return r
            frames = sum(int(c[1]["frames"]) for c in counted)
            ms = sum(int(c[1]["ms"]) for c in counted)
            # CPU over the same stretch, from the harness's readings at the arrivals.
            ticks = sum(v - ticks0.get(k, 0) for k, v in ticks1.items())
            r.update(fps=frames * 1000.0 / ms, frames=frames, cpu_ms_per_frame=ticks * 1000.0 / b.CLK_TCK / frames)
            r.update(b.footprint_kb(b.tree(proc.pid, home=home)))
            return r
        finally:
            b.stop_group(proc, home=home)
            shutil.rmtree(home, ignore_errors=True)

    def run(self):
        results = []
        programs = self.o.programs.split(",")
        for page in self.o.pages.split(","):
            site = self.start_site(page)
            try:
                for i in range(self.o.pairs):
                    order = programs if i % 2 == 0 else list(reversed(programs))
                    for program in order:
                        r = self.one(program, page, i)
                        r["pair"] = i
                        results.append(r)
                        print(json.dumps(r), flush=True)
            finally:
                b.stop_group(site)
        return results

    def stop(self):
        for p in reversed(self.procs):
            b.stop_group(p)
        shutil.rmtree(self.work, ignore_errors=True)


def median_of(results, program, page, key):
    values = [r[key] for r in results if r["program"] == program and r["page"] == page and r.get(key)]
    return statistics.median(values) if values else None


def ratio_median(results, page, key, num, den):
    """Median of per-pair ratios (neighbours in time)."""
    ratios = []
    for i in sorted({r["pair"] for r in results}):
        a = [r for r in results if r["pair"] == i and r["page"] == page and r["program"] == num]
        c = [r for r in results if r["pair"] == i and r["page"] == page and r["program"] == den]
        if a and c and a[0].get(key) and c[0].get(key):
            ratios.append(a[0][key] / c[0][key])
    return statistics.median(ratios) if ratios else None


def report(results, o, load_before, load_after):
    fmt = lambda v, d=1: "–" if v is None else ("%." + str(d) + "f") % v  # noqa: E731
    programs = o.programs.split(",")
    commit = subprocess.run(["git", "rev-parse", "--short", "HEAD"], cwd=b.ROOT, capture_output=True,
                            text=True).stdout.strip()
    if subprocess.run(["git", "diff", "--quiet", "HEAD"], cwd=b.ROOT).returncode != 0:
        commit += " (with uncommitted changes)"
    lines = ["# Game pages", "", "`%s`, commit %s" % (" ".join(sys.argv), commit), "",
             "Load average before %.2f, after %.2f (2 cores). Medians of %d pair(s); ratios are medians of "
             "per-pair ratios, launcher / Chromium." % (load_before, load_after, o.pairs), "",
             "| page | " + " | ".join("%s fps" % p for p in programs) + " | fps ratio | "
             + " | ".join("%s CPU ms/frame" % p for p in programs) + " | CPU/frame ratio | "
             + " | ".join("%s footprint MiB" % p for p in programs) + " | errors |",
             "|---" * (3 * len(programs) + 4) + "|"]
    for page in o.pages.split(","):
        errors = sorted({"%s: %s" % (r["program"], r["error"]) for r in results
                         if r["page"] == page and "error" in r})
        cells = [page]
        cells += [fmt(median_of(results, p, page, "fps")) for p in programs]
        cells.append(fmt(ratio_median(results, page, "fps", "launcher", "chromium"), 2))
        cells += [fmt(median_of(results, p, page, "cpu_ms_per_frame")) for p in programs]
        cells.append(fmt(ratio_median(results, page, "cpu_ms_per_frame", "launcher", "chromium"), 2))
        cells += [fmt((median_of(results, p, page, "footprint_kb") or 0) / 1024 or None, 0) for p in programs]
        cells.append("; ".join(errors))
        lines.append("| " + " | ".join(cells) + " |")
    lines += ["", "Targets: fps ratio ≥ 1.0, CPU per frame ratio ≤ 1.0.", ""]
    return "\n".join(lines)


def main():
    build = os.environ.get("BUILD_DIR", os.path.join(b.ROOT, "build"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--launcher", default=os.path.join(build, "VexaClient"))
    ap.add_argument("--floor", default=os.path.join(build, "bench", "vexa_bench_floor"))
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--programs", default="launcher,chromium", help="of launcher, chromium, floor")
    ap.add_argument("--pages", default=",".join(PAGES), help="of " + ", ".join(PAGES))
    ap.add_argument("--pairs", type=int, default=10)
    ap.add_argument("--reports", type=int, default=3, help="2 s frame reports counted per run")
    ap.add_argument("--timeout", type=float, default=90)
    ap.add_argument("--engine-flag", action="append", default=[], help="extra switch for the launcher and floor")
    ap.add_argument("--chromium-flag", action="append", default=[])
    ap.add_argument("--out", default=os.path.join(b.ROOT, "bench", "results"))
    o = ap.parse_args()
    unknown = set(o.pages.split(",")) - set(PAGES)
    if unknown:
        raise SystemExit("unknown pages: %s" % ", ".join(sorted(unknown)))
    install_games()
    load_before = os.getloadavg()[0]
    g = GameBench(o)
    try:
        results = g.run()
    finally:
        g.stop()
    text = report(results, o, load_before, os.getloadavg()[0])
    os.makedirs(o.out, exist_ok=True)
    with open(os.path.join(o.out, "games.md"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(o.out, "games.json"), "w", encoding="utf-8") as f:
        json.dump(results, f, indent=1)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

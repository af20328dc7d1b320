#!/usr/bin/env python3
"""Game pages in the launcher's game window against the same pages in the
floor program (the bare engine view), the previous launcher build
(--baseline) and Debian's Chromium (--app): frames per second, CPU time per
frame and the process tree's footprint while the game runs.

Each page runs in each program in turns (rounds in a balanced order), on a
private Xvfb and the demo site. The demo site's mini page follows its game
link by itself (--auto-game), so the launchers open their game window on the
page as a player's click would, and Chromium navigates in place; the floor
opens the page itself. Pages report their frames every 2 s as beacons, read
from the site's request log the moment they arrive. See bench/README.md.
"""

import argparse
import json
import os
import re
import shlex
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
    """The engines come from npm at bench time, into bench/games/node_modules
    (bench/run.sh installs them with the Debian 13 root's npm)."""
    if os.path.isdir(os.path.join(GAMES_DIR, "node_modules", "phaser")):
        return
    subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--loglevel=error"], cwd=GAMES_DIR, check=True)


class GameBench:
    def __init__(self, o, places):
        self.o = o
        self.places = places
        self.work = tempfile.mkdtemp(prefix="vexa-games-", dir=o.workdir)
        places.bind(o.workdir)  # the fresh HOMEs, at the same path in every root
        self.procs = []
        self.settings = b.cmake_settings(o.launcher)
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "%dx%dx24" % b.SCREEN, "-noreset",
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
        if program in b.LAUNCHERS:
            return [b.program_path(self.o, program)]
        if program == "floor":
            return [self.o.floor, self.game_url]
        # Chromium with its own software GL (no --disable-gpu): WebGL pages run.
        return [self.o.chromium, "--app=" + self.mini_url, "--user-data-dir=" + os.path.join(home, "chromium"),
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-sandbox", "--test-type", "--enable-unsafe-swiftshader",
                "--window-position=0,0", "--window-size=%d,%d" % b.SCREEN, "--host-resolver-rules=" + self.rules,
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

    def start_program(self, program, home, stderr=subprocess.DEVNULL):
        """Starts `program` on the current page; the floor's view at the
        launcher's game-view size."""
        proc = self.places.popen(program, self.command(program, home), env=self.environment(program, home),
                                 stdin=subprocess.PIPE if program == "floor" else subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=stderr, start_new_session=True)
        if program == "floor":
            # The page at the game view's size, as the launcher shows it.
            b.grow_floor(proc)
        return proc

    def park_pointer(self):
        subprocess.run(["xdotool", "mousemove", str(b.PARK[0]), str(b.PARK[1])],
                       env=dict(os.environ, DISPLAY=self.display), check=False)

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
        self.park_pointer()
        if program in b.LAUNCHERS:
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
            proc = self.start_program(program, home, err)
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
        orders = b.balanced_orders(self.o.programs)
        for page in self.o.pages.split(","):
            site = self.start_site(page)
            try:
                for i in range(self.o.pairs):
                    for program in orders[i % len(orders)]:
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
        self.places.unbind(self.o.workdir)
        shutil.rmtree(self.work, ignore_errors=True)


def median_of(results, program, page, key):
    values = [r[key] for r in results if r["program"] == program and r["page"] == page and r.get(key)]
    return statistics.median(values) if values else None


def pair_ratios(results, page, key, num, den):
    """Ratios within each round (neighbours in time)."""
    ratios = []
    for i in sorted({r["pair"] for r in results}):
        a = [r for r in results if r["pair"] == i and r["page"] == page and r["program"] == num]
        c = [r for r in results if r["pair"] == i and r["page"] == page and r["program"] == den]
        if a and c and a[0].get(key) and c[0].get(key):
            ratios.append(a[0][key] / c[0][key])
    return ratios


# Must: against the bare view of the same engine; goal: against the previous
# launcher (baseline) and Chromium. kind, key, title, denominator, sense, limit
TARGETS = [
    ("must", "fps", "fps", "floor", "≥", 0.97),
    ("must", "cpu_ms_per_frame", "CPU per frame", "floor", "≤", 1.05),
    ("must", "footprint_kb", "footprint", "floor", "≤", 1.05),
    ("goal", "fps", "fps", "chromium", "≥", 1.0),
    ("goal", "fps", "fps", "baseline", "≥", 1.0),
    ("goal", "cpu_ms_per_frame", "CPU per frame", "chromium", "≤", 1.0),
    ("goal", "footprint_kb", "footprint", "chromium", "≤", 1.0),
]
OTHER_RATIOS = [
    ("cpu_ms_per_frame", "CPU per frame", "baseline"),
    ("footprint_kb", "footprint", "baseline"),
]


def report(results, o, meta, load_before, load_after):
    fmt = lambda v, d=1: "–" if v is None else ("%." + str(d) + "f") % v  # noqa: E731
    programs = o.programs
    pages = o.pages.split(",")
    lines = ["# Game pages", "", "`%s`" % meta["command"], "",
             "| | |", "|---|---|"]
    for k in ("date", "commit", "cores", "cpu", "engines", "launch path"):
        lines.append("| %s | %s |" % (k, meta.get(k, "")))
    lines += ["| load average (1 min) | %.2f before, %.2f after |" % (load_before, load_after),
              "| rounds per page | %d, in the orders %s |" % (
                  o.pairs, " · ".join(",".join(r) for r in b.balanced_orders(programs))), "",
              "## Figures", "", "Medians over the rounds.", "",
              "| page | " + " | ".join("%s fps" % p for p in programs) + " | "
              + " | ".join("%s CPU ms/frame" % p for p in programs) + " | "
              + " | ".join("%s footprint MiB" % p for p in programs) + " | errors |",
              "|---" * (3 * len(programs) + 2) + "|"]
    for page in pages:
        errors = sorted({"%s: %s" % (r["program"], r["error"]) for r in results
                         if r["page"] == page and "error" in r})
        cells = [page]
        cells += [fmt(median_of(results, p, page, "fps")) for p in programs]
        cells += [fmt(median_of(results, p, page, "cpu_ms_per_frame")) for p in programs]
        cells += [fmt((median_of(results, p, page, "footprint_kb") or 0) / 1024 or None, 0) for p in programs]
        cells.append("; ".join(errors))
        lines.append("| " + " | ".join(cells) + " |")
    lines += ["", "## Targets", "",
              "Medians of per-round ratios of the launcher to another program (each round runs every program "
              "once, one after the other). Must: against the bare view of the same engine; goal: against the "
              "previous launcher (baseline) and Chromium.", "",
              "| | Ratio | Page | Min | Median | Max | Rounds | Target | Met |", "|---|---|---|---:|---:|---:|---:|---:|---|"]

    def row(prefix, title, page, key, den, target):
        ratios = pair_ratios(results, page, key, "launcher", den)
        mid = statistics.median(ratios) if ratios else None
        met = None
        cells = [title + ", launcher / " + den, page, fmt(min(ratios) if ratios else None, 2),
                 "**%s**" % fmt(mid, 2), fmt(max(ratios) if ratios else None, 2), str(len(ratios))]
        if target:
            sense, limit = target
            met = None if mid is None else (mid >= limit if sense == "≥" else mid <= limit)
            cells += ["%s %s" % (sense, limit), "–" if met is None else ("yes" if met else "**no**")]
        lines.append("| %s%s |" % (prefix, " | ".join(cells)))

    for kind, key, title, den, sense, limit in TARGETS:
        if "launcher" in programs and den in programs:
            for page in pages:
                row(kind + " | ", title, page, key, den, (sense, limit))
    lines += ["", "Other ratios (informative):", "", "| Ratio | Page | Min | Median | Max | Rounds |",
              "|---|---|---:|---:|---:|---:|"]
    for key, title, den in OTHER_RATIOS:
        if "launcher" in programs and den in programs:
            for page in pages:
                row("", title, page, key, den, None)
    lines.append("")
    return "\n".join(lines)


def one_pass_tool(description, out_name, add_options, prepare, make_bench, one, report):
    """The frame of memory.py and cpu_profile.py: the programs' options as
    here, each page once per program on a GameBench (`make_bench(o, places)`),
    `one(bench, program, page)` per run, then OUT_NAME.json and OUT_NAME.md
    (`report(runs, meta)`); --report JSON writes the .md again from a run."""
    build = os.environ.get("BUILD_DIR", os.path.join(b.ROOT, "build"))
    ap = argparse.ArgumentParser(description=description)
    ap.add_argument("--launcher", default=os.path.join(build, "VexaClient"))
    ap.add_argument("--floor", default=os.path.join(build, "bench", "vexa_bench_floor"))
    ap.add_argument("--baseline")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--programs", default="launcher,floor,chromium")
    ap.add_argument("--pages", default=",".join(PAGES))
    ap.add_argument("--timeout", type=float, default=90)
    ap.add_argument("--root", action="append", default=[], metavar="PROGRAMS=DIR")
    ap.add_argument("--workdir", default="/var/tmp")
    ap.add_argument("--out", default=os.path.join(b.ROOT, "bench", "results"))
    ap.add_argument("--report", metavar="JSON", help="only write the .md again from this .json")
    add_options(ap)
    o = ap.parse_args()
    if o.report:
        with open(o.report, encoding="utf-8") as f:
            saved = json.load(f)
        with open(os.path.join(o.out, out_name + ".md"), "w", encoding="utf-8") as f:
            f.write(report(saved["runs"], saved["meta"]))
        return 0
    prepare(o)
    o.engine_flag, o.chromium_flag = [], []
    programs = [p for p in o.programs.split(",") if p]
    if o.baseline and "baseline" not in programs:
        programs.append("baseline")
    o.programs = [p for p in b.PROGRAMS if p in programs]
    for name in ("launcher", "floor", "baseline"):
        if getattr(o, name):
            setattr(o, name, os.path.abspath(getattr(o, name)))
    places = b.Places(o.root)
    places.setup()
    meta = b.machine_meta(places, o.programs, o.chromium)
    meta["command"] = " ".join(shlex.quote(a) for a in sys.argv)
    install_games()
    bench = make_bench(o, places)
    runs = []
    try:
        for page in o.pages.split(","):
            site = bench.start_site(page)
            try:
                for program in o.programs:
                    r = one(bench, program, page)
                    print(json.dumps({k: v for k, v in r.items() if not isinstance(v, (dict, list))}), flush=True)
                    runs.append(r)
            finally:
                b.stop_group(site)
    finally:
        bench.stop()
    meta["load"] = "%.2f" % os.getloadavg()[0]
    os.makedirs(o.out, exist_ok=True)
    with open(os.path.join(o.out, out_name + ".json"), "w", encoding="utf-8") as f:
        json.dump({"meta": meta, "runs": runs}, f, indent=1)
    text = report(runs, meta)
    with open(os.path.join(o.out, out_name + ".md"), "w", encoding="utf-8") as f:
        f.write(text)
    print(text)
    return 0


def main():
    build = os.environ.get("BUILD_DIR", os.path.join(b.ROOT, "build"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--launcher", default=os.path.join(build, "VexaClient"))
    ap.add_argument("--floor", default=os.path.join(build, "bench", "vexa_bench_floor"))
    ap.add_argument("--baseline", help="another launcher build, run in turn with the others as \"baseline\"")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--programs", default="launcher,floor,chromium",
                    help="of launcher, floor, baseline, chromium (baseline comes with --baseline)")
    ap.add_argument("--pages", default=",".join(PAGES), help="of " + ", ".join(PAGES))
    ap.add_argument("--pairs", type=int, default=10, help="rounds per page, each running every program once")
    ap.add_argument("--reports", type=int, default=3, help="2 s frame reports counted per run")
    ap.add_argument("--timeout", type=float, default=90)
    ap.add_argument("--engine-flag", action="append", default=[],
                    help="extra switch for the launchers and the floor")
    ap.add_argument("--chromium-flag", action="append", default=[])
    ap.add_argument("--root", action="append", default=[], metavar="PROGRAMS=DIR",
                    help="run these programs in the root folder DIR of another Debian release (repeatable)")
    ap.add_argument("--workdir", default="/var/tmp", help="where the fresh HOMEs go")
    ap.add_argument("--command", default=None, help="the command line to quote in the report")
    ap.add_argument("--out", default=os.path.join(b.ROOT, "bench", "results"))
    o = ap.parse_args()
    unknown = set(o.pages.split(",")) - set(PAGES)
    if unknown:
        raise SystemExit("unknown pages: %s" % ", ".join(sorted(unknown)))
    programs = [p for p in o.programs.split(",") if p]
    if o.baseline and "baseline" not in programs:
        programs.append("baseline")
    bad = set(programs) - {"launcher", "floor", "baseline", "chromium"}
    if bad:
        ap.error("unknown programs: %s" % ", ".join(sorted(bad)))
    if "baseline" in programs and not o.baseline:
        ap.error("the baseline program needs --baseline PATH")
    o.programs = [p for p in b.PROGRAMS if p in programs]
    # Absolute: each program starts in its place's root folder.
    for name in ("launcher", "floor", "baseline"):
        if getattr(o, name):
            setattr(o, name, os.path.abspath(getattr(o, name)))
    if "/" in o.chromium:
        o.chromium = os.path.abspath(o.chromium)
    places = b.Places(o.root)
    places.setup()
    for p in o.programs:
        if p != "chromium":
            places.check(p, b.program_path(o, p))
    meta = b.machine_meta(places, o.programs, o.chromium)
    meta["command"] = o.command or " ".join(shlex.quote(a) for a in sys.argv)
    install_games()
    load_before = os.getloadavg()[0]
    g = GameBench(o, places)
    try:
        results = g.run()
    finally:
        g.stop()
    text = report(results, o, meta, load_before, os.getloadavg()[0])
    os.makedirs(o.out, exist_ok=True)
    with open(os.path.join(o.out, "games.md"), "w", encoding="utf-8") as f:
        f.write(text)
    with open(os.path.join(o.out, "games.json"), "w", encoding="utf-8") as f:
        json.dump({"meta": meta, "runs": results}, f, indent=1)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

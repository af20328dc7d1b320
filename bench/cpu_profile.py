#!/usr/bin/env python3
"""Where the CPU time goes while a game page runs: a sampling profile (perf,
the kernel's cpu-clock, every process of the program's tree) of the
launcher, the floor (the bare engine view) and Chromium, side by side, on
the same Xvfb and demo site as games.py. Samples are grouped by thread name
and by the library they fell in (the engine's libraries carry no symbols
here, so a library is as fine as it gets).

Writes cpu-profile.md and cpu-profile.json into --out. See bench/README.md.
"""

import argparse
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench as b  # noqa: E402
import games as g  # noqa: E402

# Thread names that are one role, whatever their number.
THREAD_GROUPS = ((re.compile(r"^ThreadPool"), "ThreadPool*"), (re.compile(r"^llvmpipe-\d+$"), "llvmpipe-*"),
                 (re.compile(r"^CompositorTileW"), "CompositorTileW*"))


def thread_group(name):
    for pattern, group in THREAD_GROUPS:
        if pattern.match(name):
            return group
    return name


def perf_samples(pids, seconds, out_path):
    subprocess.run(["perf", "record", "-q", "-e", "cpu-clock", "-F", "499", "-o", out_path, "-p",
                    ",".join(str(p) for p in pids), "--", "sleep", str(seconds)],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=False)
    r = subprocess.run(["perf", "script", "-i", out_path, "-F", "comm,ip,dso"], capture_output=True, text=True,
                       check=False)
    counts = {}
    for line in r.stdout.splitlines():
        m = re.match(r"^\s*(\S.*?)\s+[0-9a-f]+\s+\((.*)\)\s*$", line)
        if not m:
            continue
        thread, dso = thread_group(m.group(1).strip()), os.path.basename(m.group(2).strip()) or "?"
        counts[(thread, dso)] = counts.get((thread, dso), 0) + 1
    return counts


class ProfileBench(g.GameBench):
    def profile_one(self, program, page):
        subprocess.run(["xdotool", "mousemove", str(b.PARK[0]), str(b.PARK[1])],
                       env=dict(os.environ, DISPLAY=self.display), check=False)
        home = tempfile.mkdtemp(prefix="home-%s-" % program, dir=self.work)
        r = {"program": program, "page": page, "load": os.getloadavg()[0]}
        t0 = b.now()
        proc = self.places.popen(program, self.command(program, home), env=self.environment(program, home),
                                 stdin=subprocess.PIPE if program == "floor" else subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        if program == "floor":
            b.grow_floor(proc)
        try:
            first = self.reports(t0, 2, self.o.timeout)
            if len(first) < 2:
                r["error"] = "no frames"
                return r
            pids = b.tree(proc.pid, home=home)
            data = os.path.join(self.work, "perf-%s-%s.data" % (program, page))
            after = b.now()
            counts = perf_samples(pids, self.o.seconds, data)
            frames = [f for _, f in self.reports(after, 2, 10) if "frames" in f]
            if frames:
                r["fps"] = sum(int(f["frames"]) for f in frames) * 1000.0 / sum(int(f["ms"]) for f in frames)
            r["samples"] = [[t, d, n] for (t, d), n in sorted(counts.items(), key=lambda kv: -kv[1])]
            r["seconds"] = self.o.seconds
            return r
        finally:
            b.stop_group(proc, home=home)
            shutil.rmtree(home, ignore_errors=True)


def report(runs, meta):
    lines = ["# Where the CPU time goes on the game pages", "",
             "Command: `%s`" % meta["command"], "",
             "Machine: %s; cores: %s; commit %s; %s." % (meta.get("cpu", "?"), meta.get("cores", "?"),
                                                         meta.get("commit", "?"), meta.get("date", "?")), "",
             "perf's cpu-clock samples at 499 Hz over every process of the program's tree for the same "
             "stretch while the page runs, in CPU ms per frame: by thread and by library. fps is the page's "
             "own count over the same stretch; a thread or library under 3 % of the program's samples is "
             "left out.", ""]
    for page in dict.fromkeys(r["page"] for r in runs):
        lines += ["## %s" % page, ""]
        for r in [r for r in runs if r["page"] == page]:
            if "error" in r or not r.get("samples"):
                lines += ["- %s: %s" % (r["program"], r.get("error", "no samples")), ""]
                continue
            total = sum(n for _, _, n in r["samples"])
            frames = r.get("fps", 0) * r["seconds"]
            per_frame = (lambda n: n * 1000.0 / 499 / frames) if frames else (lambda n: 0.0)
            lines.append("**%s**: %.1f fps, %.1f CPU ms per frame (load %.2f)" % (
                r["program"], r.get("fps", 0), per_frame(total), r["load"]))
            lines.append("")
            for title, index in (("thread", 0), ("library", 1)):
                sums = {}
                for s in r["samples"]:
                    sums[s[index]] = sums.get(s[index], 0) + s[2]
                top = [(k, n) for k, n in sorted(sums.items(), key=lambda kv: -kv[1]) if n >= total * 0.03]
                lines.append("- by %s: %s" % (title, "; ".join(
                    "%s %.1f ms (%.0f %%)" % (k, per_frame(n), 100.0 * n / total) for k, n in top)))
            lines.append("")
    return "\n".join(lines)


def main():
    build = os.environ.get("BUILD_DIR", os.path.join(b.ROOT, "build"))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--launcher", default=os.path.join(build, "VexaClient"))
    ap.add_argument("--floor", default=os.path.join(build, "bench", "vexa_bench_floor"))
    ap.add_argument("--baseline")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--programs", default="launcher,floor,chromium")
    ap.add_argument("--pages", default=",".join(g.PAGES))
    ap.add_argument("--seconds", type=float, default=8.0, help="how long each profile runs")
    ap.add_argument("--timeout", type=float, default=90)
    ap.add_argument("--root", action="append", default=[], metavar="PROGRAMS=DIR")
    ap.add_argument("--workdir", default="/var/tmp")
    ap.add_argument("--out", default=os.path.join(b.ROOT, "bench", "results"))
    ap.add_argument("--report", metavar="JSON", help="only write cpu-profile.md again from this cpu-profile.json")
    o = ap.parse_args()
    if o.report:
        with open(o.report, encoding="utf-8") as f:
            saved = json.load(f)
        with open(os.path.join(o.out, "cpu-profile.md"), "w", encoding="utf-8") as f:
            f.write(report(saved["runs"], saved["meta"]))
        return 0
    if not shutil.which("perf"):
        raise SystemExit("perf is missing (Debian: linux-perf)")
    o.engine_flag, o.chromium_flag, o.reports = [], [], 2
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
    g.install_games()
    bench = ProfileBench(o, places)
    runs = []
    try:
        for page in o.pages.split(","):
            site = bench.start_site(page)
            try:
                for program in o.programs:
                    r = bench.profile_one(program, page)
                    print(json.dumps({k: v for k, v in r.items() if k != "samples"}), flush=True)
                    runs.append(r)
            finally:
                b.stop_group(site)
    finally:
        bench.stop()
    os.makedirs(o.out, exist_ok=True)
    with open(os.path.join(o.out, "cpu-profile.json"), "w", encoding="utf-8") as f:
        json.dump({"meta": meta, "runs": runs}, f, indent=1)
    text = report(runs, meta)
    with open(os.path.join(o.out, "cpu-profile.md"), "w", encoding="utf-8") as f:
        f.write(text)
    print(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Where the CPU time goes while a game page runs: a sampling profile (perf,
the kernel's cpu-clock, every process of the program's tree) of the
launcher, the floor (the bare engine view) and Chromium, side by side, on
the same Xvfb and demo site as games.py. Samples are grouped by thread name
and by the library they fell in (the engine's libraries carry no symbols
here, so a library is as fine as it gets).

Writes cpu-profile.md and cpu-profile.json into --out. See bench/README.md.
"""

import os
import re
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
        self.park_pointer()
        home = tempfile.mkdtemp(prefix="home-%s-" % program, dir=self.work)
        r = {"program": program, "page": page, "load": os.getloadavg()[0]}
        t0 = b.now()
        proc = self.start_program(program, home)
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
    def options(ap):
        ap.add_argument("--seconds", type=float, default=8.0, help="how long each profile runs")

    def prepare(o):
        if not shutil.which("perf"):
            raise SystemExit("perf is missing (Debian: linux-perf)")
        o.reports = 2

    return g.one_pass_tool(__doc__.splitlines()[0], "cpu-profile", options, prepare, ProfileBench,
                           lambda bench, program, page: bench.profile_one(program, page), report)


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Start-up, memory, navigation and idle benchmark of the launcher against
the bare engine view (the floor program, same engine, same settings), the
previous launcher build (--baseline) and Debian's Chromium in app mode.
Standard library only; see bench/README.md.

Programs run one at a time on a private Xvfb, interleaved round by round in
a balanced order. Round 0 is cold (page cache dropped before each program),
the others warm. Every launch gets a fresh HOME. A program built for another
Debian release than the host's runs in a root of that release (--root).
"""

import argparse
import ctypes
import ctypes.util
import datetime
import fcntl
import json
import os
import re
import resource
import shlex
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# "baseline" is another build of the launcher (--baseline), measured the same way.
# "window" is the floor opening the followed link in a new window of its own,
# as the launcher opens its game window; only its game link figures differ.
PROGRAMS = ("launcher", "baseline", "floor", "window", "chromium")
FLOORS = ("floor", "window")
LAUNCHERS = ("launcher", "baseline")
PAINT_LINES = {
    "launcher": "CVexaClientDlg---------1------------------OnPaint-",
    "baseline": "CVexaClientDlg---------1------------------OnPaint-",
    "floor": "vexa_bench_floor: first paint",
    "window": "vexa_bench_floor: first paint",
}
# The game window's paint (the launcher opens one; the others navigate in place).
GAME_PAINT_LINE = "VexaGameView----------1------------------OnPaint-"
DEBUG_PORT = 8088
DEFAULT_ORIGIN = {"launcher": (460, 174), "baseline": (460, 174), "floor": (0, 0), "window": (0, 0),
                  "chromium": (0, 0)}
BORDER_RGB = bytes((0xFF, 0xB3, 0x47))  # the mini page's header border, #ffb347
SCREEN = (1600, 900)
PARK = (1599, 899)  # pointer position away from every window
# The launcher's game view: the work area (the whole 1600x900 screen, no panel)
# below its 30-pixel title strip. The floor idles on the game page at this size.
GAME_VIEW = (1600, 870)
CLK_TCK = os.sysconf("SC_CLK_TCK")
PAGE_SIZE = os.sysconf("SC_PAGE_SIZE")
DWELLS = (0.0, 0.1, 0.3)  # pointer rests on the game link before the click, s
# The demo site's stripe down a page's right edge, put there by its load
# (--on-screen): magenta on the game page, cyan on the others.
GAME_STRIPE = (0xFF, 0x00, 0xFF)
PAGE_STRIPE = (0x00, 0xFF, 0xFF)
STRIPE_ROWS = (100, 250, 400, 550, 700, 850)  # screen rows, one of which crosses each program's view
BEACON_RE = re.compile(r"^\S+ \S+ /beacon\?page=([\w-]+)(?:&t=(\d+))?")


def now():
    return time.monotonic()


# --- timestamped line sources ----------------------------------------------


class Lines:
    """Lines from a pipe, each stamped with the monotonic time it arrived."""

    def __init__(self, stream, name, log_path=None, origin=None):
        self.items = []
        self.cond = threading.Condition()
        self.closed = False
        self.log = open(log_path, "w", encoding="utf-8") if log_path else None
        self.origin = now() if origin is None else origin
        self.thread = threading.Thread(target=self._pump, args=(stream,), name=name, daemon=True)
        self.thread.start()

    def _pump(self, stream):
        for raw in iter(stream.readline, b""):
            t = now()
            line = raw.decode("utf-8", "replace").rstrip("\r\n")
            with self.cond:
                self.items.append((t, line))
                self.cond.notify_all()
            self._write(t, line)
        with self.cond:
            self.closed = True
            self.cond.notify_all()
        with self.cond:
            if self.log:
                self.log.close()
                self.log = None

    def _write(self, t, line):
        with self.cond:
            if self.log:
                self.log.write("%9.1f ms  %s\n" % ((t - self.origin) * 1000, line))

    def mark(self, t, text):
        """A line of ours in the log, so the program's traces read against it."""
        self._write(t, "[bench] " + text)

    def wait_for(self, match, after, timeout):
        """First (time, line, result) with time >= after and match(line) truthy."""
        deadline = now() + timeout
        i = 0
        with self.cond:
            while True:
                while i < len(self.items):
                    t, line = self.items[i]
                    i += 1
                    if t >= after:
                        m = match(line)
                        if m:
                            return t, line, m
                left = deadline - now()
                if left <= 0 or self.closed:
                    return None
                self.cond.wait(left)


class MapWatch:
    """MapNotify events of top-level windows, from `xev -root`."""

    def __init__(self, display, log_path):
        self.proc = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=dict(os.environ, DISPLAY=display),
                                     stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, start_new_session=True)
        self.lines = Lines(self.proc.stdout, "xev", log_path)

    def first_map(self, after, timeout):
        pending = {"map": None}

        def match(line):
            # "MapNotify event, ..." then "    event 0x.., window 0xID, override NO"
            if line.startswith("MapNotify event"):
                pending["map"] = True
                return None
            if pending["map"]:
                pending["map"] = None
                m = re.search(r"window (0x[0-9a-f]+), override (\w+)", line)
                if m and m.group(2) == "NO":
                    return m.group(1)
            return None

        return self.lines.wait_for(match, after, timeout)

    def close(self):
        stop_group(self.proc)


# --- where each program runs -------------------------------------------------

CLONE_NEWNS = 0x00020000


class Places:
    """Where each program runs: on the host, or in a root of another Debian
    release (--root PROGRAMS=DIR), for a program built against that
    release's libraries. In a run with a root every program, the host's too,
    starts the same way, through chroot(1) (to / on the host), so neither
    side has a start-up step the other lacks; without one, every program
    starts plainly. The roots' mounts (the host's /dev, /proc, /sys, /tmp,
    the project and the HOMEs' folder, at the same paths) are made once for
    the whole run, in a mount namespace of the harness's own that goes when
    the run ends."""

    def __init__(self, entries):
        self.root_of = {}
        for entry in entries:
            programs, sep, folder = entry.partition("=")
            if not sep or not programs or not folder:
                raise SystemExit("--root takes PROGRAM[,PROGRAM...]=DIR, not %r" % entry)
            for p in programs.split(","):
                self.root_of[p] = os.path.abspath(folder)
        self.locks = []
        self.bound = set()  # bind targets in the roots
        self.made = []  # mount points made in the roots for binds
        self.ready = False
        self.chroot = shutil.which("chroot") or "/usr/sbin/chroot"

    def roots(self):
        return sorted(set(self.root_of.values()))

    def root(self, program):
        return self.root_of.get(program, "/")

    def setup(self):
        """Call before any thread starts: a process with threads cannot
        leave its mount namespace."""
        if not self.root_of or self.ready:
            return
        if os.geteuid() != 0:
            raise SystemExit("--root needs root rights (chroot and bind mounts)")
        for r in self.roots():
            if not os.path.exists(os.path.join(r, "bin/sh")):
                raise SystemExit("%s is not a root folder" % r)
        libc = ctypes.CDLL(None, use_errno=True)
        if libc.unshare(CLONE_NEWNS) != 0:
            raise OSError(ctypes.get_errno(), "unshare(CLONE_NEWNS)")
        self._mount("--make-rprivate", "/")
        for r in self.roots():
            # A root made by scripts/debian13-root.sh is not made again while
            # someone holds its lock shared.
            if os.path.exists(r + ".lock"):
                f = open(r + ".lock", "a")
                fcntl.flock(f, fcntl.LOCK_SH)
                self.locks.append(f)
            self._mount("--rbind", "/dev", r + "/dev")
            self._mount("-t", "proc", "proc", r + "/proc")
            self._mount("--rbind", "/sys", r + "/sys")
            self._mount("--bind", "/tmp", r + "/tmp")
        self.ready = True
        self.bind(ROOT)

    def bind(self, path):
        """`path` of the host at the same path in every root."""
        path = os.path.realpath(path)
        for r in self.roots():
            if path == "/tmp" or path.startswith("/tmp/") or r + path in self.bound:
                continue
            if not os.path.isdir(r + path):
                os.makedirs(r + path)
                self.made.append(r + path)
            self._mount("--bind", path, r + path)
            self.bound.add(r + path)

    def unbind(self, path):
        """Undoes bind(path); an emptied work folder leaves no trace in the roots."""
        path = os.path.realpath(path)
        for r in self.roots():
            if r + path in self.bound:
                subprocess.run(["umount", r + path], check=False)
                self.bound.discard(r + path)
            if r + path in self.made:
                try:
                    os.rmdir(r + path)
                except OSError:
                    pass

    @staticmethod
    def _mount(*args):
        subprocess.run(["mount", *args], check=True)

    def wrap(self, program, cmd):
        return [self.chroot, self.root(program), *cmd] if self.root_of else cmd

    def popen(self, program, cmd, **kw):
        return subprocess.Popen(self.wrap(program, cmd), **kw)

    def output(self, program, cmd):
        try:
            return subprocess.run(self.wrap(program, cmd), capture_output=True, text=True,
                                  timeout=30).stdout.strip()
        except (OSError, subprocess.SubprocessError):
            return ""

    def check(self, program, path):
        if not os.path.exists(os.path.join(self.root(program), path.lstrip("/"))):
            raise SystemExit("%s: %s is not there%s" % (program, path, "" if self.root(program) == "/" else
                                                         " (in %s)" % self.root(program)))

    def engine(self, program, chromium="chromium"):
        """Which engine the program ran: the Qt WebEngine package of its place,
        or Chromium's own version."""
        if program == "chromium":
            return self.output(program, [chromium, "--version"])
        version = self.output(program, ["dpkg-query", "-W", "-f=${Version}", "libqt6webenginecore6"])
        return "Qt WebEngine %s%s" % (version or "?", "" if self.root(program) == "/" else
                                       " (in %s)" % self.root(program))

    def launch_cost_ms(self, program, runs=40):
        """Start to end of a tiny program, started plainly and along the
        bench's path: median wall time, and CPU time per start (which the
        machine's other work does not stretch)."""
        def measure(cmd):
            times = []
            cpu0 = resource.getrusage(resource.RUSAGE_CHILDREN)
            for _ in range(runs):
                t = now()
                subprocess.run(cmd, check=True)
                times.append((now() - t) * 1000)
            cpu1 = resource.getrusage(resource.RUSAGE_CHILDREN)
            cpu = (cpu1.ru_utime + cpu1.ru_stime - cpu0.ru_utime - cpu0.ru_stime) * 1000 / runs
            return statistics.median(times), cpu

        return measure(["/bin/true"]), measure(self.wrap(program, ["/bin/true"]))


def balanced_orders(programs):
    """Round orders in which each program takes each place equally often and
    follows each other program equally often (a Williams square: over n
    rounds for an even number of programs, 2n for an odd one). A launch
    inherits what the one before it left, Chromium's exit slowing whatever
    comes next, so no program may always follow the same one."""
    n = len(programs)
    seq, lo, hi = [0], 1, n - 1
    while len(seq) < n:
        seq.append(lo)
        lo += 1
        if len(seq) < n:
            seq.append(hi)
            hi -= 1
    rows = [[programs[(x + i) % n] for x in seq] for i in range(n)]
    if n % 2:
        rows += [list(reversed(r)) for r in rows]
    return rows


# --- processes --------------------------------------------------------------


def proc_table():
    """pid -> (ppid, sid, own+reaped-children ticks, starttime)."""
    table = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % name, "rb") as f:
                data = f.read().decode("ascii", "replace")
        except OSError:
            continue
        rest = data[data.rindex(")") + 2:].split()
        ppid, sid = int(rest[1]), int(rest[3])
        ticks = sum(int(x) for x in rest[11:15])  # utime stime cutime cstime
        table[int(name)] = (ppid, sid, ticks, int(rest[19]))
    return table


def env_home(pid):
    try:
        with open("/proc/%d/environ" % pid, "rb") as f:
            for item in f.read().split(b"\0"):
                if item.startswith(b"HOME="):
                    return item[5:].decode("utf-8", "replace")
    except OSError:
        pass
    return None


def tree(root, table=None, home=None):
    """The root, its descendants, whatever else runs in its session, and
    (given the launch's private HOME) helpers that left both, such as
    Chromium's crash handler."""
    table = table or proc_table()
    members = {p for p, v in table.items() if v[1] == root}
    if root in table:
        members.add(root)
    if home:
        members |= {p for p in table if p not in members and env_home(p) == home}
    grew = True
    while grew:
        grew = False
        for p, v in table.items():
            if p not in members and v[0] in members:
                members.add(p)
                grew = True
    return members


def tree_memory_kb(root, home):
    """Pss of the tree, split into anonymous + shared memory and file pages.
    Pss splits each shared page among every process mapping it, also
    processes outside the tree: other Qt WebEngine programs on the machine
    lower the file part of a Qt program's Pss. Also says how many processes
    outside the tree map the Qt engine library."""
    sums = {"Pss": 0, "Pss_Anon": 0, "Pss_Shmem": 0, "Pss_File": 0}
    pids = tree(root, home=home)
    for p in pids:
        try:
            with open("/proc/%d/smaps_rollup" % p) as f:
                for line in f:
                    key = line.split(":", 1)[0]
                    if key in sums:
                        sums[key] += int(line.split()[1])
        except OSError:
            pass
    sharers = 0
    for name in os.listdir("/proc"):
        if name.isdigit() and int(name) not in pids:
            try:
                with open("/proc/%s/maps" % name, "rb") as f:
                    sharers += b"libQt6WebEngineCore" in f.read()
            except OSError:
                pass
    result = {"pss_kb": sums["Pss"], "pss_anon_shmem_kb": sums["Pss_Anon"] + sums["Pss_Shmem"],
              "pss_file_kb": sums["Pss_File"], "processes": len(pids), "engine_sharers": sharers}
    result.update(footprint_kb(pids))
    return result


def resident_pfns(pid, pfns):
    """Adds the page frames `pid` has resident; False when it is gone."""
    try:
        ranges = []
        with open("/proc/%d/smaps" % pid) as f:
            current = None
            for line in f:
                head = line.split(None, 1)[0]
                if "-" in head and not head.endswith(":"):
                    current = tuple(int(x, 16) for x in head.split("-"))
                elif head == "Rss:" and current and int(line.split()[1]) > 0:
                    ranges.append(current)
        with open("/proc/%d/pagemap" % pid, "rb") as pm:
            for lo, hi in ranges:
                pm.seek(lo // PAGE_SIZE * 8)
                data = pm.read((hi - lo) // PAGE_SIZE * 8)
                for (entry,) in struct.iter_unpack("<Q", data):
                    if entry >> 63:  # present in memory (swapped pages are not)
                        pfns.add(entry & ((1 << 55) - 1))
        return True
    except OSError:
        return False


def footprint_kb(pids):
    """Distinct resident pages of the tree: a page several of its processes
    map counts once, a page shared with processes outside the tree counts in
    full (PSS moves with whatever else runs on the machine; this does not).
    Frame numbers need root; without them footprint_kb is None. Also the
    resident anonymous + shared-memory size (RssAnon + RssShmem of each
    process, summed)."""
    pfns = set()
    rss = 0
    for p in pids:
        resident_pfns(p, pfns)
        try:
            with open("/proc/%d/status" % p) as f:
                for line in f:
                    if line.startswith(("RssAnon:", "RssShmem:")):
                        rss += int(line.split()[1])
        except OSError:
            pass
    distinct = len(pfns - {0}) * PAGE_SIZE // 1024 if os.geteuid() == 0 else None
    return {"footprint_kb": distinct, "anon_shmem_kb": rss}


def grow_floor(proc):
    """The floor's window and view at the launcher's game view's size."""
    proc.stdin.write(("size %d %d\n" % GAME_VIEW).encode())
    proc.stdin.flush()


def tree_ticks(root, home):
    table = proc_table()
    return {(p, table[p][3]): table[p][2] for p in tree(root, table, home) if p in table}


def stop_group(proc, grace=0.0, home=None):
    pids = tree(proc.pid, home=home)
    for sig in ([signal.SIGTERM] if grace else []) + [signal.SIGKILL]:
        for p in pids:
            try:
                os.kill(p, sig)
            except ProcessLookupError:
                pass
        try:
            os.killpg(proc.pid, sig)
        except (ProcessLookupError, PermissionError):
            pass
        if grace:
            time.sleep(grace)
    try:
        proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        pass
    deadline = now() + 15
    while now() < deadline and any(p in proc_table() for p in pids):
        time.sleep(0.05)


def port_listening(port):
    want = ":%04X" % port
    for path in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(path) as f:
                next(f)
                for line in f:
                    fields = line.split()
                    if fields[1].endswith(want) and fields[3] == "0A":
                        return True
        except OSError:
            pass
    return False


def cpu_times():
    with open("/proc/stat") as f:
        fields = [int(x) for x in f.readline().split()[1:]]
    return sum(fields), fields[3] + fields[4]  # all, idle + iowait


def machine_busy(interval):
    total0, idle0 = cpu_times()
    time.sleep(interval)
    total1, idle1 = cpu_times()
    return 100.0 * (1 - (idle1 - idle0) / max(1, total1 - total0))


def drop_caches():
    subprocess.run(["sync"], check=False)
    try:
        with open("/proc/sys/vm/drop_caches", "w") as f:
            f.write("3\n")
        return True
    except OSError:
        return False


# --- screen -------------------------------------------------------------------


def screenshot(display):
    data = subprocess.run(["import", "-silent", "-window", "root", "-depth", "8", "ppm:-"], env=dict(os.environ, DISPLAY=display),
                          capture_output=True, check=True, timeout=30).stdout
    # P6 header: magic, width, height, maxval, one blank, then RGB bytes.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    if fields[0] != b"P6" or fields[3] != b"255":
        raise RuntimeError("unexpected screenshot format %r" % fields)
    return width, height, data[pos + 1:]


def find_page_origin(display, bar_height, page_width):
    """The mini page's top-left on screen: its header's bottom border is a
    row of page_width #ffb347 pixels, bar_height-2 below the page top."""
    width, height, pixels = screenshot(display)
    run = BORDER_RGB * (page_width - 8)
    i = pixels.find(run)
    while i >= 0 and i % 3:
        i = pixels.find(run, i + 1)
    if i < 0:
        return None
    y, x = divmod(i // 3, width)
    return x, y - (bar_height - 2)


class _XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int)]


# A channel's byte mapped to 1 where it counts as full, or as empty.
_FULL = bytes(int(v >= 0xE0) for v in range(256))
_EMPTY = bytes(int(v <= 0x20) for v in range(256))


class StripeWatch:
    """When a page's stripe first reaches the screen: a few screen rows read
    straight from the X server (Xlib) every couple of milliseconds, in a
    thread. That is when the player sees the page, whatever the program's
    own frames say."""

    POLL_S = 0.002

    def __init__(self, display, width):
        self.x = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
        self.x.XOpenDisplay.restype = ctypes.c_void_p
        self.x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x.XDefaultRootWindow.restype = ctypes.c_ulong
        self.x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        self.x.XGetImage.restype = ctypes.POINTER(_XImage)
        self.x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                                     ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.x.XDestroyImage = None  # a macro; the image's memory goes with XFree
        self.x.XFree.argtypes = [ctypes.c_void_p]
        self.dpy = self.x.XOpenDisplay(display.encode())
        if not self.dpy:
            raise SystemExit("cannot open display %s" % display)
        self.root = self.x.XDefaultRootWindow(self.dpy)
        self.width = width
        self.thread = None
        self.stopping = None
        self.seen = None

    def row(self, y):
        img = self.x.XGetImage(self.dpy, self.root, 0, y, self.width, 1, 0xFFFFFFFF, 2)  # ZPixmap
        if not img:
            return b""
        try:
            im = img.contents
            if im.bits_per_pixel != 32:
                raise RuntimeError("screen is not 32 bits per pixel")
            data = ctypes.string_at(im.data, im.bytes_per_line)
            self.x.XFree(ctypes.c_void_p(im.data))
        finally:
            self.x.XFree(ctypes.cast(img, ctypes.c_void_p))
        return data

    @staticmethod
    def has_stripe(data, rgb):
        """Four pixels side by side in the stripe's colour (BGRX pixels)."""
        masks = []
        for channel, want in zip((2, 1, 0), rgb):
            masks.append(int.from_bytes(data[channel::4].translate(_FULL if want else _EMPTY), "big"))
        m = masks[0] & masks[1] & masks[2]
        return bool(m & (m >> 8) & (m >> 16) & (m >> 24))

    def start(self, rgb, timeout):
        """Watches from now on; wait() gives the time the stripe was first seen."""
        self.stop()
        self.seen = None
        deadline = now() + timeout
        stop = self.stopping = threading.Event()

        def run():
            while now() < deadline and not stop.is_set():
                t = now()
                if any(self.has_stripe(self.row(y), rgb) for y in STRIPE_ROWS):
                    self.seen = t
                    return
                time.sleep(self.POLL_S)

        self.thread = threading.Thread(target=run, daemon=True)
        self.thread.start()

    def wait(self, timeout):
        """The time the stripe was first seen, or None when it was not within
        the watch's or this timeout."""
        if self.thread:
            self.thread.join(timeout)
            if self.thread.is_alive():
                return None
        return self.seen

    def stop(self):
        # One thread at a time talks to the display.
        if self.thread:
            self.stopping.set()
            self.thread.join()
            self.thread = None


def xdotool(display, *args):
    subprocess.run(["xdotool", *args], env=dict(os.environ, DISPLAY=display), check=True, timeout=10)


# --- the bench ----------------------------------------------------------------


class Bench:
    def __init__(self, opts, places):
        self.o = opts
        self.places = places
        self.tmp = os.path.join(opts.out, "tmp")
        shutil.rmtree(self.tmp, ignore_errors=True)
        os.makedirs(self.tmp)
        self.work = tempfile.mkdtemp(prefix="vexa-bench-", dir=opts.workdir)
        # The fresh HOMEs, at the same path in every root: their folder binds
        # over the root's own, which is left as it was.
        places.bind(opts.workdir)
        self.procs = []
        self.origin = {}
        self.rects = None
        self.notes = []
        self.settings = cmake_settings(opts.launcher)

    # set-up ------------------------------------------------------------------

    def start(self):
        r, w = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1600x900x24", "-noreset",
                                 "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL,
                                start_new_session=True)
        self.procs.append(xvfb)
        os.close(w)
        with os.fdopen(r) as f:
            self.display = ":" + f.readline().strip()
        if self.display == ":":
            raise SystemExit("Xvfb did not start")
        self.maps = MapWatch(self.display, os.path.join(self.tmp, "xev.log"))
        self.stripes = StripeWatch(self.display, 1600)
        self.procs.append(self.maps.proc)

        # The request log is a FIFO: each line reaches us the moment the
        # server writes it, so its arrival time is the server's time.
        fifo = os.path.join(self.work, "requests.fifo")
        os.mkfifo(fifo)
        rfd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
        s = self.settings
        server = subprocess.Popen(
            [sys.executable, os.path.join(ROOT, "tests/site/server.py"), "--port", "0", "--log", fifo,
             "--orvl-host", s["orvl"], "--molt-host", s["molt"], "--gs-host", s["gs"], "--on-screen"],
            stdout=subprocess.PIPE, start_new_session=True)
        self.procs.append(server)
        line = server.stdout.readline().decode()
        if not line.startswith("READY "):
            raise SystemExit("demo site did not start: %r" % line)
        self.port = int(line.split()[1])
        os.set_blocking(rfd, True)
        self.requests = Lines(os.fdopen(rfd, "rb"), "requests",
                              os.path.join(self.tmp, "requests.log"))
        hosts = [s["orvl"], s["molt"], s["gs"], "other.test"]
        self.rules = ", ".join("MAP %s 127.0.0.1:%d" % (h, self.port) for h in hosts)
        web = s["orvl"] if s["edition"] == "ORVLPLAY" else s["molt"]
        path = "/mini/index/91" if s["edition"] == "ORVLPLAY" else "/campaign/thinclient/zhalvar/"
        self.mini_url = "http://%s%s" % (web, path)
        self.mini_beacon = "mini-orvl" if s["edition"] == "ORVLPLAY" else "mini-molt"

    def stop(self):
        if getattr(self, "stripes", None):
            self.stripes.stop()
        for p in reversed(self.procs):
            stop_group(p)
        self.places.unbind(self.o.workdir)
        shutil.rmtree(self.work, ignore_errors=True)

    # one launch --------------------------------------------------------------

    def command(self, program, home):
        if program in LAUNCHERS:
            return [program_path(self.o, program)]
        if program in FLOORS:
            return ([self.o.floor] + (["--gl"] if self.o.floor_gl else []) +
                    (["--new-window"] if program == "window" else []) + [self.mini_url])
        return [self.o.chromium, "--app=" + self.mini_url, "--user-data-dir=" + os.path.join(home, "chromium"),
                "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", "--no-sandbox", "--host-resolver-rules=" + self.rules,
                *self.o.chromium_flag]

    def environment(self, program, home):
        env = {k: v for k, v in os.environ.items()
               if not k.startswith(("XDG_", "QTWEBENGINE_", "QT_", "CHROMIUM_", "CHROME_"))}
        env.update(HOME=home, DISPLAY=self.display)
        if program != "chromium":
            env["QTWEBENGINE_CHROMIUM_FLAGS"] = '"--host-resolver-rules=%s"' % self.rules
            if os.geteuid() == 0:
                env["QTWEBENGINE_DISABLE_SANDBOX"] = "1"
        return env

    def launch(self, program, tag, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL):
        xdotool(self.display, "mousemove", str(PARK[0]), str(PARK[1]))
        self.busy_before = self.wait_calm()
        home = tempfile.mkdtemp(prefix="home-%s-" % program, dir=self.work)
        if program == "chromium":
            # A Chinese page in an English browser gets a translation bubble
            # over it: work and memory no user of the mini page would see.
            prefs = os.path.join(home, "chromium", "Default")
            os.makedirs(prefs)
            with open(os.path.join(prefs, "Preferences"), "w") as f:
                json.dump({"translate": {"enabled": False}}, f)
        t0 = now()
        wall0 = time.time()
        proc = self.places.popen(program, self.command(program, home), env=self.environment(program, home),
                                 stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, start_new_session=True)
        err = Lines(proc.stderr, "stderr", os.path.join(self.tmp, "%s-%s.stderr.log" % (tag, program)), origin=t0)
        return proc, err, t0, wall0, home

    def finish(self, proc, home):
        stop_group(proc, grace=0, home=home)
        shutil.rmtree(home, ignore_errors=True)

    def wait_calm(self):
        """Other work on the machine skews every figure: give it a moment to
        pass, and return how busy the machine was just before the start."""
        deadline = now() + self.o.calm_wait
        while True:
            busy = machine_busy(1.0)
            if busy <= self.o.calm_busy or now() >= deadline:
                return busy

    def debug_port_free(self, program, r):
        """Only one process may own the launcher's debugging port: wait for
        it, or skip this launcher run."""
        if program not in LAUNCHERS:
            return True
        deadline = now() + self.o.port_wait
        while port_listening(DEBUG_PORT):
            if now() > deadline:
                r["errors"].append("skipped: 127.0.0.1:%d stayed busy for %.0f s" % (DEBUG_PORT, self.o.port_wait))
                return False
            time.sleep(0.5)
        return True

    def beacon(self, page, after, timeout):
        def match(line):
            m = BEACON_RE.match(line)
            return m if m and m.group(1) == page else None

        return self.requests.wait_for(match, after, timeout)

    def click(self, program, selector):
        x0, y0 = self.origin.get(program, DEFAULT_ORIGIN[program])
        left, top, w, h = self.rects[selector]
        return int(x0 + left + w / 2), int(y0 + top + h / 2)

    # calibration: element boxes, from the floor --------------------------------

    def calibrate(self):
        proc, err, t0, _, home = self.launch("floor", "calibrate", stdin=subprocess.PIPE, stdout=subprocess.PIPE)
        try:
            out = Lines(proc.stdout, "floor-out")
            if not self.beacon(self.mini_beacon, t0, self.o.timeout):
                raise RuntimeError("floor: no %s beacon while calibrating" % self.mini_beacon)
            proc.stdin.write(b"rects #game12 #static .bar\n")
            proc.stdin.flush()
            got = out.wait_for(lambda l: l.startswith("RECTS ") and l, t0, 30)
            if not got:
                raise RuntimeError("floor: no element boxes")
            self.rects = json.loads(got[1][6:])
            if any(v is None for v in self.rects.values()):
                raise RuntimeError("floor: missing elements %r" % self.rects)
        finally:
            self.finish(proc, home)

    def locate(self, program):
        if program in self.origin:
            return
        bar = self.rects[".bar"]
        found = find_page_origin(self.display, int(round(bar[3])), int(round(bar[2])))
        if found:
            self.origin[program] = found
        else:
            self.notes.append("%s: mini page not found on screen; clicks use %r" % (program, DEFAULT_ORIGIN[program]))
            self.origin[program] = DEFAULT_ORIGIN[program]

    # the measured launches -----------------------------------------------------

    def main_run(self, program, rnd, cold):
        r = {"program": program, "round": rnd, "cold": cold, "loadavg": os.getloadavg()[0], "errors": []}
        if not self.debug_port_free(program, r):
            return r
        if cold:
            r["caches_dropped"] = drop_caches()
        # A plain navigation to compare the game window with shows the game
        # page at the game view's size: its first frame costs with its pixels.
        grow = program == "floor" and self.o.floor_nav_size == "game"
        proc, err, t0, wall0, home = self.launch(program, "r%d" % rnd,
                                                 stdin=subprocess.PIPE if grow else subprocess.DEVNULL)
        self.stripes.start(PAGE_STRIPE, self.o.timeout)
        r["busy_before_pct"] = self.busy_before
        try:
            timeout = self.o.timeout
            got = self.beacon(self.mini_beacon, t0, timeout)
            if not got:
                raise RuntimeError("no %s beacon within %.0f s" % (self.mini_beacon, timeout))
            t_load = got[0]
            err.mark(t_load, "%s beacon" % self.mini_beacon)
            r["exec_load_ms"] = (t_load - t0) * 1000
            if got[2].group(2):  # the page's own clock at its load event
                r["exec_load_event_ms"] = int(got[2].group(2)) - wall0 * 1000
            mapped = self.maps.first_map(t0, 5)
            if mapped:
                r["exec_map_ms"] = (mapped[0] - t0) * 1000
                r["window"] = mapped[2]
            if program in PAINT_LINES:
                line = PAINT_LINES[program]
                painted = err.wait_for(lambda l: line in l, t0, 5)
                if painted:
                    r["exec_paint_ms"] = (painted[0] - t0) * 1000
                else:
                    r["errors"].append("no first-paint line")
            elif mapped:
                r["exec_paint_ms"] = r["exec_map_ms"]
            # On screen: the first frame after the load (a hidden page gets none).
            shown = self.beacon(self.mini_beacon + "-shown", t0, self.o.timeout)
            if shown:
                r["exec_shown_ms"] = (shown[0] - t0) * 1000
            else:
                r["errors"].append("mini page never on screen")
            seen = self.stripes.wait(self.o.timeout)
            if seen:
                r["exec_pixels_ms"] = (seen - t0) * 1000
            else:
                r["errors"].append("the mini page's stripe never reached the screen")
            if err.wait_for(lambda l: "devtools" in l and "Cannot start" in l, t0, 0):
                r["errors"].append("debugging port was busy")

            time.sleep(max(0.0, t_load + self.o.settle - now()))
            r.update(tree_memory_kb(proc.pid, home))

            if grow:
                grow_floor(proc)
                time.sleep(0.5)  # the page's layout and frame at the new size
            self.locate(program)
            x, y = self.click(program, "#game12")
            xdotool(self.display, "mousemove", str(x), str(y))
            # As a player's pointer rests on a link before the click; the
            # rest goes round the given ones, the same for every program of a round.
            dwell = self.o.game_dwell[rnd % len(self.o.game_dwell)]
            r["dwell_s"] = dwell
            time.sleep(dwell)
            self.stripes.start(GAME_STRIPE, self.o.timeout)
            t_click = now()
            err.mark(t_click, "click on #game12")
            xdotool(self.display, "click", "1")
            got = self.beacon("game", t_click, self.o.timeout)
            shown = self.beacon("game-shown", t_click, self.o.timeout) if got else None
            if shown:
                r["game_shown_ms"] = (shown[0] - t_click) * 1000
                r["game_shown_ms@%g" % dwell] = r["game_shown_ms"]
            elif got:
                r["errors"].append("game page never on screen")
            seen = self.stripes.wait(self.o.timeout) if got else None
            if seen:
                r["game_pixels_ms"] = (seen - t_click) * 1000
                r["game_pixels_ms@%g" % dwell] = r["game_pixels_ms"]
                err.mark(seen, "game page's stripe on screen")
            elif got:
                r["errors"].append("the game page's stripe never reached the screen")
            if got:
                r["game_nav_ms"] = (got[0] - t_click) * 1000
                err.mark(got[0], "game beacon")
                if program in LAUNCHERS:
                    painted = err.wait_for(lambda l: GAME_PAINT_LINE in l, t_click, 5)
                    if painted:
                        r["game_paint_ms"] = (painted[0] - t_click) * 1000
                    else:
                        r["errors"].append("no game window paint after the click")
            else:
                r["errors"].append("no game beacon after the click at %d,%d" % (x, y))
        except (RuntimeError, subprocess.SubprocessError) as e:
            r["errors"].append(str(e))
        finally:
            self.finish(proc, home)
        return r

    def idle_run(self, program, rnd, link="#static", beacon="static", prefix="idle"):
        """Idle CPU and memory on a page without timers: /static, or (link
        #game12) the game page, in the launcher's game window."""
        r = {"program": program, "round": rnd, "errors": []}
        if not self.debug_port_free(program, r):
            return r
        # The floor shows the game page at the game view's size: its pixel
        # buffers grow with the view.
        resize = program == "floor" and beacon == "game"
        proc, err, t0, _, home = self.launch(program, "r%d-%s" % (rnd, prefix),
                                             stdin=subprocess.PIPE if resize else subprocess.DEVNULL)
        r["busy_before_pct"] = self.busy_before
        try:
            if not self.beacon(self.mini_beacon, t0, self.o.timeout):
                raise RuntimeError("idle run: no %s beacon" % self.mini_beacon)
            time.sleep(0.5)
            self.locate(program)
            x, y = self.click(program, link)
            t_click = now()
            xdotool(self.display, "mousemove", str(x), str(y), "click", "1", "mousemove", str(PARK[0]), str(PARK[1]))
            got = self.beacon(beacon, t_click, self.o.timeout)
            if not got:
                raise RuntimeError("idle run: no %s beacon after the click at %d,%d" % (beacon, x, y))
            if resize:
                grow_floor(proc)
            time.sleep(self.o.settle)
            before = tree_ticks(proc.pid, home)
            t_a = now()
            time.sleep(self.o.idle)
            after = tree_ticks(proc.pid, home)
            spent = sum(v - before.get(k, 0) for k, v in after.items()) / CLK_TCK
            r[prefix + "_cpu_pct"] = 100.0 * spent / (now() - t_a)
            memory = tree_memory_kb(proc.pid, home)
            r[prefix + "_pss_kb"] = memory["pss_kb"]
            r[prefix + "_footprint_kb"] = memory["footprint_kb"]
        except (RuntimeError, subprocess.SubprocessError) as e:
            r["errors"].append(str(e))
        finally:
            self.finish(proc, home)
        return r

    def run(self, results, saved):
        """Appends to results as it goes; saved(results) after every launch."""
        self.start()
        try:
            self.calibrate()
            rounds = ([True] if self.o.cold else []) + [False] * self.o.runs
            orders = balanced_orders(self.o.programs)
            # The new-window floor idles as the floor does, with one more window.
            idle_orders = balanced_orders([p for p in self.o.programs if p != "window"])
            idle_rounds = 0
            for rnd, cold in enumerate(rounds):
                for program in orders[rnd % len(orders)]:
                    r = self.main_run(program, rnd, cold)
                    results.append(r)
                    log_run(r)
                    saved(results)
                if self.o.idle <= 0 or rnd % self.o.idle_every:
                    continue
                idlers = idle_orders[idle_rounds % len(idle_orders)]
                idle_rounds += 1
                for link, beacon, prefix in (("#static", "static", "idle"), ("#game12", "game", "game_idle")):
                    for program in idlers:
                        r = self.idle_run(program, rnd, link, beacon, prefix)
                        results.append(r)
                        log_run(r)
                        saved(results)
        finally:
            self.stop()


def program_path(opts, program):
    return {"launcher": opts.launcher, "baseline": opts.baseline, "floor": opts.floor, "window": opts.floor,
            "chromium": opts.chromium}[program]


def log_run(r):
    keys = ("exec_paint_ms", "exec_map_ms", "exec_load_ms", "exec_shown_ms", "exec_pixels_ms", "pss_kb", "footprint_kb",
            "anon_shmem_kb", "pss_anon_shmem_kb", "engine_sharers", "processes", "dwell_s", "game_nav_ms",
            "game_shown_ms", "game_pixels_ms", "game_paint_ms", "idle_cpu_pct", "idle_footprint_kb", "game_idle_cpu_pct",
            "game_idle_footprint_kb")
    parts = ["%s=%.1f" % (k, r[k]) for k in keys + ("busy_before_pct",) if r.get(k) is not None]
    print("round %d %-8s %s%s" % (r["round"], r["program"], " ".join(parts),
                                  ("  ERRORS: " + "; ".join(r["errors"])) if r["errors"] else ""), flush=True)


def cmake_settings(launcher):
    s = {"edition": "ORVLPLAY", "orvl": "www.orvlgame.test", "molt": "www.moltgame.test", "gs": "gs.orvlgame.test"}
    names = {"VEXA_EDITION": "edition", "VEXA_ORVLPLAY_WEB_HOST": "orvl", "VEXA_MOLTPLAY_WEB_HOST": "molt",
             "VEXA_GAME_SERVER_HOST": "gs"}
    cache = os.path.join(os.path.dirname(os.path.abspath(launcher)), "CMakeCache.txt")
    if os.path.exists(cache):
        with open(cache, encoding="utf-8") as f:
            for line in f:
                m = re.match(r"^(\w+):\w+=(.*)$", line.strip())
                if m and m.group(1) in names:
                    s[names[m.group(1)]] = m.group(2)
    return s


# --- report ---------------------------------------------------------------------

METRICS = [
    # key, title, unit, run kind
    ("exec_paint_ms", "exec → window first painted", "ms", "main"),
    ("exec_load_ms", "exec → mini page loaded", "ms", "main"),
    ("exec_pixels_ms", "exec → mini page on screen (its pixels, read from the screen)", "ms", "main"),
    ("exec_shown_ms", "exec → mini page's first frame after load (the page's own count)", "ms", "main"),
    ("footprint_kb", "process tree footprint (distinct resident pages), 3 s after load", "MiB", "main"),
    ("anon_shmem_kb", "resident anonymous + shared memory, summed", "MiB", "main"),
    ("pss_kb", "process tree PSS, 3 s after load", "MiB", "main"),
    ("pss_anon_shmem_kb", "PSS: anonymous + shared-memory part", "MiB", "main"),
    ("game_nav_ms", "game link → game page loaded", "ms", "main"),
    ("game_pixels_ms", "game link → game page on screen (its pixels, any rest)", "ms", "main"),
] + [("game_pixels_ms@%g" % d, "game link → game page on screen, %g s rest" % d, "ms", "main") for d in DWELLS] + [
    ("game_shown_ms", "game link → game page's first frame after load (the page's own count, any rest)", "ms", "main"),
] + [("game_shown_ms@%g" % d, "game link → game page's first frame after load, %g s rest" % d, "ms", "main")
     for d in DWELLS] + [
    ("game_paint_ms", "game link → game window first painted", "ms", "main"),
    ("idle_cpu_pct", "idle CPU on /static", "% of one core", "idle"),
    ("idle_footprint_kb", "footprint, idle on /static", "MiB", "idle"),
    ("game_idle_cpu_pct", "idle CPU on the game page (launcher: game window)", "% of one core", "idle"),
    ("game_idle_footprint_kb", "footprint, idle on the game page", "MiB", "idle"),
]

# Targets, on what the player sees only: a "loaded" taken while the
# launcher's view is hidden flatters it. "must": against the bare view of the
# same engine; "goal": against the previous launcher (baseline) and Chromium.
# kind, name, numerator (program, key), denominator (program, key), sense, limit
TARGETS = [
    ("must", "exec→mini page on screen, launcher / floor", ("launcher", "exec_pixels_ms"),
     ("floor", "exec_pixels_ms"), "≤", 1.0),
    ("must", "footprint idle on /static, launcher / floor", ("launcher", "idle_footprint_kb"),
     ("floor", "idle_footprint_kb"), "≤", 1.05),
    ("must", "footprint with the game page open, launcher / floor", ("launcher", "game_idle_footprint_kb"),
     ("floor", "game_idle_footprint_kb"), "≤", 1.05),
] + [("must", "game link→game page on screen at a %g s rest, launcher / new-window floor" % d,
      ("launcher", "game_pixels_ms@%g" % d), ("window", "game_pixels_ms@%g" % d), "≤", 1.0) for d in DWELLS] + [
    ("goal", "exec→mini page on screen, launcher / baseline", ("launcher", "exec_pixels_ms"),
     ("baseline", "exec_pixels_ms"), "≤", 1.1),
    ("goal", "game link→game page on screen, launcher / Chromium", ("launcher", "game_pixels_ms"),
     ("chromium", "game_pixels_ms"), "≤", 1.5),
    ("goal", "footprint with the game page open, launcher / Chromium", ("launcher", "game_idle_footprint_kb"),
     ("chromium", "game_idle_footprint_kb"), "≤", 1.0),
]
# Informative: name, numerator, denominator or None (the figure itself).
EXTRA_RATIOS = [
    ("exec→mini page on screen, launcher / Chromium", ("launcher", "exec_pixels_ms"), ("chromium", "exec_pixels_ms")),
    ("exec→mini page on screen, baseline / floor", ("baseline", "exec_pixels_ms"), ("floor", "exec_pixels_ms")),
    ("footprint 3 s after load, launcher / floor", ("launcher", "footprint_kb"), ("floor", "footprint_kb")),
    ("footprint 3 s after load, launcher / Chromium", ("launcher", "footprint_kb"), ("chromium", "footprint_kb")),
    ("footprint 3 s after load, launcher / baseline", ("launcher", "footprint_kb"), ("baseline", "footprint_kb")),
    ("footprint idle on /static, launcher / baseline", ("launcher", "idle_footprint_kb"),
     ("baseline", "idle_footprint_kb")),
    ("footprint with the game page open, launcher / baseline", ("launcher", "game_idle_footprint_kb"),
     ("baseline", "game_idle_footprint_kb")),
] + [("game link→game page on screen at a %g s rest, launcher / Chromium" % d, ("launcher", "game_pixels_ms@%g" % d),
      ("chromium", "game_pixels_ms@%g" % d)) for d in DWELLS] + [
    ("game link→game page on screen, launcher / baseline", ("launcher", "game_pixels_ms"),
     ("baseline", "game_pixels_ms")),
] + [("game link→game page on screen at a %g s rest, launcher / floor" % d, ("launcher", "game_pixels_ms@%g" % d),
      ("floor", "game_pixels_ms@%g" % d)) for d in DWELLS] + [
    ("game link→game page on screen, new-window floor / Chromium", ("window", "game_pixels_ms"),
     ("chromium", "game_pixels_ms")),
    ("exec→loaded, launcher / floor", ("launcher", "exec_load_ms"), ("floor", "exec_load_ms")),
    ("exec→loaded, launcher / Chromium", ("launcher", "exec_load_ms"), ("chromium", "exec_load_ms")),
    ("exec→loaded, launcher / baseline", ("launcher", "exec_load_ms"), ("baseline", "exec_load_ms")),
    ("exec→painted, launcher / floor", ("launcher", "exec_paint_ms"), ("floor", "exec_paint_ms")),
    ("exec→painted, launcher / baseline", ("launcher", "exec_paint_ms"), ("baseline", "exec_paint_ms")),
    ("launcher exec→painted / floor exec→loaded", ("launcher", "exec_paint_ms"), ("floor", "exec_load_ms")),
    ("game link→loaded, launcher / floor", ("launcher", "game_nav_ms"), ("floor", "game_nav_ms")),
    ("game link→loaded, launcher / new-window floor", ("launcher", "game_nav_ms"), ("window", "game_nav_ms")),
    ("game link→loaded, launcher / Chromium", ("launcher", "game_nav_ms"), ("chromium", "game_nav_ms")),
    ("game link→loaded, launcher / baseline", ("launcher", "game_nav_ms"), ("baseline", "game_nav_ms")),
    ("exec→first frame after load (page's count), launcher / floor", ("launcher", "exec_shown_ms"),
     ("floor", "exec_shown_ms")),
] + [("game link→first frame after load (page's count) at a %g s rest, launcher / new-window floor" % d,
      ("launcher", "game_shown_ms@%g" % d), ("window", "game_shown_ms@%g" % d)) for d in DWELLS] + [
    ("PSS 3 s after load, launcher / floor", ("launcher", "pss_kb"), ("floor", "pss_kb")),
    ("PSS 3 s after load, launcher / Chromium", ("launcher", "pss_kb"), ("chromium", "pss_kb")),
    ("PSS anonymous + shared memory, launcher / floor", ("launcher", "pss_anon_shmem_kb"),
     ("floor", "pss_anon_shmem_kb")),
    ("idle CPU of the launcher on /static (% of one core)", ("launcher", "idle_cpu_pct"), None),
    ("idle CPU of the launcher, game window open (% of one core)", ("launcher", "game_idle_cpu_pct"), None),
    ("idle CPU on the game page, launcher / floor", ("launcher", "game_idle_cpu_pct"), ("floor", "game_idle_cpu_pct")),
]


def value(results, program, key, rnd):
    for r in results:
        if r["program"] == program and r["round"] == rnd and key in r:
            v = r[key]
            if v is None:
                return None
            return v / 1024.0 if key.endswith("_kb") else v
    return None


def spread(values):
    values = [v for v in values if v is not None]
    if not values:
        return None
    return min(values), statistics.median(values), max(values), len(values)


def fmt(v, digits=1):
    return "–" if v is None else ("%.*f" % (digits, v))


def pair_ratios(results, num, den, rounds):
    out = []
    for rnd in rounds:
        a = value(results, num[0], num[1], rnd)
        if den is None:
            out.append(a)
            continue
        b = value(results, den[0], den[1], rnd)
        out.append(a / b if a is not None and b else None)
    return out


def ratio_row(results, name, num, den, warm, cold_rounds):
    s = spread(pair_ratios(results, num, den, warm))
    cold = pair_ratios(results, num, den, cold_rounds)[0] if cold_rounds else None
    return s, "| %s | %s | %s | **%s** | %s | %d |" % (
        name, fmt(cold, 2), fmt(s and s[0], 2), fmt(s and s[1], 2), fmt(s and s[2], 2), s[3] if s else 0)


def met(median, sense, limit):
    if median is None:
        return None
    return median <= limit if sense == "≤" else median >= limit


META_ROWS = ("date", "commit", "cores", "cpu", "engines", "launch path", "load average (1 min) at each run start",
             "machine busy in the second before each launch (% of all cores)",
             "other processes mapping the Qt engine library when PSS was read", "caches dropped",
             "warm runs", "idle window", "round orders")


def report(results, opts, meta):
    rounds = sorted({r["round"] for r in results})
    cold_rounds = [0] if opts.cold else []
    warm = [x for x in rounds if x not in cold_rounds]
    lines = ["# Benchmark results", "",
             "Made by: `%s`" % meta["command"], "",
             "| | |", "|---|---|"]
    for k in META_ROWS:
        lines.append("| %s | %s |" % (k, meta.get(k, "")))
    lines += ["", "## Figures", "",
              "Warm: min / **median** / max over the warm runs; cold: the one run after dropping the page cache.", "",
              "| Metric | Program | Cold | Warm min | Warm median | Warm max | n |",
              "|---|---|---:|---:|---:|---:|---:|"]
    for key, title, unit, _ in METRICS:
        for p in opts.programs:
            s = spread([value(results, p, key, x) for x in warm])
            cold = value(results, p, key, 0) if cold_rounds else None
            digits = 2 if key == "idle_cpu_pct" else (1 if key.endswith("_kb") else 0)
            if s:
                lines.append("| %s (%s) | %s | %s | %s | **%s** | %s | %d |" % (
                    title, unit, p, fmt(cold, digits), fmt(s[0], digits), fmt(s[1], digits), fmt(s[2], digits), s[3]))
            else:
                lines.append("| %s (%s) | %s | %s | – | – | – | 0 |" % (title, unit, p, fmt(cold, digits)))
    lines += ["", "## Targets", "",
              "Medians of per-pair ratios: each pair is two runs of the same round, next to each other in time. "
              "Must: against the bare view of the same engine; goal: against the previous launcher (baseline) "
              "and Chromium.", "",
              "| | Ratio | Cold | Warm min | Warm median | Warm max | Pairs | Target | Met (warm median) |",
              "|---|---|---:|---:|---:|---:|---:|---:|---|"]
    verdicts = []
    for kind, name, num, den, sense, limit in TARGETS:
        if num[0] not in opts.programs or den[0] not in opts.programs:
            continue
        s, row = ratio_row(results, name, num, den, warm, cold_rounds)
        ok = met(s and s[1], sense, limit)
        verdicts.append((kind, name, s[1] if s else None, sense, limit, ok))
        lines.append("| %s %s %s | %s |" % (kind, row, "%s %s" % (sense, limit),
                                               "–" if ok is None else ("yes" if ok else "**no**")))
    lines += ["", "## Other ratios", "", "Informative, not targets; the same pairs.", "",
              "| Ratio | Cold | Warm min | Warm median | Warm max | Pairs |", "|---|---:|---:|---:|---:|---:|"]
    for name, num, den in EXTRA_RATIOS:
        if num[0] not in opts.programs or (den and den[0] not in opts.programs):
            continue
        lines.append(ratio_row(results, name, num, den, warm, cold_rounds)[1])
    lines += ["", "![medians with min–max whiskers; crosses: cold run](chart.png)", ""]
    errors = ["round %d %s: %s" % (r["round"], r["program"], "; ".join(r["errors"])) for r in results if r["errors"]]
    if errors or meta["notes"]:
        lines += ["## Problems seen in this run", ""] + ["- " + e for e in meta["notes"] + errors] + [""]
    lines += ["Raw figures: `results.json`; per-run standard error with arrival times: `tmp/` (not kept in git).", ""]
    return "\n".join(lines), verdicts


def chart(results, opts, out):
    rounds = sorted({r["round"] for r in results})
    warm = [x for x in rounds if not (opts.cold and x == 0)]
    # A panel with no figure at all (a rest no round had) stops gnuplot.
    metrics = [m for m in METRICS if any(value(results, p, m[0], x) is not None
                                         for p in opts.programs for x in rounds)]
    dat = os.path.join(out, "chart.dat")
    with open(dat, "w") as f:
        for key, title, unit, _ in metrics:
            f.write("# %s (%s)\n" % (title, unit))
            for i, p in enumerate(opts.programs):
                s = spread([value(results, p, key, x) for x in warm])
                cold = value(results, p, key, 0) if opts.cold else None
                if s:
                    f.write('%d "%s" %g %g %g %s\n' % (i, p, s[1], s[0], s[2], "NaN" if cold is None else "%g" % cold))
                else:
                    f.write('%d "%s" NaN NaN NaN NaN\n' % (i, p))
            f.write("\n\n")
    gp = os.path.join(out, "chart.gp")
    panels = []
    for n, (key, title, unit, _) in enumerate(metrics):
        panels.append(
            'set title "%s"; set ylabel "%s"\n'
            "plot 'chart.dat' index %d using 1:3:xtic(2) with boxes lc rgb '#4a7ab5' notitle, \\\n"
            "     '' index %d using 1:3:4:5 with yerrorbars lc rgb 'black' pt -1 notitle, \\\n"
            "     '' index %d using 1:6 with points pt 2 ps 1.5 lc rgb '#c0392b' notitle"
            % (title.replace("→", "->"), unit, n, n, n))
    columns = 6
    rows = (len(metrics) + columns - 1) // columns
    with open(gp, "w") as f:
        f.write("# Made by bench/bench.py; rerun from this folder with: gnuplot chart.gp\n"
                "set terminal pngcairo size 2100,%d font 'sans,10'\nset output 'chart.png'\n"
                "set multiplot layout %d,%d title 'bars: warm medians, whiskers: warm min-max, x: cold run' font ',12'\n"
                "set tmargin 5\nset style fill solid 0.6 border -1\nset boxwidth 0.6\nset xrange [-0.6:%g]\n"
                "set yrange [0:*]\nset grid ytics\nset xtics nomirror\n\n%s\nunset multiplot\n"
                % (480 * rows, rows, columns, len(opts.programs) - 0.4, "\n".join(panels)))
    subprocess.run(["gnuplot", "chart.gp"], cwd=out, check=False)


def machine_meta(places, programs, chromium):
    """The machine, the commit, which engine each program ran, and what the
    launch path costs. Call before threads start (the launch cost forks)."""
    def out(cmd):
        try:
            return subprocess.run(cmd, capture_output=True, text=True, timeout=20, cwd=ROOT).stdout.strip()
        except (OSError, subprocess.SubprocessError):
            return ""

    cpu = ""
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    commit = out(["git", "rev-parse", "--short", "HEAD"])
    if out(["git", "status", "--porcelain", "--untracked-files=no"]):
        commit += " (with uncommitted changes)"
    engines = {p: places.engine(p, chromium) for p in programs}
    costs = {}
    for p in programs if places.root_of else []:
        place = places.root(p)
        if place not in costs:
            costs[place] = places.launch_cost_ms(p)
    plain = min((c[0] for c in costs.values()), key=lambda c: c[0]) if costs else (0.0, 0.0)
    paths = ", ".join("%.2f / %.2f ms %s" % (c[1][0], c[1][1], "on the host" if place == "/" else "into " + place)
                      for place, c in costs.items())
    return {"date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"), "commit": commit,
            "cores": "%d (os.cpu_count), %d usable (sched_getaffinity), nproc %s" % (
                os.cpu_count(), len(os.sched_getaffinity(0)), out(["nproc"]) or "?"),
            "cpu": cpu,
            "engines": "; ".join("%s: %s" % (p, engines[p] or "?") for p in programs),
            "engine_versions": engines,
            "launch path": "start to end of /bin/true, 40 each, median wall time / CPU time per start: plain "
                           "%.2f / %.2f ms; as the bench starts programs (through chroot) %s" % (
                               plain[0], plain[1], paths) if costs else "every program started plainly (no root)",
            "launch_cost_ms": {place: {"plain": c[0], "bench": c[1]} for place, c in costs.items()}}


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--runs", type=int, default=30,
                    help="warm rounds (default 30: 10 pairs at each of the three rests)")
    ap.add_argument("--idle", type=float, default=10.0, help="idle window in seconds; 0 skips the idle runs")
    ap.add_argument("--idle-every", type=int, default=3,
                    help="idle launches in every n-th round (default 3: 10 pairs in 30 rounds)")
    ap.add_argument("--no-cold", dest="cold", action="store_false", help="skip the cold round")
    ap.add_argument("--game-dwell", type=lambda v: [float(x) for x in v.split(",")], default=list(DWELLS),
                    help="seconds the pointer rests on the game link before the click, one per round in "
                         "turn (default 0,0.1,0.3)")
    ap.add_argument("--settle", type=float, default=3.0, help="seconds after load before reading PSS")
    ap.add_argument("--timeout", type=float, default=90.0, help="seconds to wait for a page")
    ap.add_argument("--port-wait", type=float, default=600.0,
                    help="seconds to wait for the launcher's debugging port to be free")
    ap.add_argument("--calm-busy", type=float, default=40.0,
                    help="before each launch, wait for a second with the machine at most this %% busy")
    ap.add_argument("--calm-wait", type=float, default=10.0, help="... but no longer than this many seconds")
    ap.add_argument("--programs", default="launcher,floor,window,chromium",
                    help="comma-separated subset of " + ",".join(PROGRAMS) + " (baseline comes with --baseline)")
    ap.add_argument("--launcher", default=os.path.join(ROOT, "build/VexaClient"))
    ap.add_argument("--floor", default=next(
        (f for f in (os.path.join(ROOT, d, "vexa_bench_floor") for d in ("build/bench", "build/bench-floor"))
         if os.path.exists(f)), os.path.join(ROOT, "build/bench/vexa_bench_floor")))
    ap.add_argument("--floor-gl", action="store_true",
                    help="run the floor with GL even without a GPU (the launcher's rule is the default)")
    ap.add_argument("--floor-nav-size", choices=("game", "mini"), default="game",
                    help="the floor's view for the game link: the game view's size (default) or the mini page's")
    ap.add_argument("--chromium", default="chromium")
    ap.add_argument("--baseline", help="another launcher build, run in turn with the others as \"baseline\"")
    ap.add_argument("--chromium-flag", action="append",
                    default=["--window-position=0,0", "--window-size=%d,%d" % SCREEN, "--test-type"],
                    help="extra Chromium switch (repeatable)")
    ap.add_argument("--out", default=os.path.join(ROOT, "bench/results"))
    ap.add_argument("--workdir", default="/var/tmp", help="where the fresh HOMEs go (a disk, not tmpfs)")
    ap.add_argument("--command", default=None, help="the command line to quote in the report")
    ap.add_argument("--root", action="append", default=[], metavar="PROGRAMS=DIR",
                    help="run these programs in the root folder DIR of another Debian release (repeatable)")
    opts = ap.parse_args()
    if opts.idle_every < 1:
        ap.error("--idle-every is at least 1")
    # Stopped from outside: still end every program and write the report.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    signal.signal(signal.SIGINT, signal.default_int_handler)
    opts.programs = [p for p in opts.programs.split(",") if p]
    if "floor" not in opts.programs:
        opts.programs.append("floor")  # the click positions come from it
    bad = set(opts.programs) - set(PROGRAMS)
    if bad:
        ap.error("unknown programs: %s" % ", ".join(sorted(bad)))
    if opts.baseline and "baseline" not in opts.programs:
        opts.programs.append("baseline")
    if "baseline" in opts.programs and not opts.baseline:
        ap.error("the baseline program needs --baseline PATH")
    opts.programs = [p for p in PROGRAMS if p in opts.programs]
    os.makedirs(opts.out, exist_ok=True)
    opts.out = os.path.abspath(opts.out)
    command = opts.command or " ".join(shlex.quote(a) for a in sys.argv)

    # Absolute: each program starts in its place's root folder.
    for name in ("launcher", "floor", "baseline"):
        if getattr(opts, name):
            setattr(opts, name, os.path.abspath(getattr(opts, name)))
    if "/" in opts.chromium:
        opts.chromium = os.path.abspath(opts.chromium)
    places = Places(opts.root)
    unknown = set(places.root_of) - set(PROGRAMS)
    if unknown:
        ap.error("--root: unknown programs %s" % ", ".join(sorted(unknown)))
    places.setup()
    for p in opts.programs:
        if p != "chromium":
            places.check(p, program_path(opts, p))
    meta = machine_meta(places, opts.programs, opts.chromium)
    meta["command"] = command
    meta["round orders"] = " · ".join(",".join(o) for o in balanced_orders(opts.programs))
    bench = Bench(opts, places)
    started = now()
    results = []

    def save(results, final=False):
        return write_report(results, opts, dict(meta), bench, now() - started, final)

    try:
        bench.run(results, save)
    finally:
        # Whatever was measured is reported, also after a failure.
        text = save(results, final=True)
        if text:
            print()
            print(text)
    return 0


def write_report(results, opts, meta, bench, duration, final):
    main_runs = [r for r in results if "cold" in r and "loadavg" in r]
    busy = [r["busy_before_pct"] for r in results if "busy_before_pct" in r]
    sharers = [r["engine_sharers"] for r in results if "engine_sharers" in r]
    meta.update({
        "load average (1 min) at each run start": "min %.2f / median %.2f / max %.2f" % (
            min(r["loadavg"] for r in main_runs), statistics.median(r["loadavg"] for r in main_runs),
            max(r["loadavg"] for r in main_runs)) if main_runs else "",
        "machine busy in the second before each launch (% of all cores)": "median %.0f / max %.0f" % (
            statistics.median(busy), max(busy)) if busy else "",
        "other processes mapping the Qt engine library when PSS was read": "min %d / median %d / max %d" % (
            min(sharers), statistics.median(sharers), max(sharers)) if sharers else "",
        "caches dropped": {True: "yes", False: "no (not permitted)", None: "no cold round"}[
            next((r.get("caches_dropped") for r in main_runs if r.get("cold")), None)],
        "warm runs": opts.runs if final else "%d (unfinished)" % opts.runs,
        "idle window": "%g s, idle launches %s" % (opts.idle, "in every round" if opts.idle_every == 1 else
                                                    "in one round of every %d" % opts.idle_every),
        "notes": bench.notes, "duration_s": round(duration),
        "click_origins": bench.origin, "element_boxes": bench.rects,
    })
    with open(os.path.join(opts.out, "results.json"), "w") as f:
        json.dump({"meta": meta, "runs": results}, f, indent=1, ensure_ascii=False)
    if not results:
        return None
    text, _ = report(results, opts, meta)
    with open(os.path.join(opts.out, "results.md"), "w") as f:
        f.write(text)
    with open(os.path.join(opts.out, "command.txt"), "w") as f:
        f.write(meta["command"] + "\n")
    if final and shutil.which("gnuplot"):
        chart(results, opts, opts.out)
    return text


if __name__ == "__main__":
    sys.exit(main())

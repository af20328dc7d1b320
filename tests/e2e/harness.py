"""Runs the built launcher on a private Xvfb against the demo site.

Every process started here dies with the test: children get a parent-death
signal, the launcher runs in its own session, and close() kills whatever is
left in that session (the engine's helper processes included).
"""

import base64
import collections
import contextlib
import ctypes
import ctypes.util
import json
import os
import pathlib
import re
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse
import urllib.request

ROOT = pathlib.Path(__file__).resolve().parents[2]
BITMAPS = ROOT / "res" / "bitmaps"
SITE_SERVER = ROOT / "tests" / "site" / "server.py"
LAUNCHER = pathlib.Path(os.environ.get("VEXA_CLIENT", ROOT / "build" / "VexaClient"))



def read_build_config(path):
    """The #define values of a build's generated build_config.h."""
    values = {}
    for line in pathlib.Path(path).read_text().splitlines():
        m = re.match(r"#define (VEXA_\w+) (.*)$", line.strip())
        if m:
            raw = m.group(2).strip()
            values[m.group(1)] = raw[1:-1] if raw.startswith('"') else int(raw)
    return values


# Settings of the build the launcher comes from (CMake names its build_config.h).
CONFIG = read_build_config(os.environ.get("VEXA_BUILD_CONFIG", LAUNCHER.parent / "generated" / "build_config.h"))
ORVL = bool(CONFIG["VEXA_BUILD_EDITION"])
ORVL_HOST = CONFIG["VEXA_ORVLPLAY_WEB_HOST"]
MOLT_HOST = CONFIG["VEXA_MOLTPLAY_WEB_HOST"]
GS_HOST = CONFIG["VEXA_GAME_SERVER_HOST"]
OTHER_HOST = "other.test"  # the demo site's unrelated host
WEB_HOST = ORVL_HOST if ORVL else MOLT_HOST
FAN_PAGE = CONFIG["VEXA_ORVLPLAY_FAN_PAGE"] if ORVL else CONFIG["VEXA_MOLTPLAY_FAN_PAGE"]
DEBUG_PORT = CONFIG["VEXA_REMOTE_DEBUGGING_PORT"]  # 0: no endpoint

SCREEN = (1600, 900)
ROOT_COLOUR = (0x20, 0xA0, 0x40)
SITE_HOSTS = (ORVL_HOST, MOLT_HOST, GS_HOST, OTHER_HOST)
MINI_URL = ("http://%s/mini/index/91" if ORVL else "http://%s/campaign/thinclient/zhalvar/") % WEB_HOST
MINI_BEACON = "mini-orvl" if ORVL else "mini-molt"

PORTAL_NAME = "ORVLPLAYZhalvar"
PORTAL_GEOMETRY = (0, 0, 1200, 700)
BROWSER_RECT = (460, 174, 1096, 592)  # left, top, right, bottom (exclusive)
SKIN_BITMAP = 175
CACHE_FOLDER = ("AppData", "Local", "Temp", "Wrenfold")  # below HOME
QUESTION_TITLE = "溫馨提示"
PAINT_TRACE = b"CVexaClientDlg---------1------------------OnPaint-\n"

Button = collections.namedtuple("Button", "role rect normal pressed")
PORTAL_BUTTONS = (
    Button("close", (1058, 71, 1102, 100), 129, 130),
    Button("minimise", (1000, 71, 1044, 100), 133, 134),
    Button("service", (981, 115, 1110, 156), 139, 140),
    Button("fans", (851, 115, 979, 156), 131, 132),
    Button("official", (175, 115, 306, 156), 135, 136),
    Button("payment", (307, 115, 437, 156), 137, 138),
    Button("clear-cookies", (925, 602, 1001, 623), 169, 170),
    Button("home", (1006, 602, 1082, 623), 167, 168),
)

START_TIMEOUT = 90.0  # two cores, software rendering, a cold engine cache
SHORT_TIMEOUT = 30.0


def button(role):
    return next(b for b in PORTAL_BUTTONS if b.role == role)


def centre(rect):
    return ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)


_libc = ctypes.CDLL(None, use_errno=True)
_PR_SET_PDEATHSIG = 1


def die_with_parent():
    _libc.prctl(_PR_SET_PDEATHSIG, signal.SIGKILL)


def die_with_parent_in_own_session():
    os.setsid()
    die_with_parent()


def wait_until(predicate, timeout, what, interval=0.05):
    """Polls predicate until it returns something truthy; fails after timeout."""
    deadline = time.monotonic() + timeout
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() >= deadline:
            raise AssertionError("timed out after %.0f s waiting for %s" % (timeout, what))
        time.sleep(interval)


def _read_line_from_fd(fd, timeout, what):
    data = b""
    deadline = time.monotonic() + timeout
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0:
            raise AssertionError("timed out waiting for %s" % what)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 64)
            if not chunk:
                raise AssertionError("%s: stream closed early (%r)" % (what, data))
            data += chunk
    return data.split(b"\n", 1)[0].decode()


def _session_of(pid):
    try:
        with open("/proc/%d/stat" % pid, "rb") as f:
            stat = f.read()
    except OSError:
        return None
    # Fields after the parenthesised name: state ppid pgrp session ...
    fields = stat[stat.rindex(b")") + 2:].split()
    return int(fields[3])


def pids_in_session(sid):
    pids = []
    for entry in os.listdir("/proc"):
        if entry.isdigit() and _session_of(int(entry)) == sid:
            pids.append(int(entry))
    return pids


def cmdline(pid):
    try:
        with open("/proc/%d/cmdline" % pid, "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def listening_socket_inodes(port):
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table) as f:
                rows = f.read().splitlines()[1:]
        except OSError:
            continue
        for row in rows:
            cols = row.split()
            local, state, inode = cols[1], cols[3], cols[9]
            if state == "0A" and int(local.rsplit(":", 1)[1], 16) == port:
                inodes.add(inode)
    return inodes


def pids_holding_sockets(pids, inodes):
    return pids_with_open(pids, {"socket:[%s]" % i for i in inodes})


def pids_with_open(pids, wanted):
    """Which of pids have an open descriptor whose /proc link is in wanted."""
    holders = set()
    for pid in pids:
        fd_dir = "/proc/%d/fd" % pid
        try:
            names = os.listdir(fd_dir)
        except OSError:
            continue
        for name in names:
            try:
                if os.readlink(os.path.join(fd_dir, name)) in wanted:
                    holders.add(pid)
            except OSError:
                pass
    return holders


def wait_port_free(port, timeout):
    wait_until(lambda: not listening_socket_inodes(port), timeout,
               "port %d to be free (another launcher or test holds it)" % port, interval=0.5)


def http_get(url, timeout=5.0):
    # The demo host names exist only inside the launcher; no proxy either.
    opener = urllib.request.build_opener(urllib.request.ProxyHandler({}))
    with opener.open(url, timeout=timeout) as r:
        return r.read()


class DevToolsPage:
    """A minimal client of one page's debugging web socket."""

    def __init__(self, ws_url, timeout=SHORT_TIMEOUT, host=None, origin=None):
        """host and origin replace what the request names (a web page's socket has an origin)."""
        u = urllib.parse.urlparse(ws_url)
        self._sock = socket.create_connection((u.hostname, u.port), timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self._sock.sendall((
            "GET %s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n%s\r\n"
            % (u.path, host or "%s:%d" % (u.hostname, u.port), key, "Origin: %s\r\n" % origin if origin else "")
        ).encode())
        self._buf = b""
        while b"\r\n\r\n" not in self._buf:
            self._fill()
        head, self._buf = self._buf.split(b"\r\n\r\n", 1)
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise AssertionError("web socket refused: %r" % head)
        self._next_id = 0

    def close(self):
        self._sock.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _fill(self):
        chunk = self._sock.recv(65536)
        if not chunk:
            raise AssertionError("debugging socket closed")
        self._buf += chunk

    def _take(self, n):
        while len(self._buf) < n:
            self._fill()
        data, self._buf = self._buf[:n], self._buf[n:]
        return data

    def _send_frame(self, opcode, payload):
        header = bytearray([0x80 | opcode])
        n = len(payload)
        if n < 126:
            header.append(0x80 | n)
        elif n < 65536:
            header.append(0x80 | 126)
            header += struct.pack(">H", n)
        else:
            header.append(0x80 | 127)
            header += struct.pack(">Q", n)
        mask = os.urandom(4)
        self._sock.sendall(bytes(header) + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def _receive(self):
        message = b""
        while True:
            b0, b1 = self._take(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._take(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._take(8))[0]
            payload = self._take(n)
            opcode = b0 & 0x0F
            if opcode == 0x9:
                self._send_frame(0xA, payload)
            elif opcode == 0x8:
                raise AssertionError("debugging socket closed by the browser")
            elif opcode in (0x0, 0x1, 0x2):
                message += payload
                if b0 & 0x80:
                    return json.loads(message)

    def call(self, method, **params):
        self._next_id += 1
        self._send_frame(0x1, json.dumps({"id": self._next_id, "method": method, "params": params}).encode())
        while True:
            reply = self._receive()
            if reply.get("id") == self._next_id:
                if "error" in reply:
                    raise AssertionError("%s failed: %s" % (method, reply["error"]))
                return reply["result"]

    def evaluate(self, expression):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise AssertionError("%s threw: %s" % (expression, result["exceptionDetails"]))
        return result["result"].get("value")


class Screenshot:
    """The root window as 8-bit RGB, read from ImageMagick's binary PPM."""

    def __init__(self, ppm):
        tokens = []
        pos = 0
        while len(tokens) < 4:
            while ppm[pos:pos + 1].isspace():
                pos += 1
            if ppm[pos:pos + 1] == b"#":
                pos = ppm.index(b"\n", pos) + 1
                continue
            end = pos
            while not ppm[end:end + 1].isspace():
                end += 1
            tokens.append(ppm[pos:end])
            pos = end
        if tokens[0] != b"P6" or tokens[3] != b"255":
            raise ValueError("not an 8-bit binary PPM: %r" % tokens)
        self.width, self.height = int(tokens[1]), int(tokens[2])
        self._pixels = ppm[pos + 1:]
        if len(self._pixels) < self.width * self.height * 3:
            raise ValueError("short PPM")

    def pixel(self, x, y):
        i = (y * self.width + x) * 3
        return tuple(self._pixels[i:i + 3])

    def span(self, y, x0, x1):
        """Raw RGB bytes of pixels x0..x1-1 of row y."""
        i = (y * self.width + x0) * 3
        return self._pixels[i:i + (x1 - x0) * 3]


class Bitmap:
    """An uncompressed 24- or 32-bit BMP from the build's resources."""

    def __init__(self, number):
        data = (BITMAPS / ("%d.bmp" % number)).read_bytes()
        offset = struct.unpack_from("<I", data, 10)[0]
        width, height = struct.unpack_from("<ii", data, 18)
        bits, compression = struct.unpack_from("<HI", data, 28)
        if bits not in (24, 32) or compression not in (0, 3):
            raise ValueError("bitmap %d: %d bits, compression %d" % (number, bits, compression))
        self.width, self.height = width, abs(height)
        self._data, self._offset, self._bottom_up = data, offset, height > 0
        self._step = bits // 8
        self._stride = (width * self._step + 3) // 4 * 4

    def pixel(self, x, y):
        row = self.height - 1 - y if self._bottom_up else y
        i = self._offset + row * self._stride + x * self._step
        return (self._data[i + 2], self._data[i + 1], self._data[i])


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [
        ("type", ctypes.c_int),
        ("serial", ctypes.c_ulong),
        ("send_event", ctypes.c_int),
        ("display", ctypes.c_void_p),
        ("window", ctypes.c_ulong),
        ("message_type", ctypes.c_ulong),
        ("format", ctypes.c_int),
        ("data", ctypes.c_long * 5),
    ]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def send_wm_delete(display, window):
    """What a window manager sends when the user closes a window."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(_XEvent)]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display %s" % display)
    try:
        event = _XEvent()
        event.xclient.type = 33  # ClientMessage
        event.xclient.window = window
        event.xclient.message_type = xlib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
        event.xclient.format = 32
        event.xclient.data[0] = xlib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
        event.xclient.data[1] = 0  # CurrentTime
        xlib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event))
        xlib.XSync(dpy, 0)
    finally:
        xlib.XCloseDisplay(dpy)


class Launcher:
    def __init__(self, proc, stderr_path, home):
        self.home = home
        self.proc = proc
        self.pid = proc.pid
        self.stderr_path = stderr_path

    def stderr(self):
        return self.stderr_path.read_bytes()

    def running(self):
        return self.proc.poll() is None

    def processes(self):
        """Every process of this run; the launcher leads its own session."""
        return pids_in_session(self.pid)

    def helper_processes(self):
        return [p for p in self.processes()
                if any(a.startswith(b"--type=") for a in cmdline(p)[1:])]

    def wait_exit(self, timeout):
        deadline = time.monotonic() + timeout
        while self.proc.poll() is None:
            if time.monotonic() >= deadline:
                raise AssertionError("launcher still running after %.0f s" % timeout)
            time.sleep(0.05)
        return self.proc.returncode

    def kill(self):
        for _ in range(3):
            pids = self.processes()
            if not pids:
                break
            for pid in pids:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            if self.proc.poll() is None:
                with contextlib.suppress(subprocess.TimeoutExpired):
                    self.proc.wait(5)
            with contextlib.suppress(AssertionError):
                wait_until(lambda: not self.processes(), 5, "the launcher's processes to end")
        if self.proc.poll() is None:
            self.proc.wait(5)


_open_sessions = set()


class Session:
    """A private X display, the demo site and, on demand, the launcher."""

    def __init__(self, screen=SCREEN):
        _open_sessions.add(self)
        self.screen = screen
        self.dir = pathlib.Path(tempfile.mkdtemp(prefix="vexa-e2e-"))
        self._procs = []
        self._files = []
        self.launchers = []
        self.display = None
        self.site_port = None
        try:
            self._install_fake_browser()
            self._start_display()
            self._start_site()
        except BaseException:
            self.close()
            raise

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def _log(self, name):
        f = open(self.dir / name, "wb")
        self._files.append(f)
        return f

    def _install_fake_browser(self):
        # Pages meant for the user's own web browser land in a file instead:
        # one line per call, the argument count then each argument, tab-separated;
        # and the names of the engine variables it was started with.
        self.bin_dir = self.dir / "bin"
        self.bin_dir.mkdir()
        self.opened_path = self.dir / "opened.txt"
        self.opened_env_path = self.dir / "opened-env.txt"
        script = self.bin_dir / "xdg-open"
        script.write_text(
            "#!/bin/sh\n"
            "{ printf '%%s' \"$#\"; for a in \"$@\"; do printf '\\t%%s' \"$a\"; done; printf '\\n'; } >> '%s'\n"
            "env | grep -E '^QTWEBENGINE(PROCESS_PATH|_CHROMIUM_FLAGS|_REMOTE_DEBUGGING)=' | cut -d= -f1 >> '%s'\n"
            % (self.opened_path, self.opened_env_path))
        script.chmod(0o755)

    def opened(self):
        """Each call of the user's web browser: its argument list."""
        if not self.opened_path.exists():
            return []
        calls = []
        for line in self.opened_path.read_text().splitlines():
            count, *args = line.split("\t")
            calls.append(args if int(count) == len(args) else [line])
        return calls

    def opened_engine_variables(self):
        """The launcher's engine variables any call of the user's browser got."""
        if not self.opened_env_path.exists():
            return []
        return self.opened_env_path.read_text().split()

    def _start_display(self):
        read_fd, write_fd = os.pipe()
        try:
            proc = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", "%dx%dx24" % self.screen,
                 "-noreset", "-ac", "-nolisten", "tcp"],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=self._log("xvfb.log"),
                stderr=subprocess.STDOUT, preexec_fn=die_with_parent)
            self._procs.append(proc)
            os.close(write_fd)
            write_fd = None
            self.display = ":" + _read_line_from_fd(read_fd, SHORT_TIMEOUT, "Xvfb's display number")
        finally:
            os.close(read_fd)
            if write_fd is not None:
                os.close(write_fd)
        self.x("xsetroot", "-solid", "#%02x%02x%02x" % ROOT_COLOUR)

    def _start_site(self):
        out = self.dir / "site.out"
        with open(out, "wb") as stdout:
            proc = subprocess.Popen(
                [sys.executable, str(SITE_SERVER), "--port", "0", "--orvl-host", ORVL_HOST,
                 "--molt-host", MOLT_HOST, "--gs-host", GS_HOST, "--other-host", OTHER_HOST,
                 "--orvl-fans", CONFIG["VEXA_ORVLPLAY_FAN_PAGE"], "--molt-fans", CONFIG["VEXA_MOLTPLAY_FAN_PAGE"],
                 "--log", str(self.dir / "requests.log")],
                stdin=subprocess.DEVNULL, stdout=stdout, stderr=self._log("site.err"),
                preexec_fn=die_with_parent)
        self._procs.append(proc)

        def ready_port():
            m = re.search(rb"READY (\d+)\n", out.read_bytes())
            if proc.poll() is not None:
                raise AssertionError("demo site ended early, status %s" % proc.returncode)
            return m and int(m.group(1))

        self.site_port = wait_until(ready_port, SHORT_TIMEOUT, "the demo site")

    def env(self):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "QTWEBENGINE_REMOTE_DEBUGGING", "QT_QPA_PLATFORM"):
            env.pop(name, None)
        env["DISPLAY"] = self.display
        # As on a desktop: under the C locale the toolkit and xdotool disagree
        # on how non-ASCII window names are encoded.
        env["LC_ALL"] = "C.UTF-8"
        return env

    def x(self, *argv, check=True):
        """Runs an X client on this display; returns its standard output."""
        r = subprocess.run(list(argv), env=self.env(), stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=SHORT_TIMEOUT)
        if check and r.returncode != 0:
            raise AssertionError("%s failed (%d): %s" % (argv, r.returncode, r.stderr.decode(errors="replace")))
        return r.stdout.decode(errors="replace")

    def engine_flags(self):
        rules = ", ".join("MAP %s 127.0.0.1:%d" % (h, self.site_port) for h in SITE_HOSTS)
        return '--disable-gpu "--host-resolver-rules=%s"' % rules

    def start_launcher(self, executable=None, args=(), home=None, unset=(), cwd=None, extra_env=None):
        """Starts the launcher with a fresh HOME unless one is given.

        unset names environment variables to leave out (HOME among them);
        extra_env adds or replaces others.
        """
        n = len(self.launchers)
        if home is None:
            home = self.dir / ("home%d" % n)
            home.mkdir()
        runtime = self.dir / ("runtime%d" % n)
        runtime.mkdir(mode=0o700)
        env = self.env()
        env.update({
            "HOME": str(home),
            # A desktop session has one; without it Qt warns on stderr first.
            "XDG_RUNTIME_DIR": str(runtime),
            "QTWEBENGINE_DISABLE_SANDBOX": "1",
            "QTWEBENGINE_CHROMIUM_FLAGS": self.engine_flags(),
            "PATH": "%s:%s" % (self.bin_dir, env.get("PATH", "/usr/bin:/bin")),
        })
        env.update(extra_env or {})
        for name in unset:
            env.pop(name, None)
        stderr_path = self.dir / ("launcher%d.err" % n)
        with open(stderr_path, "wb") as err, open(self.dir / ("launcher%d.out" % n), "wb") as out:
            proc = subprocess.Popen([str(executable or LAUNCHER), *args], env=env, cwd=cwd,
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                    preexec_fn=die_with_parent_in_own_session)
        launcher = Launcher(proc, stderr_path, home)
        self.launchers.append(launcher)
        return launcher

    # --- observations -------------------------------------------------

    def windows(self, name, visible=True):
        argv = ["xdotool", "search"] + (["--onlyvisible"] if visible else []) + ["--name", "^%s$" % re.escape(name)]
        return [int(w) for w in self.x(*argv, check=False).split()]

    def wait_window(self, name, timeout=START_TIMEOUT):
        return wait_until(lambda: self.windows(name), timeout, "a visible window named %r" % name)[0]

    def geometry(self, window):
        out = self.x("xdotool", "getwindowgeometry", "--shell", str(window))
        values = dict(line.split("=", 1) for line in out.split())
        return tuple(int(values[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))

    def xprop(self, window, prop):
        return self.x("xprop", "-id", str(window), prop).strip()

    def screenshot(self):
        r = subprocess.run(["import", "-window", "root", "-depth", "8", "ppm:-"], env=self.env(),
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=SHORT_TIMEOUT, check=True)
        return Screenshot(r.stdout)

    def click(self, x, y, button=1):
        # No --sync: it stalls when the pointer is already there, and the
        # server handles the fake motion before the fake press anyway.
        self.x("xdotool", "mousemove", str(x), str(y), "click", str(button))

    def key(self, window, keysym):
        self.x("xdotool", "windowfocus", "--sync", str(window))
        self.x("xdotool", "key", keysym)

    def site_url(self, path):
        return "http://127.0.0.1:%d%s" % (self.site_port, path)

    def beacons(self):
        return json.loads(http_get(self.site_url("/stats")))["beacons"]

    def layout(self, page):
        """What the page's last load reported: viewport, element boxes, cookie."""
        return json.loads(http_get(self.site_url("/stats")))["layouts"].get(page)

    def wait_beacon(self, page, at_least=1, timeout=START_TIMEOUT):
        return wait_until(lambda: self.beacons().get(page, 0) >= at_least, timeout,
                          "%d load(s) of page %r" % (at_least, page))

    def start_portal(self, executable=None, debug_port=False):
        """Starts the launcher and waits until its portal shows the mini page.

        With debug_port, first waits until no other program listens on the
        debugging port, so that the endpoint found later is this launcher's.
        """
        if debug_port:
            if not DEBUG_PORT:
                raise unittest.SkipTest("this build has no debugging endpoint")
            wait_port_free(DEBUG_PORT, START_TIMEOUT)
        launcher = self.start_launcher(executable)
        try:
            window = self.wait_window(PORTAL_NAME)
            self.wait_beacon(MINI_BEACON)
        except AssertionError as e:
            raise AssertionError("%s; launcher stderr tail: %r" % (e, launcher.stderr()[-2000:])) from None
        return launcher, window

    def debug_page(self, launcher, url=MINI_URL, timeout=START_TIMEOUT):
        """The launcher's page entry with this url on the debugging endpoint."""
        inodes = wait_until(lambda: listening_socket_inodes(DEBUG_PORT), timeout,
                            "a program to listen on port %d" % DEBUG_PORT)
        if not pids_holding_sockets(launcher.processes(), inodes):
            others = pids_holding_sockets([int(p) for p in os.listdir("/proc") if p.isdigit()], inodes)
            raise AssertionError(
                "port %d belongs to another program (%s), not this launcher; run one launcher at a time"
                % (DEBUG_PORT, ", ".join(b" ".join(cmdline(p)[:1]).decode() + " pid %d" % p for p in others)
                   or "unknown"))
        state = {"pages": None}

        def listed():
            with contextlib.suppress(OSError, ValueError):
                state["pages"] = json.loads(http_get("http://127.0.0.1:%d/json" % DEBUG_PORT))
                return next((p for p in state["pages"] if p.get("type") == "page" and p.get("url") == url), None)
            return None

        try:
            return wait_until(listed, timeout, "page %s on the debugging endpoint" % url)
        except AssertionError as e:
            raise AssertionError("%s; listed: %s" % (e, state["pages"])) from None

    def close(self):
        _open_sessions.discard(self)
        for launcher in self.launchers:
            launcher.kill()
        for proc in reversed(self._procs):
            if proc.poll() is None:
                proc.kill()
            with contextlib.suppress(subprocess.TimeoutExpired):
                proc.wait(10)
        self._procs = []
        for f in self._files:
            f.close()
        self._files = []
        if os.environ.get("VEXA_E2E_KEEP"):
            print("kept %s" % self.dir, file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)


def require_tools(*extra):
    missing = [t for t in ("Xvfb", "xdotool", "xsetroot", "xprop", "import", *extra) if not shutil.which(t)]
    if missing:
        raise unittest.SkipTest("missing tools: %s" % ", ".join(missing))
    if not LAUNCHER.is_file():
        raise AssertionError("launcher not built: %s" % LAUNCHER)


def click_page(session, tools, x, y, tries=5):
    """Clicks at screen position x, y into the page that `tools` drives, again
    until the page has seen it: a page that has just loaded takes input only
    once it is on screen."""
    arm = ("window.__vexaDown = false; if (!window.__vexaDownHook) { window.__vexaDownHook = 1;"
           " addEventListener('mousedown', function () { window.__vexaDown = true; }, true); } true")
    for _ in range(tries):
        tools.evaluate(arm)
        session.click(x, y)
        with contextlib.suppress(AssertionError):
            wait_until(lambda: tools.evaluate("window.__vexaDown"), 3.0, "the page to see the click")
            return
    raise AssertionError("the page never saw the click at %d,%d" % (x, y))


class PortalTestCase(unittest.TestCase):
    """One launcher showing the portal for the whole class, in a fresh session."""

    tools = ()  # tools beyond the usual ones
    portal_options = {}  # keyword arguments of Session.start_portal

    @classmethod
    def start(cls):
        """Starts the launcher; returns (launcher, portal window)."""
        return cls.session.start_portal(**cls.portal_options)

    @classmethod
    def setUpClass(cls):
        require_tools(*cls.tools)
        cls.session = Session()
        try:
            cls.launcher, cls.window = cls.start()
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def setUp(self):
        self.assertTrue(self.launcher.running(), "launcher ended early")


def _close_all_and_exit(signum, _frame):
    # unittest would record SystemExit as one more error and go on.
    for session in list(_open_sessions):
        with contextlib.suppress(Exception):
            session.close()
    os._exit(128 + signum)


def main():
    # A ctest timeout arrives as SIGTERM; nothing started here may outlive it.
    signal.signal(signal.SIGTERM, _close_all_and_exit)
    signal.signal(signal.SIGHUP, _close_all_and_exit)
    unittest.main(verbosity=2)

"""The profile folder: off the record without a usable one, one launcher per profile."""

import ctypes
import ctypes.util
import os
import pathlib
import stat
import subprocess
import time
import unittest

import harness as h

OFF_THE_RECORD = b"running off the record\n"
HANDED_OVER = b"VexaClient: another launcher runs on this profile, its window was raised\n"
NOT_ANSWERED = b"VexaClient: another launcher runs on this profile and did not answer\n"
LOCK_NAME = "launcher.lock"
SOCKET_NAME = "launcher.sock"
COVER_NAME = "vexa-cover"


def cache_folder(home):
    return pathlib.Path(home, *h.CACHE_FOLDER)


def tree(folder):
    """Every path below folder, links not followed."""
    found = set()
    for top, dirs, files in os.walk(folder):
        for name in dirs + files:
            found.add(os.path.relpath(os.path.join(top, name), folder))
    return found


def holders_of(pids, path):
    """Which of pids have path open."""
    return h.pids_with_open(pids, {os.path.realpath(path)})


def stacking(display):
    """The root window's children, bottom first, as the X server stacks them."""
    xlib = ctypes.CDLL(ctypes.util.find_library("X11"))
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDefaultRootWindow.restype = ctypes.c_ulong
    xlib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    xlib.XQueryTree.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(ctypes.c_ulong),
                                ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.POINTER(ctypes.c_ulong)),
                                ctypes.POINTER(ctypes.c_uint)]
    xlib.XFree.argtypes = [ctypes.c_void_p]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    dpy = xlib.XOpenDisplay(display.encode())
    if not dpy:
        raise RuntimeError("cannot open display %s" % display)
    try:
        root, parent = ctypes.c_ulong(), ctypes.c_ulong()
        children, count = ctypes.POINTER(ctypes.c_ulong)(), ctypes.c_uint()
        if not xlib.XQueryTree(dpy, xlib.XDefaultRootWindow(dpy), ctypes.byref(root), ctypes.byref(parent),
                               ctypes.byref(children), ctypes.byref(count)):
            raise RuntimeError("XQueryTree failed")
        order = [children[i] for i in range(count.value)]
        if children:
            xlib.XFree(children)
        return order
    finally:
        xlib.XCloseDisplay(dpy)


def cover_screen(session):
    """Another program's window over the whole screen."""
    return subprocess.Popen(["xmessage", "-title", COVER_NAME, "-geometry", "%dx%d+0+0" % h.SCREEN, "cover"], env=session.env(),
                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            preexec_fn=h.die_with_parent)


class OffTheRecordTest(unittest.TestCase):
    """Without a usable profile folder the portal still works and nothing is written."""

    @classmethod
    def setUpClass(cls):
        h.require_tools()
        cls.session = h.Session()

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def start_on(self, **options):
        """A launcher that shows the mini page; one at a time."""
        s = self.session
        loads = s.beacons().get(h.MINI_BEACON, 0)
        launcher = s.start_launcher(**options)
        try:
            s.wait_window(h.PORTAL_NAME)
            s.wait_beacon(h.MINI_BEACON, loads + 1)
        except AssertionError as e:
            raise AssertionError("%s; launcher stderr tail: %r" % (e, launcher.stderr()[-2000:])) from None
        return launcher

    def test_without_home_nothing_is_written_at_the_root_or_the_working_folder(self):
        s = self.session
        cwd = s.dir / "cwd"
        cwd.mkdir()
        root_before = set(os.listdir("/"))
        launcher = self.start_on(unset=("HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME"), cwd=cwd)
        self.assertIn(b"VexaClient: no usable home folder, " + OFF_THE_RECORD, launcher.stderr())
        self.assertEqual(set(os.listdir("/")) - root_before, set())
        self.assertFalse(os.path.exists("/AppData") and "AppData" not in root_before)
        self.assertEqual(tree(cwd), set())
        launcher.kill()

    def test_home_that_cannot_be_written_runs_off_the_record(self):
        # Not even root can make a folder in /proc.
        launcher = self.start_on(home=pathlib.Path("/proc"))
        self.assertIn(b"VexaClient: cannot make the cache folder, " + OFF_THE_RECORD, launcher.stderr())
        launcher.kill()

    def test_cache_folder_that_is_a_link_or_a_file_is_left_alone(self):
        s = self.session
        for kind in ("link", "file"):
            with self.subTest(kind):
                home = s.dir / ("home-%s" % kind)
                cache = cache_folder(home)
                cache.parent.mkdir(parents=True)
                target = s.dir / ("target-%s" % kind)
                target.mkdir(mode=0o755)
                os.chmod(target, 0o755)
                if kind == "link":
                    cache.symlink_to(target)
                else:
                    cache.write_bytes(b"keep")
                launcher = self.start_on(home=home)
                self.assertIn(b"VexaClient: the cache folder is a link or not a folder, " + OFF_THE_RECORD,
                              launcher.stderr())
                launcher.kill()
                self.assertEqual(stat.S_IMODE(os.stat(target).st_mode), 0o755, "the link's target was changed")
                self.assertEqual(tree(target), set(), "the profile went into the link's target")
                if kind == "link":
                    self.assertTrue(cache.is_symlink())
                else:
                    self.assertEqual(cache.read_bytes(), b"keep")


class SecondLauncherTest(h.PortalTestCase):
    """A second launcher on the first one's profile hands over and ends."""

    tools = ("xmessage",)

    def portal_showing(self):
        """Share of the portal's skin (frame, not page or buttons) that is on screen."""
        shot = self.session.screenshot()
        return sum(shot.pixel(*p) == self.skin.pixel(*p) for p in self.skin_points) / len(self.skin_points)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.skin = h.Bitmap(h.SKIN_BITMAP)
        left, top, right, bottom = h.BROWSER_RECT
        cls.skin_points = [(x, y) for x in range(0, h.PORTAL_GEOMETRY[2], 7) for y in range(0, 170, 7)
                           if cls.skin.pixel(x, y) != (0, 0, 0)
                           and not any(b.rect[0] <= x < b.rect[2] and b.rect[1] <= y < b.rect[3]
                                       for b in h.PORTAL_BUTTONS)]

    def test_lock_is_held_by_the_launcher_alone(self):
        lock = cache_folder(self.launcher.home) / LOCK_NAME
        helpers = h.wait_until(self.launcher.helper_processes, h.SHORT_TIMEOUT, "the engine's helper processes")
        self.assertEqual(holders_of(self.launcher.processes(), lock), {self.launcher.pid})
        self.assertNotIn(self.launcher.pid, helpers)
        self.assertEqual(stat.S_IMODE(os.stat(cache_folder(self.launcher.home)).st_mode), 0o700)

    def test_second_launcher_raises_the_first_window_and_ends(self):
        s = self.session
        cover = cover_screen(s)
        self.addCleanup(cover.wait)
        self.addCleanup(cover.kill)
        h.wait_until(lambda: self.portal_showing() < 0.1, h.SHORT_TIMEOUT, "the cover over the portal", interval=0.5)
        started = time.monotonic()
        second = s.start_launcher(home=self.launcher.home)
        self.assertEqual(second.wait_exit(h.SHORT_TIMEOUT), 0, second.stderr()[-2000:])
        took = time.monotonic() - started
        self.assertIn(HANDED_OVER, second.stderr())
        self.assertNotIn(b"OnPaint", second.stderr(), "the second launcher showed a window")
        h.wait_until(lambda: self.portal_showing() > 0.9, h.SHORT_TIMEOUT, "the first portal to come forward",
                     interval=0.5)
        self.assertTrue(self.launcher.running())
        self.assertEqual(len(s.windows(h.PORTAL_NAME)), 1)
        print("second launcher ended after %.1f s" % took)

    def test_second_launcher_that_gets_no_answer_says_so(self):
        s = self.session
        # The first one cannot be reached; it still holds the profile.
        os.unlink(cache_folder(self.launcher.home) / SOCKET_NAME)
        second = s.start_launcher(home=self.launcher.home)
        box = s.wait_window(h.QUESTION_TITLE, h.START_TIMEOUT)
        self.assertIn(NOT_ANSWERED, second.stderr())
        self.assertTrue(second.running())
        s.key(box, "Return")
        self.assertEqual(second.wait_exit(h.SHORT_TIMEOUT), 0)
        self.assertNotIn(b"OnPaint", second.stderr())
        self.assertTrue(self.launcher.running())
        self.assertEqual(len(s.windows(h.PORTAL_NAME)), 1)


class SecondLauncherOverGameTest(h.PortalTestCase):
    """With a game window open, that is the window a second launcher brings forward."""

    tools = ("xmessage",)
    portal_options = {"debug_port": True}

    def open_game(self):
        s = self.session
        page = s.debug_page(self.launcher)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as p:
            # The endpoint lists the page before its document is there.
            h.wait_until(lambda: p.evaluate("document.readyState === 'complete' && !!document.getElementById('game12')"),
                         h.START_TIMEOUT, "the mini page to load")
            x, y = p.evaluate("(() => { const r = document.getElementById('game12').getBoundingClientRect();"
                              " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()")
            h.click_page(s, p, h.BROWSER_RECT[0] + x, h.BROWSER_RECT[1] + y)
        return h.wait_until(lambda: [w for w in s.windows(h.PORTAL_NAME) if w != self.window], h.START_TIMEOUT,
                            "the game window")[0]

    def test_second_launcher_raises_the_game_window(self):
        s = self.session
        game = self.open_game()
        cover = cover_screen(s)
        self.addCleanup(cover.wait)
        self.addCleanup(cover.kill)
        cover_window = h.wait_until(lambda: s.windows(COVER_NAME), h.SHORT_TIMEOUT, "the cover")[0]
        h.wait_until(lambda: stacking(s.display).index(cover_window) > stacking(s.display).index(game),
                     h.SHORT_TIMEOUT, "the cover over the game window")
        second = s.start_launcher(home=self.launcher.home)
        self.assertEqual(second.wait_exit(h.SHORT_TIMEOUT), 0, second.stderr()[-2000:])
        self.assertIn(HANDED_OVER, second.stderr())
        h.wait_until(lambda: stacking(s.display).index(game) > stacking(s.display).index(cover_window),
                     h.SHORT_TIMEOUT, "the game window over the cover")
        self.assertEqual(s.windows(h.PORTAL_NAME), [game], "the portal came back beside the game window")


if __name__ == "__main__":
    h.main()

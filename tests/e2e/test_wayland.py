#!/usr/bin/env python3
"""Under a Wayland desktop (weston from Debian, headless, software drawn):
with XWayland the launcher runs through X11 and its portal takes its place at
the screen's upper-left corner as on any X11 desktop; with Wayland alone it
runs as a Wayland client. Either way the skin's see-through pixels show the
desktop behind them, not black."""

import os
import re
import shutil
import subprocess
import unittest

import harness as h

SIZE = (1366, 768)


class Weston:
    """A headless weston of the session's own, with or without XWayland."""

    def __init__(self, test, session, xwayland):
        self.session = session
        self.runtime = session.dir / ("weston-%s" % ("x" if xwayland else "w"))
        self.runtime.mkdir(mode=0o700)
        self.socket = self.runtime / "wayland-vexa"
        self.log_path = session.dir / ("weston-%s.log" % ("x" if xwayland else "w"))
        argv = ["weston", "--backend=headless-backend.so", "--use-pixman", "--debug",
                "--socket=wayland-vexa", "--width=%d" % SIZE[0], "--height=%d" % SIZE[1], "--idle-time=0"]
        if xwayland:
            argv.append("--xwayland")
        env = dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime))
        for name in ("DISPLAY", "WAYLAND_DISPLAY"):
            env.pop(name, None)
        with open(self.log_path, "wb") as log:
            self.proc = subprocess.Popen(argv, env=env, stdin=subprocess.DEVNULL, stdout=log,
                                         stderr=subprocess.STDOUT, preexec_fn=h.die_with_parent)

        def stop():
            self.proc.kill()
            self.proc.wait(10)

        test.addCleanup(stop)
        h.wait_until(lambda: self.socket.exists(), h.SHORT_TIMEOUT, "weston's socket")
        self.display = None
        if xwayland:
            found = h.wait_until(lambda: re.search(rb"xserver listening on display (:\d+)", self.log()),
                                 h.SHORT_TIMEOUT, "XWayland's display")
            self.display = found.group(1).decode()

    def log(self):
        return self.log_path.read_bytes()

    def launcher_env(self):
        """What a Wayland desktop gives its programs."""
        env = {"WAYLAND_DISPLAY": str(self.socket), "XDG_SESSION_TYPE": "wayland"}
        if self.display:
            env["DISPLAY"] = self.display
        return env

    def screenshot(self, name):
        """The compositor's picture of its output, as PNG at `name` and read."""
        shots = self.session.dir / ("shots-" + name)
        shots.mkdir()
        env = dict(os.environ, XDG_RUNTIME_DIR=str(self.runtime), WAYLAND_DISPLAY=str(self.socket))
        subprocess.run(["weston-screenshooter"], cwd=shots, env=env, check=True, timeout=h.SHORT_TIMEOUT,
                       stdin=subprocess.DEVNULL, capture_output=True)
        png = next(shots.glob("*.png"))
        shutil.copy(png, self.session.dir / (name + ".png"))
        ppm = subprocess.run(["convert", str(png), "-depth", "8", "ppm:-"], check=True, capture_output=True,
                             timeout=h.SHORT_TIMEOUT).stdout
        return h.Screenshot(ppm)


def black_pixels(shot):
    """Pure black pixels, every other column."""
    return sum(1 for y in range(shot.height) for x in range(0, shot.width, 2) if shot.pixel(x, y) == (0, 0, 0))


def changed_pixels(a, b, slack=16):
    """Pixels that differ between two pictures by more than `slack` in a
    channel (the desktop's own shading varies a little), every other column."""
    return sum(1 for y in range(a.height) for x in range(0, a.width, 2)
               if max(abs(p - q) for p, q in zip(a.pixel(x, y), b.pixel(x, y))) > slack)


# Drawn black, the skin's see-through pixels would add tens of thousands.
BLACK_SLACK = 200
PORTAL_PIXELS = 1200 * 700 // 2


class WaylandTest(unittest.TestCase):
    def setUp(self):
        h.require_tools("weston", "weston-screenshooter", "convert")

    def run_portal(self, xwayland):
        """Starts the launcher on a Wayland desktop; returns the session, the
        compositor, and its pictures before and once the mini page shows."""
        s = self.enterContext(h.Session(SIZE))
        weston = Weston(self, s, xwayland)
        # The desktop's own background first: the compositor's output is black
        # until its shell has drawn.
        shots = iter(range(1000))
        before = h.wait_until(lambda: (lambda shot: black_pixels(shot) < 1000 and shot)(
            weston.screenshot("desktop-%d" % next(shots))), h.SHORT_TIMEOUT, "the desktop to be drawn", interval=0.3)
        launcher = s.start_launcher(extra_env=weston.launcher_env(), unset=() if xwayland else ("DISPLAY",))
        s.wait_beacon(h.MINI_BEACON, 1, h.START_TIMEOUT)
        state = []

        def settled():
            shot = weston.screenshot("portal-%d" % len(state))
            state.append(shot)
            return len(state) > 1 and changed_pixels(state[-2], shot, 0) == 0 and shot

        shot = h.wait_until(settled, h.SHORT_TIMEOUT, "the screen to settle", interval=0.5)
        shutil.copy(s.dir / ("portal-%d.png" % (len(state) - 1)),
                    s.dir / ("wayland-%s.png" % ("xwayland" if xwayland else "only")))
        print("[ NOTE ] %s: black pixels %d before, %d with the portal; %d changed (every other column)"
              % ("XWayland" if xwayland else "Wayland alone", black_pixels(before), black_pixels(shot),
                 changed_pixels(before, shot)))
        self.assertTrue(launcher.running())
        # The portal is there, and its see-through pixels are not black.
        self.assertGreater(changed_pixels(before, shot), PORTAL_PIXELS // 2)
        self.assertLess(black_pixels(shot), black_pixels(before) + BLACK_SLACK)
        return s, weston

    def test_with_xwayland_it_runs_through_x11(self):
        s, weston = self.run_portal(xwayland=True)
        env = dict(s.env(), DISPLAY=weston.display)
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^%s$" % h.PORTAL_NAME],
                               env=env, capture_output=True, text=True, timeout=h.SHORT_TIMEOUT).stdout.split()
        self.assertTrue(found, "no X11 portal window on XWayland")
        geometry = subprocess.run(["xdotool", "getwindowgeometry", "--shell", found[0]], env=env,
                                  capture_output=True, text=True, timeout=h.SHORT_TIMEOUT).stdout
        values = dict(line.split("=", 1) for line in geometry.split())
        # Weston places X11 windows itself; the size is the portal's.
        self.assertEqual((int(values["WIDTH"]), int(values["HEIGHT"])), (1200, 700))

    def test_with_wayland_alone_it_is_a_wayland_client(self):
        self.run_portal(xwayland=False)


if __name__ == "__main__":
    h.main()

#!/usr/bin/env python3
"""Under a window manager from Debian (openbox), which reparents, resizes and
moves windows as players' desktops do: the game window keeps its title bar
and its page's layout at any size it is given, and on a 1024x768 screen the
portal, which must start at the upper-left corner, is dragged by its frame
until its own buttons are within reach."""

import subprocess
import unittest

import harness as h
from test_every_button import TITLE_BUTTONS, Walk, title_rect


def start_openbox(test, session):
    log = open(session.dir / "openbox.log", "wb")
    proc = subprocess.Popen(["openbox", "--sm-disable"], env=session.env(), stdin=subprocess.DEVNULL,
                            stdout=log, stderr=subprocess.STDOUT, preexec_fn=h.die_with_parent)
    log.close()

    def stop():
        proc.kill()
        proc.wait(10)

    test.addCleanup(stop)
    h.wait_until(lambda: "window id" in session.x("xprop", "-root", "_NET_SUPPORTING_WM_CHECK", check=False),
                 h.SHORT_TIMEOUT, "openbox to manage the screen")


def middle(rect, origin):
    return (origin[0] + (rect[0] + rect[2]) // 2, origin[1] + (rect[1] + rect[3]) // 2)


class WindowManagerTest(unittest.TestCase):
    def test_a_resized_game_window_keeps_its_title_bar_and_page(self):
        h.require_tools("openbox", "xprop")
        with h.Session((1366, 768)) as s:
            start_openbox(self, s)
            launcher, portal = s.start_portal()
            walk = Walk(self, s, launcher, portal)
            game = walk.open_game()
            for size in ((1000, 600), (1200, 700)):
                s.x("xdotool", "windowsize", str(game), str(size[0]), str(size[1]))
                h.wait_until(lambda: s.geometry(game)[2:] == size, h.SHORT_TIMEOUT,
                             "the game window at %dx%d" % size)
                # The page follows the window: its viewport after a reload.
                loads = s.beacons().get("game", 0)
                s.key(game, "F5")
                s.wait_beacon("game", loads + 1, h.SHORT_TIMEOUT)
                self.assertEqual(s.layout("game")["viewport"], [size[0], size[1] - 30])
            walk.shot("game-resized")
            # The close button is at its place from the window's new right edge.
            x, y = s.geometry(game)[:2]
            close = [b for b in TITLE_BUTTONS if b.role == "close"][0]
            s.click(*middle(title_rect(close, 1200), (x, y)))
            h.wait_until(lambda: s.windows(h.PORTAL_NAME) == [portal], h.SHORT_TIMEOUT,
                         "the portal back in the game window's place")
            self.assertTrue(launcher.running())

    def test_the_portal_is_dragged_by_its_frame_on_a_small_screen(self):
        h.require_tools("openbox", "xprop")
        for wm in (True, False):
            with self.subTest(window_manager=wm), h.Session((1024, 768)) as s:
                if wm:
                    start_openbox(self, s)
                launcher, portal = s.start_portal()
                px, py = s.geometry(portal)[:2]
                close = h.button("close").rect
                self.assertGreater(px + close[2], 1024, "the close button is on screen from the start")
                # A press on the frame's top edge, between the buttons, dragged 300 pixels left.
                grab = (px + 600, py + 60)
                s.x("xdotool", "mousemove", str(grab[0]), str(grab[1]), "mousedown", "1")
                for step in range(1, 7):
                    s.x("xdotool", "mousemove", str(grab[0] - 50 * step), str(grab[1]))
                s.x("xdotool", "mouseup", "1")
                h.wait_until(lambda: s.geometry(portal)[0] <= px - 250, h.SHORT_TIMEOUT,
                             "the portal to follow the drag (now at %s)" % (s.geometry(portal),))
                nx, ny = s.geometry(portal)[:2]
                self.assertLessEqual(nx + close[2], 1024)
                # Its close button, now on screen, asks the close question.
                s.click((nx + close[0] + nx + close[2]) // 2, (ny + close[1] + ny + close[3]) // 2)
                box = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
                s.key(box, "Escape")
                self.assertTrue(launcher.running())
                launcher.kill()


if __name__ == "__main__":
    h.main()

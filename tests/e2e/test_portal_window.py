"""The portal window as the user sees it: identity, picture, page, click-through."""

import re
import subprocess
import harness as h

WIDTH, HEIGHT = h.PORTAL_GEOMETRY[2], h.PORTAL_GEOMETRY[3]


def inside(rect, x, y):
    return rect[0] <= x < rect[2] and rect[1] <= y < rect[3]


def expected_picture():
    """The portal's pixels predicted from the resources.

    Returns (rows, spans): rows[y] holds the expected RGB bytes of screen row y
    (x 0..1199), spans[y] the (x0, x1) runs that the prediction covers. Black
    skin pixels show the root colour; each button shows its normal bitmap from
    the bitmap's upper-left corner, clipped to its rectangle. The browser area
    and button pixels that no bitmap covers are left out.
    """
    skin = h.Bitmap(h.SKIN_BITMAP)
    picture = [[None] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        for x in range(WIDTH):
            if inside(h.BROWSER_RECT, x, y):
                continue
            p = skin.pixel(x, y)
            picture[y][x] = h.ROOT_COLOUR if p == (0, 0, 0) else p
    for b in h.PORTAL_BUTTONS:
        bitmap = h.Bitmap(b.normal)
        left, top, right, bottom = b.rect
        for y in range(top, bottom):
            for x in range(left, right):
                inside_bitmap = x - left < bitmap.width and y - top < bitmap.height
                picture[y][x] = bitmap.pixel(x - left, y - top) if inside_bitmap else None
    rows, spans = [], []
    for line in picture:
        rows.append(bytes(c for p in line for c in (p or (0, 0, 0))))
        runs, start = [], None
        for x, p in enumerate(line + [None]):
            if p is not None and start is None:
                start = x
            elif p is None and start is not None:
                runs.append((start, x))
                start = None
        spans.append(runs)
    return rows, spans


def picture_mismatches(shot, rows, spans, limit=10):
    bad, count = [], 0
    for y in range(HEIGHT):
        for x0, x1 in spans[y]:
            if shot.span(y, x0, x1) == rows[y][x0 * 3:x1 * 3]:
                continue
            for x in range(x0, x1):
                want = tuple(rows[y][x * 3:x * 3 + 3])
                got = shot.pixel(x, y)
                if got != want:
                    count += 1
                    if len(bad) < limit:
                        bad.append("(%d,%d) %s, expected %s" % (x, y, got, want))
    return count, bad


class RootClicks:
    """Records the button presses that reach the root window (xev)."""

    SENTINEL = (1400, 850)  # well outside the portal

    def __init__(self, session):
        self.session = session
        self.path = session.dir / "root-clicks.txt"
        self.out = open(self.path, "wb")
        self.proc = subprocess.Popen(["xev", "-root", "-event", "button"], env=session.env(),
                                     stdin=subprocess.DEVNULL, stdout=self.out, stderr=subprocess.STDOUT,
                                     preexec_fn=h.die_with_parent)

    def close(self):
        self.proc.kill()
        self.proc.wait(10)
        self.out.close()

    def presses(self):
        text = self.path.read_text(errors="replace")
        return [(int(x), int(y)) for x, y in
                re.findall(r"ButtonPress event.*?root:\((-?\d+),(-?\d+)\)", text, re.S)]

    def settle(self):
        """Clicks the sentinel until it arrives: every earlier press has arrived too."""
        def arrived():
            if self.proc.poll() is not None:
                raise AssertionError("xev ended: %s" % self.path.read_text(errors="replace"))
            before = self.presses().count(self.SENTINEL)
            self.session.click(*self.SENTINEL)
            try:
                return h.wait_until(lambda: self.presses().count(self.SENTINEL) > before, 2.0, "the sentinel")
            except AssertionError:
                return False  # xev may not watch yet; click again

        h.wait_until(arrived, h.SHORT_TIMEOUT, "a press on the bare root window to reach xev")


class RootStructure:
    """Records the top-level windows' maps and unmaps (xev; no window
    manager, so they are the root window's children)."""

    def __init__(self, session):
        self.path = session.dir / "root-structure.txt"
        out = open(self.path, "wb")
        self.procs = [subprocess.Popen(["xev", "-root", "-event", "substructure"], env=session.env(),
                                       stdin=subprocess.DEVNULL, stdout=out, stderr=subprocess.STDOUT,
                                       preexec_fn=h.die_with_parent)]
        out.close()
        # xev watches once it reports a window made after it started; the
        # window goes again before it can hide anything.
        marker = subprocess.Popen(["xmessage", "-name", "structure-marker", "marker"], env=session.env(),
                                  stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                  preexec_fn=h.die_with_parent)
        self.procs.append(marker)
        try:
            window = session.wait_window("structure-marker", h.SHORT_TIMEOUT)
            h.wait_until(lambda: ("MapNotify", window) in self.events(), h.SHORT_TIMEOUT, "xev to see a new window")
        except BaseException:
            self.close()
            raise
        finally:
            marker.kill()
            marker.wait(10)

    def events(self):
        text = self.path.read_text(errors="replace")
        return [(kind, int(w, 16)) for kind, w in
                re.findall(r"(MapNotify|UnmapNotify) event.*?event 0x[0-9a-f]+, window (0x[0-9a-f]+)", text, re.S)]

    def close(self):
        for p in self.procs:
            p.kill()
            p.wait(10)


class PortalWindowTest(h.PortalTestCase):
    tools = ("xev", "xmessage")

    def test_one_borderless_window_at_the_origin(self):
        s = self.session
        self.assertEqual(s.windows(h.PORTAL_NAME), [self.window])
        self.assertEqual(s.geometry(self.window), h.PORTAL_GEOMETRY)
        # Window managers draw no frame when the Motif decorations hint is 0.
        hints = s.xprop(self.window, "_MOTIF_WM_HINTS")
        values = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", hints)]
        self.assertTrue(len(values) >= 3 and values[0] & 2 and values[2] == 0, hints)

    def test_picture(self):
        self.assert_picture()

    def test_picture_after_a_game(self):
        """The portal steps aside for a game window, giving up its pictures
        meanwhile, and comes back as it was. It goes first, then the game
        window comes."""
        from test_every_button import Walk, on_screen, title_rect, TITLE_BUTTONS
        s = self.session
        structure = RootStructure(s)
        self.addCleanup(structure.close)
        walk = Walk(self, s, self.launcher, self.window)
        game = walk.open_game()
        h.wait_until(lambda: ("UnmapNotify", self.window) in structure.events(), h.SHORT_TIMEOUT, "the portal to go")
        h.wait_until(lambda: ("MapNotify", game) in structure.events(), h.SHORT_TIMEOUT, "the game window")
        order = structure.events()
        self.assertLess(order.index(("UnmapNotify", self.window)), order.index(("MapNotify", game)), order)
        self.assertNotIn(self.window, s.windows(h.PORTAL_NAME))
        close = [b for b in TITLE_BUTTONS if b.role == "close"][0]
        walk.click(on_screen(title_rect(close, s.screen[0]), s.screen), "title close")
        h.wait_until(lambda: s.windows(h.PORTAL_NAME) == [self.window], h.SHORT_TIMEOUT,
                     "the portal in the game window's place (%r)" % game)
        self.assert_picture()

    def assert_picture(self):
        s = self.session
        rows, spans = expected_picture()
        named = (
            ("outside the frame, upper left", (5, 5), h.ROOT_COLOUR),
            ("outside the frame, lower left", (5, 690), h.ROOT_COLOUR),
            ("outside the frame, upper right", (1195, 5), h.ROOT_COLOUR),
            ("frame, top", (600, 60), tuple(rows[60][1800:1803])),
        )
        # Painting may trail the page's load a little.
        state = {}

        def matches():
            shot = s.screenshot()
            state["named"] = [(label, p, shot.pixel(*p), want) for label, p, want in named
                              if shot.pixel(*p) != want]
            state["count"], state["bad"] = picture_mismatches(shot, rows, spans)
            return not state["named"] and not state["count"]

        try:
            h.wait_until(matches, h.SHORT_TIMEOUT, "the portal's picture", interval=0.5)
        except AssertionError:
            named = "".join("%s %s: %s, expected %s; " % t for t in state["named"])
            self.fail("%s%d pixels differ from skin, buttons and root colour, e.g. %s"
                      % (named, state["count"], "; ".join(state["bad"])))

    def test_browser_shows_the_mini_page(self):
        s = self.session
        self.assertGreaterEqual(s.beacons().get(h.MINI_BEACON, 0), 1)
        requests = (s.dir / "requests.log").read_text().splitlines()
        self.assertIn("GET %s /mini/index/91" % h.WEB_HOST, requests)
        # The page, not the skin, fills the browser's rectangle up to its edges.
        skin = h.Bitmap(h.SKIN_BITMAP)
        left, top, right, bottom = h.BROWSER_RECT
        edges = {
            "left": [(left, y) for y in range(top, bottom)],
            "right": [(right - 1, y) for y in range(top, bottom)],
            "top": [(x, top) for x in range(left, right)],
            "bottom": [(x, bottom - 1) for x in range(left, right)],
        }
        state = {}

        def covered():
            shot = s.screenshot()
            state["skin"] = {name: sum(shot.pixel(*p) == skin.pixel(*p) for p in points) / len(points)
                             for name, points in edges.items()}
            return all(share < 0.05 for share in state["skin"].values())

        try:
            h.wait_until(covered, h.SHORT_TIMEOUT, "the page to cover the browser area", interval=0.5)
        except AssertionError:
            self.fail("share of skin pixels along the browser's inner edges: %s" % state["skin"])

    def test_engine_data_lives_in_the_cache_folder(self):
        home = self.launcher.home
        cache = home.joinpath(*h.CACHE_FOLDER)
        h.wait_until(lambda: cache.is_dir() and any(cache.iterdir()), h.SHORT_TIMEOUT,
                     "engine data in %s" % cache)
        engine_names = {"Cookies", "Cache", "Local Storage", "Session Storage", "History"}
        stray = [str(p.relative_to(home)) for p in home.rglob("*")
                 if p.name in engine_names and cache not in p.parents]
        self.assertEqual(stray, [], "engine data outside the cache folder")

    def test_clicks_on_black_skin_fall_through(self):
        s = self.session
        cases = (
            ((5, 5), True),
            ((5, 690), True),
            ((1195, 5), True),
            ((1195, 690), True),
            ((600, 60), False),
        )
        clicks = RootClicks(s)
        try:
            clicks.settle()
            for point, _ in cases:
                s.click(*point)
            clicks.settle()
            reached = set(clicks.presses())
        finally:
            clicks.close()
        for point, through in cases:
            with self.subTest(point=point):
                self.assertEqual(point in reached, through,
                                 "press at %s %s the root window" % (point, "missed" if through else "reached"))
        self.assertTrue(self.launcher.running())


if __name__ == "__main__":
    h.main()

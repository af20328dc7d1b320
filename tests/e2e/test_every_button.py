"""Every portal and title-bar button, clicked on screen, on common screen sizes.

One launcher per screen size walks all the buttons: the portal's, then a game
window's (opened by clicking a game link), with F5 and F12 by key. Each
click must show its effect outside the launcher: a page for the user's
browser, a request at the demo site, a question box, a trace line, a request
to the window system. VEXA_E2E_SHOTS=folder keeps a PNG of each window.
"""

import collections
import os
import re
import subprocess
import time
import unittest

import harness as h

SCREENS = ((1024, 768), (1366, 768), (1600, 900), (1920, 1080))
KEYS_ON = (1366, 768)  # F5 and F12 once, on this screen

# The game window's title-bar buttons (game/TitleBarLayout.cpp): left and
# right counted from the window's right edge, right and bottom exclusive.
TitleButton = collections.namedtuple("TitleButton", "role id left_from_right top right_from_right bottom")
TITLE_BUTTONS = (
    TitleButton("top-up", 20009, 326, 6, 288, 24),
    TitleButton("fans", 20008, 286, 6, 248, 24),
    TitleButton("service", 20007, 246, 6, 208, 24),
    TitleButton("clean", 20006, 206, 6, 168, 24),
    TitleButton("refresh", 20005, 166, 6, 128, 24),
    TitleButton("minimise", 20003, 63, 1, 33, 28),
    TitleButton("close", 20001, 31, 1, 3, 28),
)
GAME_BROWSER_TOP = 30


def title_rect(b, width):
    return (width - b.left_from_right, b.top, width - b.right_from_right, b.bottom)


def on_screen(rect, screen):
    """The middle of the part of rect on the screen; None when none is."""
    left, top = max(rect[0], 0), max(rect[1], 0)
    right, bottom = min(rect[2], screen[0]), min(rect[3], screen[1])
    if left >= right or top >= bottom:
        return None
    return ((left + right - 1) // 2, (top + bottom - 1) // 2)


def devtools_rect(work):
    """Where the developer tools open on a work area (x, y, w, h)."""
    x, y, w, hgt = work
    tw = min(max(w * 2 // 3, 800), w)
    th = min(max(hgt * 2 // 3, 500), hgt)
    return (x + (w - tw) // 2, y + (hgt - th) // 2, tw, th)


def trace_line(command):
    return ("CCorvanClientDlg%s%d\n" % ("-" * 28, command)).encode()


# The pages each edition's buttons hand to the user's browser.
if h.ORVL:
    PORTAL_PAGES = {
        "service": "http://%s/service/online" % h.WEB_HOST,
        "payment": "https://%s/payment/esafe_webatm?game_id=79" % h.WEB_HOST,
        "fans": h.FAN_PAGE,
        "official": "http://%s/" % h.WEB_HOST,
    }
    GAME_PAGES = {
        "top-up": "http://%s/payment/esafe_webatm?game_id=91" % h.WEB_HOST,
        "fans": h.FAN_PAGE,
        "service": "https://%s/service/online" % h.WEB_HOST,
    }
    GAME_SUFFIX = "?v=2"
    GAME_TITLE = "ORVLPLAY-[Zhalvar]"
else:
    PORTAL_PAGES = {
        "service": "https://%s/service/" % h.WEB_HOST,
        "payment": "https://%s/payment/" % h.WEB_HOST,
        "fans": h.FAN_PAGE,
        "official": "https://%s/game/detail/11127" % h.WEB_HOST,
    }
    GAME_PAGES = {
        "top-up": "https://%s/payment/" % h.WEB_HOST,
        "fans": h.FAN_PAGE,
        "service": "https://%s/service/" % h.WEB_HOST,
    }
    GAME_SUFFIX = "&v=2"
    GAME_TITLE = "MOLTPLAY-[Zhalvar]"


def asks_to_be_iconified(session, window):
    """A minimised window asks the window manager for the iconic state (ICCCM)."""
    return "Iconic" in session.xprop(window, "WM_HINTS")


class Walk:
    """One launcher on one screen, its buttons clicked one after the other."""

    def __init__(self, test, session, launcher, portal):
        self.t, self.s, self.launcher, self.portal = test, session, launcher, portal
        self.screen = session.screen

    def shot(self, name):
        folder = os.environ.get("VEXA_E2E_SHOTS")
        if folder:
            os.makedirs(folder, exist_ok=True)
            path = os.path.join(folder, "%s-%dx%d.png" % (name, *self.screen))
            subprocess.run(["import", "-window", "root", "-colors", "256", "PNG8:" + path], env=self.s.env(), check=True,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=h.SHORT_TIMEOUT)

    def click(self, point, what):
        self.t.assertIsNotNone(point, "%s is not on a %dx%d screen" % ((what,) + self.screen))
        self.s.click(*point)

    def hands_over(self, point, address, what):
        before = len(self.s.opened())
        self.click(point, what)
        calls = h.wait_until(lambda: self.s.opened()[before:], h.SHORT_TIMEOUT,
                             "the %s button to call the user's browser" % what)
        self.t.assertEqual(calls, [[address]], what)

    def asks_and_no(self, point, owner, what):
        if point is None:
            h.send_wm_delete(self.s.display, owner)
        else:
            self.click(point, what)
        box = self.s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        transient = re.search(r"0x[0-9a-fA-F]+", self.s.xprop(box, "WM_TRANSIENT_FOR"))
        self.t.assertTrue(transient and int(transient.group(0), 16) == owner, "%s: question's owner" % what)
        self.shot("question-" + what)
        self.s.key(box, "Escape")
        h.wait_until(lambda: not self.s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the question to go")

    def page_point(self, page, element, browser_origin):
        layout = h.wait_until(lambda: self.s.layout(page), h.SHORT_TIMEOUT, "the layout of page %s" % page)
        x, y, w, hgt = layout["boxes"][element]
        vw, vh = layout["viewport"]
        rect = (max(x, 0), max(y, 0), min(x + w, vw), min(y + hgt, vh))
        self.t.assertTrue(rect[0] < rect[2] and rect[1] < rect[3], "%s is outside the page's view" % element)
        centre = ((rect[0] + rect[2]) // 2, (rect[1] + rect[3]) // 2)
        x, y = browser_origin[0] + centre[0], browser_origin[1] + centre[1]
        return on_screen((x, y, x + 1, y + 1), self.screen)

    def window_buttons(self, window, name, point, pages, own_buttons, page, minimised, close):
        """The walk both windows share: each page button hands its page to
        the user's browser, then the window's own buttons, a picture, F5 and
        F12 (on one screen), minimise (until `minimised()` holds), close."""
        for role, address in pages.items():
            self.hands_over(point(role), address, "%s %s" % (name, role))
        own_buttons()
        self.shot(name)
        if self.screen == KEYS_ON:
            self.keys(window, page)
            self.zoom_keys(window, page)
        self.click(point("minimise"), name + " minimise")
        h.wait_until(lambda: minimised() and asks_to_be_iconified(self.s, window), h.SHORT_TIMEOUT,
                     "the %s's request to be iconified" % name)
        close()

    def portal_buttons(self):
        s = self.s
        px, py = s.geometry(self.portal)[:2]

        def point(role):
            r = h.button(role).rect
            return on_screen((px + r[0], py + r[1], px + r[2], py + r[3]), self.screen)

        def close():
            # Without a window manager the portal stays on screen: its close button is there,
            # unless the screen is narrower than the portal (at the origin); the window
            # manager's close then asks the same question.
            if point("close") is None and self.screen[0] < px + h.button("close").rect[0]:
                print("\nthe portal's close button is off a %dx%d screen" % self.screen, flush=True)
                self.asks_and_no(None, self.portal, "portal close")
            else:
                self.asks_and_no(point("close"), self.portal, "portal close")
            self.t.assertTrue(self.launcher.running())

        self.window_buttons(self.portal, "portal", point, PORTAL_PAGES, lambda: self.cookies_and_home(point),
                            h.MINI_BEACON, lambda: True, close)

    def cookies_and_home(self, point):
        """A cookie from the page, the clear-cookies button, then home: the
        mini page comes again (a request at the site), without the cookie."""
        s = self.s
        px, py = s.geometry(self.portal)[:2]
        browser = (px + h.BROWSER_RECT[0], py + h.BROWSER_RECT[1])
        self.click(self.page_point(h.MINI_BEACON, "cookie-set", browser), "the mini page's cookie link")
        s.wait_beacon("cookie-set")
        loads = s.beacons().get(h.MINI_BEACON, 0)
        self.click(point("home"), "portal home")
        s.wait_beacon(h.MINI_BEACON, loads + 1, h.SHORT_TIMEOUT)
        # The page reports its cookie right after its load beacon.
        h.wait_until(lambda: "mini=1" in s.layout(h.MINI_BEACON)["cookie"], h.SHORT_TIMEOUT,
                     "the mini page with its cookie")
        self.click(point("clear-cookies"), "portal clear-cookies")
        self.click(point("home"), "portal home")
        s.wait_beacon(h.MINI_BEACON, loads + 2, h.SHORT_TIMEOUT)
        h.wait_until(lambda: s.layout(h.MINI_BEACON)["cookie"] == "(none)", h.SHORT_TIMEOUT,
                     "the mini page without its cookie")

    def keys(self, window, page):
        s = self.s
        loads = s.beacons().get(page, 0)
        s.key(window, "F5")
        s.wait_beacon(page, loads + 1, h.SHORT_TIMEOUT)
        s.key(window, "F12")
        tools = s.wait_window("DevTools", h.SHORT_TIMEOUT)
        want = devtools_rect((0, 0) + self.screen)
        h.wait_until(lambda: s.geometry(tools) == want, h.SHORT_TIMEOUT,
                     "developer tools at %s (now %s)" % (want, s.geometry(tools)))
        hint = s.xprop(tools, "WM_TRANSIENT_FOR")
        transient = re.search(r"0x[0-9a-fA-F]+", hint)
        self.t.assertTrue(transient and int(transient.group(0), 16) == window,
                          "developer tools' owner: %s, not 0x%x" % (hint, window))
        if os.environ.get("VEXA_E2E_SHOTS"):
            # For the picture only: the tools' own page paints a little later.
            x, y, w, hgt = want

            def painted():
                row = s.screenshot().span(y + hgt // 3, x, x + w)
                return len({row[i:i + 3] for i in range(0, len(row), 3)}) > 8

            with h.contextlib.suppress(AssertionError):
                h.wait_until(painted, h.SHORT_TIMEOUT, "the developer tools to paint", interval=0.5)
        self.shot("devtools")
        h.send_wm_delete(s.display, tools)
        h.wait_until(lambda: not s.windows("DevTools"), h.SHORT_TIMEOUT, "the developer tools to close")

    def open_game(self):
        s = self.s
        px, py = s.geometry(self.portal)[:2]
        browser = (px + h.BROWSER_RECT[0], py + h.BROWSER_RECT[1])
        games = s.beacons().get("game", 0)
        link = self.page_point(h.MINI_BEACON, "game12", browser)
        self.t.assertIsNotNone(link, "the game link is not on screen")
        # The pointer rests on the link, as a player's does: the window that
        # the launcher makes meanwhile (with a renderer of its own) opens.
        helpers = len(self.launcher.helper_processes())
        s.x("xdotool", "mousemove", str(link[0]), str(link[1]))
        with h.contextlib.suppress(AssertionError):
            h.wait_until(lambda: len(self.launcher.helper_processes()) > helpers, h.SHORT_TIMEOUT,
                         "a renderer for the game window made ahead of time")

        def opened():
            # A page just shown may not take input yet: click until it has.
            s.click(*link)
            with h.contextlib.suppress(AssertionError):
                return s.wait_beacon("game", games + 1, 5)
            return False

        h.wait_until(opened, h.START_TIMEOUT, "a click on the game link to open the game")
        full = (0, 0) + self.screen
        game = h.wait_until(lambda: [w for w in s.windows(h.PORTAL_NAME) if s.geometry(w) == full],
                            h.START_TIMEOUT, "the game window over the screen")[0]
        requests = (s.dir / "requests.log").read_text().splitlines()
        self.t.assertTrue([r for r in requests if r.startswith("GET ") and r.endswith(GAME_SUFFIX)],
                          "no game request ends with %s" % GAME_SUFFIX)
        return game

    def keys_reach_the_game(self):
        """The game window that opens has the keyboard: a key typed without
        a click reaches its page (no window manager here to give it)."""
        s = self.s
        keys = s.beacons().get("game-key", 0)
        s.x("xdotool", "key", "a")
        s.wait_beacon("game-key", keys + 1, h.SHORT_TIMEOUT)

    def back_keeps_the_game(self, game):
        """The mouse's back button and Alt+Left leave the game where it is;
        F5 then reloads the game page, not a blank one."""
        s = self.s
        centre = (self.screen[0] // 2, self.screen[1] // 2)
        s.x("xdotool", "mousemove", str(centre[0]), str(centre[1]), "click", "8")
        s.key(game, "alt+Left")
        # Twice: a late step back would have blanked the page the first F5 reloaded.
        for _ in range(2):
            loads = s.beacons().get("game", 0)
            s.key(game, "F5")
            s.wait_beacon("game", loads + 1, h.SHORT_TIMEOUT)

    def zoom_keys(self, window, page):
        """Ctrl+= zooms the page in (its viewport narrows), Ctrl+- twice out,
        Ctrl+0 back to 100 %; the keys still reach the page."""
        s = self.s
        plain = s.layout(page)["viewport"][0]
        for keys, factor in ((["ctrl+equal"], 1.1), (["ctrl+minus", "ctrl+minus"], 0.9), (["ctrl+0"], 1.0)):
            typed = s.beacons().get(page + "-key", 0)
            for k in keys:
                s.key(window, k)
            want = plain / factor
            h.wait_until(lambda: abs((s.layout(page + "-now") or {"viewport": [0]})["viewport"][0] - want) <= 2,
                         h.SHORT_TIMEOUT, "a viewport %.0f wide after %s (now %s)"
                         % (want, keys, s.layout(page + "-now")))
            s.wait_beacon(page + "-key", typed + 2 * len(keys), h.SHORT_TIMEOUT)  # Ctrl and the key

    def title_buttons(self, game):
        s = self.s
        err = self.launcher.stderr
        by_role = {b.role: b for b in TITLE_BUTTONS}

        def point(role):
            return on_screen(title_rect(by_role[role], self.screen[0]), self.screen)

        def clean_and_refresh():
            self.asks_and_no(point("clean"), game, "title clean")
            loads = s.beacons().get("game", 0)
            self.click(point("refresh"), "title refresh")
            s.wait_beacon("game", loads + 1, h.SHORT_TIMEOUT)

        def close():
            self.click(point("close"), "title close")
            h.wait_until(lambda: trace_line(20001) in err() and game not in s.windows(h.PORTAL_NAME),
                         h.SHORT_TIMEOUT, "the game window to close")
            self.t.assertEqual(s.windows(h.PORTAL_NAME), [self.portal], "the portal comes back")

        self.window_buttons(game, "game", point, GAME_PAGES, clean_and_refresh, "game",
                            lambda: trace_line(20003) in err(), close)


class EveryButtonTest(unittest.TestCase):
    def walk(self, screen, portal=True):
        h.require_tools()
        started = time.monotonic()
        with h.Session(screen) as s:
            launcher, window = s.start_portal()
            try:
                w = Walk(self, s, launcher, window)
                if portal:
                    w.portal_buttons()
                game = w.open_game()
                w.keys_reach_the_game()
                w.back_keeps_the_game(game)
                w.title_buttons(game)
            except AssertionError as e:
                raise AssertionError("%s; launcher stderr tail: %r" % (e, launcher.stderr()[-1500:])) from None
        print("\n%dx%d walked in %.1f s" % (screen + (time.monotonic() - started,)), flush=True)


def _screen_test(screen):
    def test(self):
        self.walk(screen, portal=os.environ.get("VEXA_E2E_GAME_ONLY") != "1")
    test.__name__ = "test_%dx%d" % screen
    return test


for _screen in SCREENS:
    setattr(EveryButtonTest, "test_%dx%d" % _screen, _screen_test(_screen))


if __name__ == "__main__":
    h.main()

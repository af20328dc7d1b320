"""Dialogs never stall the pages: a game page keeps its heartbeat while the
save dialog or the cookie-cleaning question waits for the player, the key
that answers them never reaches the page, and a download shows its progress
and can be cancelled there. Only the login box of a single-process run holds
its page: the login call returns once the box is closed."""

import contextlib
import os
import pathlib
import subprocess
import time
import unittest

import harness as h

SAVE_TITLE = "儲存檔案"
PROGRESS_TITLE = "下載中"
PROGRESS_CANCEL = (282 + 43, 80 + 14)  # centre of the progress window's cancel button
GAME_BROWSER_TOP = 30
CLEAN_BUTTON = (h.SCREEN[0] - 187, 15)  # 清理, from the title bar's layout table
POLL_MS = 300
OPEN_FOR_POLLS = 12  # answered heartbeats while a dialog is open: several seconds
LATE_MS = 1000  # a heartbeat answered later than this counts as stalled
LOGIN_BOX_TITLE = "ssss"
DOWNLOAD_REFUSED = b"VexaClient: a download the user did not start was refused\n"


def loaded(tools, url):
    """Waits until the page's own document at `url` has loaded (the endpoint
    lists a page before its document is there)."""
    h.wait_until(lambda: tools.evaluate("location.href === %r && document.readyState === 'complete'" % url),
                 h.START_TIMEOUT, "%s to load" % url)


class HeartbeatMixin:
    """Helpers over `self.page`, a page showing /poll-page."""

    @classmethod
    def hold_poll_page(cls, poll_url, reach):
        """Runs `reach(session)`, which brings a page to `poll_url`, and holds
        that page as `cls.page`; the session ends when either fails."""
        s = cls.session
        try:
            reach(s)
            cls.page = h.DevToolsPage(s.debug_page(cls.launcher, poll_url)["webSocketDebuggerUrl"])
            loaded(cls.page, poll_url)
        except BaseException:
            s.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        super().tearDownClass()

    def shot(self, name):
        """A picture of the screen once it has settled (windows painted),
        kept with VEXA_E2E_KEEP=1, to look at."""
        path = self.session.dir / (name + ".png")
        state = {"last": None}

        def settled():
            subprocess.run(["import", "-window", "root", str(path)], env=self.session.env(), check=False,
                           timeout=h.SHORT_TIMEOUT)
            data = path.read_bytes() if path.exists() else b""
            same, state["last"] = data == state["last"], data
            return same

        with contextlib.suppress(AssertionError):
            h.wait_until(settled, 5.0, "the screen to settle", interval=0.3)

    def click_link(self, element_id):
        x, y = self.page.evaluate(
            "(function(){var r=document.getElementById('%s').getBoundingClientRect();"
            "return [Math.round(r.x+r.width/2), Math.round(r.y+r.height/2)];})()" % element_id)
        h.click_page(self.session, self.page, x, GAME_BROWSER_TOP + y)

    def heartbeat_while_open(self, title):
        """Waits until the page has had several heartbeats answered since the
        window `title` showed; returns the worst answer time and gap (ms)."""
        s = self.session
        window = s.wait_window(title, h.SHORT_TIMEOUT)
        start = self.page.evaluate("performance.now()")  # the debugging endpoint answers too
        answered = ("__polls.filter(function(p){return p.sent>=%f && p.answered!==null;}).length" % start)
        h.wait_until(lambda: self.page.evaluate(answered) >= OPEN_FOR_POLLS, h.SHORT_TIMEOUT,
                     "%d heartbeats answered while %r is open" % (OPEN_FOR_POLLS, title))
        self.assertEqual(s.windows(title), [window], "the dialog closed by itself")
        now, polls = self.page.evaluate(
            "[performance.now(), __polls.filter(function(p){return p.sent>=%f;})]" % start)
        waits = [(p["answered"] if p["answered"] is not None else now) - p["sent"] for p in polls
                 if p["answered"] is not None or now - p["sent"] > LATE_MS]
        gaps = [b["sent"] - a["sent"] for a, b in zip(polls, polls[1:])]
        return window, max(waits), max(gaps), len(polls)

    def assert_heartbeat_kept(self, title, shot, what):
        """The page's heartbeats stay prompt while the window `title` is
        open; returns that window."""
        window, worst, gap, n = self.heartbeat_while_open(title)
        self.shot(shot)
        print("[ NOTE ] %s open: %d heartbeats, slowest answer %.0f ms, largest gap %.0f ms"
              % (what, n, worst, gap))
        self.assertLess(worst, LATE_MS)
        self.assertLess(gap, POLL_MS + LATE_MS)
        return window

    def answer_with_enter(self, window, title):
        """Return goes down on the dialog and comes up after it has closed,
        as with a player's finger."""
        s = self.session
        self.page.evaluate("__keys.length = 0; true")
        s.x("xdotool", "windowfocus", "--sync", str(window))
        s.x("xdotool", "keydown", "Return")
        try:
            h.wait_until(lambda: not s.windows(title), h.SHORT_TIMEOUT, "%r to close" % title)
        finally:
            s.x("xdotool", "keyup", "Return")
        # The page has seen something after the release would have come.
        s.x("xdotool", "key", "x")
        h.wait_until(lambda: "keyup:x" in self.page.evaluate("__keys"), h.SHORT_TIMEOUT,
                     "the page to get keys again")
        self.assertNotIn("keyup:Enter", self.page.evaluate("__keys"))


class DialogsTest(HeartbeatMixin, h.PortalTestCase):
    portal_options = {"debug_port": True}

    @classmethod
    def setUpClass(cls):
        super().setUpClass()

        def open_game(s):
            with h.DevToolsPage(s.debug_page(cls.launcher)["webSocketDebuggerUrl"]) as mini:
                loaded(mini, h.MINI_URL)
                mini.evaluate("document.getElementById('game12').click(); true")
            game_url = "http://%s/mini/play/9112?v=2" % h.WEB_HOST
            with h.DevToolsPage(s.debug_page(cls.launcher, game_url)["webSocketDebuggerUrl"]) as game:
                loaded(game, game_url)
                game.evaluate("location.href = '/poll-page?from=play'; true")
            cls.game = h.wait_until(
                lambda: [w for w in s.windows(h.PORTAL_NAME) if s.geometry(w)[2] == h.SCREEN[0]],
                h.START_TIMEOUT, "the game window")[0]

        cls.hold_poll_page("http://%s/poll-page?from=play" % h.WEB_HOST, open_game)

    def downloads(self):
        return pathlib.Path(self.launcher.home) / "Downloads"

    def test_save_dialog_keeps_the_heartbeat_and_saves_under_the_servers_name(self):
        self.click_link("dl-plain")
        window = self.assert_heartbeat_kept(SAVE_TITLE, "save-dialog", "save dialog")
        self.answer_with_enter(window, SAVE_TITLE)
        saved = self.downloads() / "report-2024.pdf"
        h.wait_until(lambda: saved.exists() and saved.stat().st_size == 65536, h.SHORT_TIMEOUT, str(saved))
        self.assertEqual(sorted(p.name for p in self.downloads().iterdir()), ["report-2024.pdf"])

    def test_cookie_question_keeps_the_heartbeat_and_yes_cleans(self):
        self.page.evaluate("document.cookie = 'beat=1; max-age=3600; path=/'; true")
        self.session.click(*CLEAN_BUTTON)
        window = self.assert_heartbeat_kept(h.QUESTION_TITLE, "cookie-question", "cookie question")
        self.answer_with_enter(window, h.QUESTION_TITLE)  # Yes is the default button
        h.wait_until(lambda: "beat=1" not in self.page.evaluate("document.cookie"), h.SHORT_TIMEOUT,
                     "the cookies to be cleaned")

    def test_progress_window_cancels_and_removes_the_part(self):
        s = self.session
        for how in ("the cancel button", "Escape"):
            with self.subTest(how):
                self.click_link("dl-big")
                s.key(s.wait_window(SAVE_TITLE, h.SHORT_TIMEOUT), "Return")
                progress = s.wait_window(PROGRESS_TITLE, h.SHORT_TIMEOUT)
                # Some of it written (and the window painted meanwhile).
                h.wait_until(lambda: any(p.name.endswith(".download") and p.stat().st_size >= 1 << 19
                                         for p in self.downloads().iterdir()),
                             h.SHORT_TIMEOUT, "the engine to write part of the file")
                if how == "Escape":
                    s.key(progress, "Escape")
                else:
                    self.shot("progress")
                    x, y, _, _ = s.geometry(progress)
                    s.click(x + PROGRESS_CANCEL[0], y + PROGRESS_CANCEL[1])
                h.wait_until(lambda: not s.windows(PROGRESS_TITLE), h.SHORT_TIMEOUT,
                             "the progress window to close")
                h.wait_until(lambda: not [p for p in self.downloads().iterdir() if "big.iso" in p.name],
                             h.SHORT_TIMEOUT, "the part to be removed")

    def test_a_lost_connection_is_told_once_and_leaves_nothing(self):
        """The server closes each fetch short of the file's length; the engine
        resumes it a few times by itself, then gives up: one save dialog, one
        box, no progress window and no file left."""
        s = self.session
        fetches = s.beacons().get("download-cut", 0)
        self.click_link("dl-cut")
        s.key(s.wait_window(SAVE_TITLE, h.SHORT_TIMEOUT), "Return")
        h.wait_until(lambda: not s.windows(SAVE_TITLE), h.SHORT_TIMEOUT, "the save dialog to close")
        seen = {"save dialogs": 0}

        def told():
            seen["save dialogs"] = max(seen["save dialogs"], len(s.windows(SAVE_TITLE)))
            return s.windows(h.QUESTION_TITLE)

        box = h.wait_until(told, h.START_TIMEOUT, "the failure to be told")[0]
        self.shot("download-failed")
        self.assertEqual(seen["save dialogs"], 0, "a second save dialog for the same download")
        self.assertGreater(s.beacons()["download-cut"] - fetches, 1, "the engine did not try again")
        self.assertEqual(s.windows(PROGRESS_TITLE), [])
        s.key(box, "Return")
        h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the box to close")
        self.assertEqual([p.name for p in self.downloads().iterdir() if "cut.bin" in p.name], [])
        self.assertEqual(s.windows(SAVE_TITLE) + s.windows(PROGRESS_TITLE), [])

    def test_one_click_that_asks_for_twenty_downloads_gets_one(self):
        s = self.session
        err = self.launcher.stderr
        refused = err().count(DOWNLOAD_REFUSED)
        self.click_link("dl-many")
        dialog = s.wait_window(SAVE_TITLE, h.SHORT_TIMEOUT)
        # The engine passes ten of the twenty on; the nine after the first are refused.
        h.wait_until(lambda: err().count(DOWNLOAD_REFUSED) >= refused + 9, h.SHORT_TIMEOUT,
                     "the other downloads to be refused")
        self.assertEqual(s.windows(SAVE_TITLE), [dialog])
        s.key(dialog, "Escape")
        h.wait_until(lambda: not s.windows(SAVE_TITLE), h.SHORT_TIMEOUT, "the dialog to close")
        h.wait_until(lambda: not [p for p in self.downloads().iterdir() if "big.iso" in p.name],
                     h.SHORT_TIMEOUT, "the part to be removed")

    def test_a_full_disk_is_told_and_freed(self):
        """The download folder is a small file system of its own that fills."""
        if os.environ.get("VEXA_PRIVATE_MOUNTS") != "1":
            self.skipTest("no mount namespace of the test's own here")
        s = self.session
        folder = self.downloads()
        folder.mkdir(exist_ok=True)
        subprocess.run(["mount", "-t", "tmpfs", "-o", "size=2m", "vexa-e2e", str(folder)], check=True)
        try:
            self.click_link("dl-big")
            s.key(s.wait_window(SAVE_TITLE, h.SHORT_TIMEOUT), "Return")
            box = s.wait_window(h.QUESTION_TITLE, h.START_TIMEOUT)
            self.shot("disk-full")
            self.assertEqual(s.windows(PROGRESS_TITLE), [])
            s.key(box, "Return")
            h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the box to close")
            h.wait_until(lambda: not list(folder.iterdir()), h.SHORT_TIMEOUT, "the part to be removed")
        finally:
            subprocess.run(["umount", "--lazy", str(folder)], check=False)


class LoginBoxTest(HeartbeatMixin, h.PortalTestCase):
    """The login box of a single-process run: the page waits for it, by design."""

    @classmethod
    def start(cls):
        s = cls.session
        if not h.DEBUG_PORT:
            raise unittest.SkipTest("this build has no debugging endpoint")
        h.wait_port_free(h.DEBUG_PORT, h.START_TIMEOUT)
        launcher = s.start_launcher(args=("--single-process",))
        return launcher, s.wait_window(h.PORTAL_NAME)

    @classmethod
    def setUpClass(cls):
        super().setUpClass()

        def leave_the_mini_page(s):
            with h.DevToolsPage(s.debug_page(cls.launcher)["webSocketDebuggerUrl"]) as mini:
                loaded(mini, h.MINI_URL)
                mini.evaluate("location.href = '/poll-page'; true")

        cls.hold_poll_page("http://%s/poll-page" % h.WEB_HOST, leave_the_mini_page)

    def test_login_waits_for_its_box_then_goes_to_the_launcher(self):
        """The page's call returns only once the box is closed, and only then
        does the login reach the launcher's side."""
        s = self.session
        self.page.evaluate("setTimeout(function () {"
                           " window.__login = NativeLogin('player', 'not-a-secret'); }, 0); true")
        window = s.wait_window(LOGIN_BOX_TITLE, h.SHORT_TIMEOUT)
        self.shot("login-box")
        err = self.launcher.stderr
        self.assertIn(b"user - player", err())
        self.assertNotIn(b"BrowserProcess, user - player", err())
        s.key(window, "Return")
        h.wait_until(lambda: not s.windows(LOGIN_BOX_TITLE), h.SHORT_TIMEOUT, "the box to close")
        h.wait_until(lambda: b"BrowserProcess, user - player" in err(), h.SHORT_TIMEOUT,
                     "the login to reach the launcher's side")
        self.assertEqual(self.page.evaluate("window.__login"), 0)
        self.assertNotIn(b"not-a-secret", err())


if __name__ == "__main__":
    h.main()

"""SIGTERM, SIGINT and SIGHUP end the launcher as a confirmed close does:
the engine writes cookies and local storage first, and the status is 0."""

import os
import signal
import sqlite3
import time
import unittest

import harness as h

# Each run sets its own entries half a second before its signal; the next
# run, on the same HOME, must find them. A logout, Ctrl+C and a closed
# terminal signal the whole process group: the engine's helpers (default
# handling) end at once, the launcher itself must still write its stores.
SIGNALS = (("term", signal.SIGTERM), ("int", signal.SIGINT), ("hup", signal.SIGHUP))
EXIT_WITHIN = 5.0  # seconds; a couple on an idle machine


def loaded(tools, url):
    """Waits until the page's own document at `url` has loaded (the endpoint
    lists a page before its document is there)."""
    h.wait_until(lambda: tools.evaluate("location.href === %r && document.readyState === 'complete'" % url),
                 h.START_TIMEOUT, "%s to load" % url)


def set_entries(tools, name):
    tools.evaluate("document.cookie = 'sig_%s=kept; max-age=3600; path=/'; "
                   "localStorage.setItem('sig_%s', 'kept'); true" % (name, name))


def entries(tools):
    return tools.evaluate("[document.cookie, JSON.stringify(Object.assign({}, localStorage))]")


def stored_cookie_names(home):
    """The cookie names in the profile's file, read only; for a failure's message."""
    path = home.joinpath(*h.CACHE_FOLDER, "Cookies")
    try:
        with sqlite3.connect("file:%s?mode=ro" % path, uri=True) as db:
            return sorted(name for (name,) in db.execute("SELECT name FROM cookies"))
    except sqlite3.Error as e:
        return "unreadable (%s)" % e


def traces(launchers):
    """The launchers' own trace lines and the engine's errors, oldest run first."""
    return "\n".join("run %d: %s" % (i, line.decode(errors="replace"))
                      for i, l in enumerate(launchers)
                      for line in l.stderr().splitlines()
                      if line.startswith(b"VexaClient") or b":ERROR:" in line)


class ExitSignalsTest(unittest.TestCase):
    def setUp(self):
        h.require_tools()
        if not h.DEBUG_PORT:
            raise unittest.SkipTest("this build has no debugging endpoint")
        self.session = h.Session()
        self.addCleanup(self.session.close)

    def run_portal(self, home):
        s = self.session
        h.wait_port_free(h.DEBUG_PORT, h.START_TIMEOUT)
        launcher = s.start_launcher(home=home)
        s.wait_window(h.PORTAL_NAME)
        tools = h.DevToolsPage(s.debug_page(launcher)["webSocketDebuggerUrl"])
        loaded(tools, h.MINI_URL)
        return launcher, tools

    def test_each_signal_keeps_the_entries_set_just_before_it(self):
        s = self.session
        home = s.dir / "home"
        home.mkdir()
        previous = None
        for name, signum in SIGNALS + ((None, None),):
            launcher, tools = self.run_portal(home)
            with tools:
                cookies, storage = entries(tools)
                if previous:
                    with self.subTest(signal=previous):
                        found = ("sig_%s=kept" % previous in cookies, '"sig_%s":"kept"' % previous in storage)
                        if found != (True, True):
                            # Only now: the running launcher's own file is left alone otherwise.
                            self.fail("cookie, storage entry found: %s; page sees %r and %r; the profile's "
                                      "cookie file holds %s\n%s" % (found, cookies, storage,
                                                                    stored_cookie_names(home), traces(s.launchers)))
                if name is None:
                    break
                set_entries(tools, name)
                # Half a second, as a user who logs out right after logging in.
                deadline = time.monotonic() + 0.5
                while time.monotonic() < deadline:
                    tools.evaluate("1")
            started = time.monotonic()
            os.killpg(launcher.pid, signum)
            status = launcher.wait_exit(h.SHORT_TIMEOUT)
            took = time.monotonic() - started
            print("[ NOTE ] SIG%s: status %d after %.2f s" % (name.upper(), status, took))
            with self.subTest(signal=name):
                self.assertEqual(status, 0)
                self.assertLess(took, EXIT_WITHIN)
            h.wait_until(lambda: not launcher.processes(), h.SHORT_TIMEOUT,
                         "the engine's helper processes to end with the launcher")
            previous = name

    def test_a_signal_with_the_close_question_open_ends_cleanly(self):
        s = self.session
        launcher, tools = self.run_portal(None)
        tools.close()
        s.click(*h.centre(h.button("close").rect))
        s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        started = time.monotonic()
        os.kill(launcher.pid, signal.SIGTERM)
        self.assertEqual(launcher.wait_exit(h.SHORT_TIMEOUT), 0)
        self.assertLess(time.monotonic() - started, EXIT_WITHIN)

    def test_a_second_signal_ends_at_once(self):
        launcher, tools = self.run_portal(None)
        tools.close()
        # Both arrive together: held while the process is stopped.
        os.kill(launcher.pid, signal.SIGSTOP)
        os.kill(launcher.pid, signal.SIGHUP)
        os.kill(launcher.pid, signal.SIGTERM)
        os.kill(launcher.pid, signal.SIGCONT)
        status = launcher.wait_exit(h.SHORT_TIMEOUT)
        self.assertIn(status, (-signal.SIGHUP, -signal.SIGTERM), "not ended by the second signal")

    def test_a_signal_with_the_save_dialog_open_ends_cleanly_and_leaves_no_part(self):
        s = self.session
        launcher, tools = self.run_portal(None)
        with tools:
            tools.evaluate("location.href = '/poll-page'; true")
        poll_url = "http://%s/poll-page" % h.WEB_HOST
        with h.DevToolsPage(s.debug_page(launcher, poll_url)["webSocketDebuggerUrl"]) as page:
            loaded(page, poll_url)
            x, y = page.evaluate(
                "(function(){var r=document.getElementById('dl-big').getBoundingClientRect();"
                "return [Math.round(r.x+r.width/2), Math.round(r.y+r.height/2)];})()")
            left, top = h.BROWSER_RECT[:2]
            h.click_page(s, page, left + x, top + y)
        s.wait_window("儲存檔案", h.SHORT_TIMEOUT)
        downloads = launcher.home / "Downloads"
        h.wait_until(lambda: downloads.is_dir() and list(downloads.iterdir()), h.SHORT_TIMEOUT,
                     "the engine to write the part")
        started = time.monotonic()
        os.kill(launcher.pid, signal.SIGTERM)
        self.assertEqual(launcher.wait_exit(h.SHORT_TIMEOUT), 0)
        self.assertLess(time.monotonic() - started, EXIT_WITHIN)
        self.assertEqual(list(downloads.iterdir()), [])


if __name__ == "__main__":
    h.main()

"""A page that never returns from a script: F5 brings it back, and Yes still
ends a single-process run."""

import socket
import time
import unittest

import harness as h

WATCHDOG_TRACE = b"VexaClient: the engine did not shut down in time, ending\n"
ENDED_TRACE = b"VexaClient: the page's renderer does not answer, ending it\n"
# The shutdown's grace plus room for a loaded machine.
EXIT_WITHIN = 15.0


class HungPageTest(unittest.TestCase):
    def setUp(self):
        h.require_tools()
        if not h.DEBUG_PORT:
            raise unittest.SkipTest("this build has no debugging endpoint to make the page loop")
        self.session = h.Session()
        self.addCleanup(self.session.close)

    def page_answers(self, ws_url):
        try:
            with h.DevToolsPage(ws_url, timeout=2.0) as tools:
                return tools.evaluate("1") == 1
        except (OSError, socket.timeout):
            return False

    def stuck_portal(self, args=()):
        """Starts the launcher and puts its portal page into an endless loop."""
        s = self.session
        h.wait_port_free(h.DEBUG_PORT, h.START_TIMEOUT)
        launcher = s.start_launcher(args=args)
        portal = s.wait_window(h.PORTAL_NAME)
        s.wait_beacon(h.MINI_BEACON)
        page = s.debug_page(launcher)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            tools.evaluate("setTimeout(function () { for (;;) {} }, 200); true")
        h.wait_until(lambda: not self.page_answers(page["webSocketDebuggerUrl"]), h.SHORT_TIMEOUT,
                     "the page to be stuck in its loop")
        return launcher, portal, page

    def test_f5_ends_the_stuck_renderer_and_loads_the_page_again(self):
        s = self.session
        launcher, portal, page = self.stuck_portal()
        loads = s.beacons()[h.MINI_BEACON]
        # The key goes to the page's view, as after the player's click in it.
        left, top, right, bottom = h.BROWSER_RECT
        s.click((left + right) // 2, bottom - 20)
        s.key(portal, "F5")
        s.wait_beacon(h.MINI_BEACON, loads + 1, h.SHORT_TIMEOUT)
        self.assertIn(ENDED_TRACE, launcher.stderr())
        self.assertTrue(launcher.running())
        h.wait_until(lambda: self.page_answers(page["webSocketDebuggerUrl"]), h.SHORT_TIMEOUT,
                     "the page to answer again")

    def test_yes_ends_a_single_process_run_whose_page_is_stuck(self):
        s = self.session
        launcher, _, _ = self.stuck_portal(args=("--single-process",))

        s.click(*h.centre(h.button("close").rect))
        box = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        s.key(box, "Return")
        answered = time.monotonic()
        self.assertEqual(launcher.wait_exit(EXIT_WITHIN), 0)
        print("[ NOTE ] ended %.1f s after Yes%s" % (
            time.monotonic() - answered,
            ", by the shutdown deadline" if WATCHDOG_TRACE in launcher.stderr() else ""))
        h.wait_until(lambda: not launcher.processes(), h.SHORT_TIMEOUT, "every process of the run to end")


if __name__ == "__main__":
    h.main()

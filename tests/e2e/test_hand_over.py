"""Outside addresses reach the user's browser from the player's clicks, not from page scripts."""

import json
import re

import harness as h

REFUSED_TRACE = b"VexaClient: refused to hand an address to the system browser without the user's click\n"
SPENT_TRACE = b"VexaClient: refused to hand an address to the system browser, this window's share is spent\n"
PER_MINUTE = 3
OUTSIDE = "http://%s/news/1?orvltarget=_blank" % h.WEB_HOST
BURST = 20


class HandOverTest(h.PortalTestCase):
    portal_options = {"debug_port": True}

    def test_a_script_gets_nothing_out_and_a_click_on_the_link_does(self):
        s = self.session
        page = s.debug_page(self.launcher)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            tools.evaluate(
                "(function () { var i = 0; (function next() { if (i >= %d) return;"
                " location.href = %s + '&i=' + i++; setTimeout(next, 50); })(); return true; })()"
                % (BURST, json.dumps(OUTSIDE)))
            h.wait_until(lambda: self.launcher.stderr().count(REFUSED_TRACE) >= BURST, h.SHORT_TIMEOUT,
                         "the script's addresses to be refused")
            self.assertEqual(s.opened(), [])
            x, y = tools.evaluate(
                "(function () { var e = document.getElementById('outside');"
                " e.scrollIntoView({block: 'center'}); var r = e.getBoundingClientRect();"
                " return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()")
        left, top, _, _ = h.BROWSER_RECT
        # The middle button, which opens a link as well (a left click on a
        # link: ClickSpendingTest).
        s.click(left + x, top + y, button=2)
        calls = h.wait_until(s.opened, h.SHORT_TIMEOUT, "the link to call the user's browser")
        self.assertEqual(calls, [[OUTSIDE]])
        self.assertTrue(self.launcher.running())



class ClickSpendingTest(h.PortalTestCase):
    """A page may not spend every click of the player on their browser."""

    portal_options = {"debug_port": True}

    def test_a_game_that_navigates_on_every_click_gets_nothing_out_and_its_link_a_few_a_minute(self):
        s = self.session
        before = len(s.opened())
        with h.DevToolsPage(s.debug_page(self.launcher)["webSocketDebuggerUrl"]) as tools:
            tools.evaluate("location.href = '/hostile/clicks'; true")
            s.wait_beacon("hostile-clicks", 1, h.SHORT_TIMEOUT)
            link = tools.evaluate(
                "(function () { var r = document.getElementById('news').getBoundingClientRect();"
                " return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)]; })()")
        left, top, _, _ = h.BROWSER_RECT
        err = self.launcher.stderr

        def click_answered(x, y):
            # Each click is answered (out, or refused) before the next.
            seen = (len(s.opened()), err().count(REFUSED_TRACE), err().count(SPENT_TRACE))
            s.click(x, y)
            h.wait_until(lambda: (len(s.opened()), err().count(REFUSED_TRACE), err().count(SPENT_TRACE)) != seen,
                         h.SHORT_TIMEOUT, "the click's address to be handled")

        # The player clicks the canvas again and again: the page's script
        # navigates after each click, which is no click on a link.
        refused = err().count(REFUSED_TRACE)
        for _ in range(6):
            click_answered(left + 300, top + 150)
        self.assertEqual(s.opened()[before:], [])
        self.assertEqual(err().count(REFUSED_TRACE), refused + 6)
        # Its link, clicked as often: a few a minute reach the player's browser.
        while err().count(SPENT_TRACE) < 2:
            click_answered(left + link[0], top + link[1])
        out = s.opened()[before:]
        self.assertEqual(out, [["http://%s/news/1?orvltarget=_blank" % h.WEB_HOST]] * PER_MINUTE)
        self.assertTrue(self.launcher.running())


if __name__ == "__main__":
    h.main()

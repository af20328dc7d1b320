"""Hostile publisher pages in the real launcher, driven by real clicks and keys.

Links, forms, scripts and redirects to other schemes reach nothing outside
(the user's browser is a stand-in that records every call), and a page that
opens box after box is silenced after three, also when it reloads itself
between bursts, until the player presses in it, so the close question stays
reachable.
"""

import contextlib
import json
import re

import harness as h

REFUSED = b"VexaClient: refused to hand a non-web address to the system browser\n"
SILENCED = (b"VexaClient: the page opened box after box; its further boxes are suppressed until the player "
            b"presses a key or button in it, or it asks for none for a minute\n")
# The page's own boxes are titled with its host.
BOX_NAME = re.escape(h.WEB_HOST)


class HostilePageTest(h.PortalTestCase):
    portal_options = {"debug_port": True}

    def go(self, path, beacon=None):
        """Leads the portal's page to `path` as the page itself would; with
        `beacon`, waits until it has loaded."""
        s = self.session
        loads = s.beacons().get(beacon, 0)
        page = self.portal_page()
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            tools.evaluate("setTimeout(function () { location.href = %s; }, 0); true" % json.dumps(path))
        if beacon:
            s.wait_beacon(beacon, loads + 1, h.SHORT_TIMEOUT)

    def portal_page(self):
        """The portal's entry on the debugging endpoint, whichever publisher page it shows."""
        def listed():
            with contextlib.suppress(OSError, ValueError):
                pages = json.loads(h.http_get("http://127.0.0.1:%d/json" % h.DEBUG_PORT))
                return next((p for p in pages if p.get("type") == "page" and p.get("url", "").startswith(
                    "http://%s/" % h.WEB_HOST)), None)
            return None
        return h.wait_until(listed, h.START_TIMEOUT, "the portal's page on the debugging endpoint")

    def click_element(self, element_id):
        """A real click in the middle of the element, at its place on the screen."""
        with h.DevToolsPage(self.portal_page()["webSocketDebuggerUrl"]) as tools:
            box = tools.evaluate(
                "(function(){var r=document.getElementById(%s).getBoundingClientRect();"
                "return [r.x + r.width / 2, r.y + r.height / 2];})()" % json.dumps(element_id))
        left, top = h.BROWSER_RECT[:2]
        self.session.click(left + int(box[0]), top + int(box[1]))

    def refusals(self):
        return self.launcher.stderr().count(REFUSED)

    def test_other_schemes_never_leave_whichever_way_the_page_takes(self):
        s = self.session
        self.go("/hostile/schemes", "hostile-schemes")
        for element in ("smb", "ssh", "custom", "mailto", "tel", "blank", "submit", "location", "redirect"):
            with self.subTest(element=element):
                before = self.refusals()
                self.click_element(element)
                h.wait_until(lambda: self.refusals() > before, h.SHORT_TIMEOUT,
                             "the launcher to refuse the %s address" % element)
                self.assertEqual(s.opened(), [], "handed to the system by %s" % element)
                self.assertTrue(self.launcher.running())
        # The same clicks do hand a web address over: the stand-in sees them.
        self.click_element("outside")
        h.wait_until(s.opened, h.SHORT_TIMEOUT, "the outside link to reach the user's browser")
        self.assertEqual(s.opened(), [["http://%s/news/1?orvltarget=_blank" % h.WEB_HOST]])

    def boxes(self):
        out = self.session.x("xdotool", "search", "--onlyvisible", "--name", BOX_NAME, check=False)
        return [int(w) for w in out.split()]

    def test_a_page_looping_boxes_is_silenced_and_the_close_question_stays_reachable(self):
        s = self.session
        # Its load report races its first box, which holds the engine's
        # requests until it is answered: the box itself is the sign.
        self.go("/hostile/dialogs")
        # The user answers the boxes as they come: alert, confirm, prompt.
        self.answer_boxes(3)
        # The rest of the loop runs through without a box.
        s.wait_beacon("dialog-loop-done", 1, h.SHORT_TIMEOUT)
        self.assertEqual(self.boxes(), [], "a box after the third")
        self.assertEqual(self.launcher.stderr().count(SILENCED), 1)
        # The portal's close button, clicked on the screen, asks the question.
        s.click(*h.centre(h.button("close").rect))
        question = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        s.key(question, "Escape")
        h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the question to go")
        self.assertTrue(self.launcher.running())

    def press_in_page(self):
        """A real click on an empty corner of the portal's page."""
        left, top, _, _ = h.BROWSER_RECT
        self.session.click(left + 10, top + 10)

    def answer_boxes(self, count):
        s = self.session
        for n in range(1, count + 1):
            box = h.wait_until(self.boxes, h.SHORT_TIMEOUT, "box %d of the page" % n)[0]
            s.key(box, "Return")
            h.wait_until(lambda: box not in self.boxes(), h.SHORT_TIMEOUT, "box %d to close" % n)

    def test_a_page_that_reloads_between_bursts_of_boxes_stays_silenced(self):
        s = self.session
        self.press_in_page()  # whatever an earlier page was allowed
        self.go("/hostile/dialogs?burst")
        self.answer_boxes(3)
        # Reloaded burst after burst, the page gets no further box.
        bursts = s.beacons().get("dialog-loop-done", 0)
        h.wait_until(lambda: s.beacons().get("dialog-loop-done", 0) >= bursts + 5, h.SHORT_TIMEOUT,
                     "five more bursts")
        self.assertEqual(self.boxes(), [], "a box after the third, across reloads")
        # One click on the portal's close button asks the question.
        s.click(*h.centre(h.button("close").rect))
        question = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        s.key(question, "Escape")
        h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the question to go")
        # A press in the page lets its boxes come again, three of them.
        self.press_in_page()
        self.answer_boxes(3)
        bursts = s.beacons().get("dialog-loop-done", 0)
        h.wait_until(lambda: s.beacons().get("dialog-loop-done", 0) >= bursts + 2, h.SHORT_TIMEOUT,
                     "two more bursts")
        self.assertEqual(self.boxes(), [])
        self.go("/hostile/schemes", "hostile-schemes")


if __name__ == "__main__":
    h.main()

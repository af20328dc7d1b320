"""Closing the portal asks first; No keeps everything, Yes ends the program."""

import re
import unittest

import harness as h


class CloseQuestionTest(unittest.TestCase):
    def setUp(self):
        h.require_tools()
        self.session = h.Session()
        self.addCleanup(self.session.close)
        self.launcher, self.portal = self.session.start_portal()

    def ask(self, how):
        s = self.session
        if how == "close button":
            s.click(*h.centre(h.button("close").rect))
        else:
            h.send_wm_delete(s.display, self.portal)
        box = s.wait_window(h.QUESTION_TITLE, h.SHORT_TIMEOUT)
        owner = re.search(r"0x[0-9a-fA-F]+", s.xprop(box, "WM_TRANSIENT_FOR"))
        self.assertTrue(owner and int(owner.group(0), 16) == self.portal, "question not owned by the portal")
        return box

    def test_no_keeps_the_portal_and_yes_ends_the_program(self):
        s = self.session
        loads = s.beacons()
        for how in ("close button", "window manager close"):
            with self.subTest(asked_by=how, answer="No"):
                box = self.ask(how)
                s.key(box, "Escape")
                h.wait_until(lambda: not s.windows(h.QUESTION_TITLE), h.SHORT_TIMEOUT, "the question to go")
                self.assertTrue(self.launcher.running())
                self.assertEqual(s.windows(h.PORTAL_NAME), [self.portal])
                self.assertEqual(s.geometry(self.portal), h.PORTAL_GEOMETRY)
                self.assertEqual(s.beacons(), loads, "the portal's page was reloaded")

        box = self.ask("close button")
        s.key(box, "Return")
        self.assertEqual(self.launcher.wait_exit(h.SHORT_TIMEOUT), 0)
        h.wait_until(lambda: not self.launcher.processes(), h.SHORT_TIMEOUT,
                     "the engine's helper processes to end with the launcher")


if __name__ == "__main__":
    h.main()

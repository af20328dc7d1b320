"""The engine's remote-debugging endpoint on the fixed local port."""

import unittest

import harness as h


class DebugEndpointTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        h.require_tools()
        cls.session = h.Session()
        try:
            cls.launcher, cls.window = cls.session.start_portal(debug_port=True)
        except BaseException:
            cls.session.close()
            raise

    @classmethod
    def tearDownClass(cls):
        cls.session.close()

    def test_lists_the_portal_page_and_drives_it(self):
        page = self.session.debug_page(self.launcher)
        self.assertTrue(page.get("webSocketDebuggerUrl"), page)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            self.assertEqual(tools.evaluate("location.href"), h.MINI_URL)
            # The page sees the embedded browser's own size.
            self.assertEqual(tools.evaluate("[innerWidth, innerHeight]"), [636, 418])


if __name__ == "__main__":
    h.main()

"""The engine's remote-debugging endpoint on the fixed local port."""

import harness as h


class DebugEndpointTest(h.PortalTestCase):
    portal_options = {"debug_port": True}

    def test_lists_the_portal_page_and_drives_it(self):
        page = self.session.debug_page(self.launcher)
        self.assertTrue(page.get("webSocketDebuggerUrl"), page)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            self.assertEqual(tools.evaluate("location.href"), h.MINI_URL)
            # The page sees the embedded browser's own size.
            self.assertEqual(tools.evaluate("[innerWidth, innerHeight]"), [636, 418])


if __name__ == "__main__":
    h.main()

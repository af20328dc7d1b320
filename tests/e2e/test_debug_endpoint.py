"""The engine's remote-debugging endpoint on the fixed local port."""

import json
import re

import harness as h

OLDEST_CHROMIUM = 134  # what the launcher is built on: Qt WebEngine 6.10


class DebugEndpointTest(h.PortalTestCase):
    portal_options = {"debug_port": True}

    def test_lists_the_portal_page_and_drives_it(self):
        page = self.session.debug_page(self.launcher)
        self.assertTrue(page.get("webSocketDebuggerUrl"), page)
        with h.DevToolsPage(page["webSocketDebuggerUrl"]) as tools:
            self.assertEqual(tools.evaluate("location.href"), h.MINI_URL)
            # The page sees the embedded browser's own size.
            self.assertEqual(tools.evaluate("[innerWidth, innerHeight]"), [636, 418])

    def test_names_a_current_engine(self):
        version = json.loads(h.http_get("http://127.0.0.1:%d/json/version" % h.DEBUG_PORT))
        major = re.search(r"Chrome/(\d+)\.", version.get("User-Agent", ""))
        self.assertTrue(major and int(major.group(1)) >= OLDEST_CHROMIUM, version)


if __name__ == "__main__":
    h.main()

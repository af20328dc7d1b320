"""The engine's remote-debugging endpoint on the fixed local port."""

import json
import re
import socket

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

    def test_answers_local_tools_and_no_web_page(self):
        """A page reaches the endpoint only through a name of its own or with its origin."""
        page = self.session.debug_page(self.launcher)
        here = "127.0.0.1:%d" % h.DEBUG_PORT
        machine = "%s:%d" % (socket.gethostname(), h.DEBUG_PORT)
        sockets = [
            # (what, Host, Origin, answered)
            ("a local tool", None, None, True),
            ("a tool naming localhost", "localhost:%d" % h.DEBUG_PORT, None, True),
            ("the endpoint's own page", None, "http://" + here, True),
            ("a web page", None, "http://evil.test", False),
            ("a page on this machine", None, "http://127.0.0.1:%d" % self.session.site_port, False),
            ("a page through this machine's name", machine, "http://" + machine, False),
            ("a rebound public name", "rebind.evil.test:%d" % h.DEBUG_PORT, "http://rebind.evil.test:%d"
             % h.DEBUG_PORT, False),
        ]
        for what, host, origin, answered in sockets:
            with self.subTest(socket=what):
                try:
                    with h.DevToolsPage(page["webSocketDebuggerUrl"], host=host, origin=origin) as tools:
                        self.assertTrue(answered, "opened")
                        self.assertEqual(tools.evaluate("location.href"), h.MINI_URL)
                except AssertionError as e:
                    if answered or "web socket refused" not in str(e):
                        raise
        # Its lists answer only to an address or localhost, never a name a page could spell.
        for host, answered in [(here, True), ("localhost:%d" % h.DEBUG_PORT, True), (machine, False),
                               ("rebind.evil.test:%d" % h.DEBUG_PORT, False)]:
            with self.subTest(list_for=host):
                with socket.create_connection(("127.0.0.1", h.DEBUG_PORT), h.SHORT_TIMEOUT) as s:
                    s.sendall(("GET /json/list HTTP/1.1\r\nHost: %s\r\nConnection: close\r\n\r\n" % host).encode())
                    reply = b""
                    # The endpoint keeps the connection: read the head and the length it names.
                    while b"\r\n\r\n" not in reply:
                        reply += s.recv(65536) or b"\r\n\r\n"
                    length = re.search(rb"(?i)\r\ncontent-length: *(\d+)", reply)
                    while length and len(reply.split(b"\r\n\r\n", 1)[1]) < int(length.group(1)):
                        reply += s.recv(65536) or b"x" * int(length.group(1))
                status = reply.split(b"\r\n", 1)[0]
                self.assertEqual(b" 200 " in status, answered, status)
                self.assertEqual(b"webSocketDebuggerUrl" in reply, answered)

    def test_names_a_current_engine(self):
        version = json.loads(h.http_get("http://127.0.0.1:%d/json/version" % h.DEBUG_PORT))
        major = re.search(r"Chrome/(\d+)\.", version.get("User-Agent", ""))
        self.assertTrue(major and int(major.group(1)) >= OLDEST_CHROMIUM, version)


if __name__ == "__main__":
    h.main()

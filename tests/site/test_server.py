"""Self-test of the demo publisher site.

Run from the tree root: python3 -m unittest tests/site/test_server.py
"""
import html.parser
import http.client
import json
import os
import re
import select
import socket
import subprocess
import sys
import tempfile
import time
import unittest
from urllib.parse import quote, urlsplit

SERVER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "server.py")
ORVL, MOLT, GS, OTHER = "www.orvlgame.test", "www.moltgame.test", "gs.orvlgame.test", "other.test"
HTML = "text/html; charset=utf-8"
SAMPLE = bytes((i * 31 + 7) & 0xFF for i in range(64 * 1024))
SERVERS = ("12", "13", "27")


def wait_for(predicate, timeout=5.0, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        result = predicate()
        if result:
            return result
        time.sleep(0.02)
    raise AssertionError("timed out waiting for " + what)


class Site:
    """The server as a subprocess on a free port."""

    def __init__(self, *args):
        self.proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", *args],
                                     stdout=subprocess.PIPE)
        ready, _, _ = select.select([self.proc.stdout], [], [], 5.0)
        line = self.proc.stdout.readline().decode() if ready else ""
        m = re.fullmatch(r"READY (\d+)\n", line)
        if not m:
            self.stop()
            raise AssertionError("no READY line, got %r" % line)
        self.port = int(m.group(1))

    def stop(self):
        self.proc.terminate()
        self.proc.wait(5)
        self.proc.stdout.close()

    def connect(self):
        return http.client.HTTPConnection("127.0.0.1", self.port, timeout=10)

    def fetch(self, path, host=ORVL, method="GET", headers=None, body=None, conn=None):
        own = conn is None
        conn = conn or self.connect()
        try:
            conn.request(method, path, body=body, headers={"Host": host, **(headers or {})})
            resp = conn.getresponse()
            return resp, resp.read()
        finally:
            if own:
                conn.close()

    def raw(self, path):
        sock = socket.create_connection(("127.0.0.1", self.port), timeout=10)
        sock.sendall(b"GET %s HTTP/1.1\r\nHost: %s\r\n\r\n" % (path.encode(), ORVL.encode()))
        return sock


class Doc(html.parser.HTMLParser):
    """Elements by id, plus every resource the page would load."""

    def __init__(self, text):
        super().__init__()
        self.by_id, self.text, self.resources, self._open = {}, {}, [], None
        self.raw = text
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if "id" in a:
            self.by_id[a["id"]] = a
            self._open = a["id"]
            self.text[a["id"]] = ""
        if "src" in a:
            self.resources.append(a["src"])
        if tag == "link" and "href" in a:
            self.resources.append(a["href"])

    def handle_endtag(self, tag):
        self._open = None

    def handle_data(self, data):
        if self._open:
            self.text[self._open] += data

    def href(self, id_):
        return self.by_id[id_]["href"]


MINI_IDS = {"game12", "game13", "game27", "outside", "newtab-game", "popup-game",
            "popup-page", "fans", "cookie-set", "cookie-show", "download", "login-link",
            "static", "payment", "service"}
GAME_IDS = {"server", "href", "service", "gs", "other-query", "newtab-service",
            "download", "cookie-set", "login-link"}
LOGIN_IDS = {"user", "pass", "login", "result", "typeof-nativelogin", "typeof-app"}

# host, path, status, content type, page id (HTML pages only), ids the tests rely on
ROUTES = [
    (ORVL, "/mini/index/91", 200, HTML, "mini-orvl", MINI_IDS),
    (MOLT, "/campaign/thinclient/zhalvar/", 200, HTML, "mini-molt", MINI_IDS),
    (ORVL, "/mini/play/9112", 200, HTML, "game", GAME_IDS),
    (MOLT, "/game/play?gid=111&12&src=mini", 200, HTML, "game", GAME_IDS),
    (ORVL, "/service/online", 200, HTML, "service-online", set()),
    (MOLT, "/service/", 200, HTML, "service", set()),
    (ORVL, "/payment/esafe_webatm?amount=150&x=%E4%B8%AD", 200, HTML, "payment-webatm", set()),
    (ORVL, "/payment/", 200, HTML, "payment", set()),
    (ORVL, "/", 200, HTML, "official", set()),
    (OTHER, "/?ref=" + ORVL, 200, HTML, "official", set()),
    (ORVL, "/game/detail/11127", 200, HTML, "game-detail", set()),
    (ORVL, "/news/1?orvltarget=_blank", 200, HTML, "news", set()),
    (GS, "/status", 200, HTML, "status", set()),
    (ORVL + ":8080", "/cookie/set?name=a&value=b", 200, HTML, "cookie-set", {"cookie-show"}),
    (ORVL, "/cookie/show", 200, HTML, "cookie-show", {"cookies"}),
    (ORVL, "/login", 200, HTML, "login", LOGIN_IDS | {"inner"}),
    (ORVL, "/login/inner", 200, HTML, "login-inner", LOGIN_IDS),
    (ORVL, "/static", 200, HTML, "static", set()),
    (ORVL, "/popups", 200, HTML, "popups", {"boom", "boom-game"}),
    (ORVL, "/many-games", 200, HTML, "many-games", {"many"}),
    (OTHER, "/trust?mode=probe", 200, HTML, "trust", {"publisher", "burst"}),
    (ORVL, "/hostile/local", 200, HTML, "hostile-local", set()),
    (ORVL, "/hostile/schemes", 200, HTML, "hostile-schemes", {"smb", "ssh", "custom", "mailto", "tel", "form"}),
    (ORVL, "/hostile/dialogs", 200, HTML, "hostile-dialogs", {"count"}),
    (ORVL, "/mini/play/arcade?v=2", 200, HTML, "arcade", {"stage", "fullscreen", "lock", "status"}),
    (ORVL, "/no/such/page", 404, HTML, "not-found", set()),
    (ORVL, "/mini/index/92", 404, HTML, "not-found", set()),
    (ORVL, "/favicon.ico", 204, None, None, set()),
    (ORVL, "/site.css", 200, "text/css; charset=utf-8", None, set()),
    (ORVL, "/cookie/echo", 200, "text/plain; charset=utf-8", None, set()),
    (ORVL, "/stats", 200, "application/json", None, set()),
    (ORVL, "/download/sample.bin", 200, "application/octet-stream", None, set()),
]


class SiteTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory()
        cls.log = os.path.join(cls.tmp.name, "requests.log")
        cls.site = Site("--log", cls.log)

    @classmethod
    def tearDownClass(cls):
        cls.site.stop()
        cls.tmp.cleanup()

    def page(self, path, host=ORVL):
        resp, body = self.site.fetch(path, host)
        self.assertEqual(resp.status, 200, path)
        return Doc(body.decode("utf-8"))

    def log_lines(self):
        with open(self.log, encoding="utf-8") as f:
            return f.read().splitlines()

    def test_routes(self):
        for host, path, status, ctype, page_id, ids in ROUTES:
            with self.subTest(host=host, path=path):
                resp, body = self.site.fetch(path, host)
                self.assertEqual(resp.status, status)
                self.assertEqual(resp.getheader("Content-Type"), ctype)
                self.assertEqual(resp.getheader("Content-Length"), str(len(body)))
                if page_id is None:
                    continue
                text = body.decode("utf-8")
                doc = Doc(text)
                self.assertNotIn("{{", text)
                self.assertIn('data-page="%s"' % page_id, text)
                self.assertIn("/beacon?page=%s&" % page_id, text)
                self.assertLessEqual(ids, set(doc.by_id))
                for url in doc.resources:
                    self.assertFalse(urlsplit(url).netloc, "external resource " + url)
        # The inner login page must not embed itself again.
        self.assertNotIn("inner", self.page("/login/inner").by_id)

    def test_redirect_sends_any_target(self):
        for target in ("http://127.0.0.1:1/json", "vexaevil://x", "file:///etc/passwd"):
            with self.subTest(target=target):
                resp, _ = self.site.fetch("/redirect?to=" + quote(target, safe=""))
                self.assertEqual(resp.status, 302)
                self.assertEqual(resp.getheader("Location"), target)

    def test_static_page_has_no_timers(self):
        text = self.site.fetch("/static")[1].decode()
        self.assertNotRegex(text, r"setTimeout|setInterval|requestAnimationFrame|@keyframes")

    def test_mini_game_links_and_title_cuts(self):
        cases = [
            # host, mini page, game link prefix, launcher's title cut
            (ORVL, "/mini/index/91", "http://%s/mini/play/91" % ORVL, lambda u: u[37:]),
            (MOLT, "/campaign/thinclient/zhalvar/", "http://%s/game/play?" % MOLT,
             lambda u: u[43:-9] if len(u) >= 52 else None),
        ]
        for host, path, prefix, cut in cases:
            with self.subTest(path=path):
                doc = self.page(path, host)
                for n in SERVERS:
                    url = doc.href("game" + n)
                    self.assertTrue(url.startswith(prefix), url)
                    self.assertEqual(cut(url), n, url)
                    resp, _ = self.site.fetch(url[len("http://" + host):], host)
                    self.assertEqual(resp.status, 200, url)
                self.assertEqual(doc.by_id["newtab-game"]["target"], "_blank")
                self.assertEqual(doc.href("newtab-game"), doc.href("game27"))
                self.assertIn("window.open('%s')" % doc.href("game13"), doc.by_id["popup-game"]["onclick"])
                self.assertIn("window.open('http://%s/service/online')" % host,
                              doc.by_id["popup-page"]["onclick"])
                self.assertEqual(doc.href("outside"), "http://%s/news/1?orvltarget=_blank" % host)
                self.assertRegex(doc.href("fans"), r"^https://fans\.\w+\.test/zhalvar$")

    def test_game_pages(self):
        cases = [
            # host, path, server number shown
            (ORVL, "/mini/play/9112", "12"),
            (ORVL, "/mini/play/9127?from=x", "27"),
            (MOLT, "/game/play?gid=111&13&src=mini", "13"),
            (MOLT, "/game/playing", "?"),
        ]
        for host, path, server in cases:
            with self.subTest(path=path):
                doc = self.page(path, host)
                self.assertEqual(doc.text["server"], server)
                self.assertEqual(doc.href("service"), "http://%s/service/online" % host)
                self.assertEqual(doc.href("gs"), "http://%s/status" % GS)
                other = urlsplit(doc.href("other-query"))
                self.assertEqual(other.netloc, OTHER)
                self.assertIn(host, other.query)
                self.assertEqual(doc.by_id["newtab-service"]["target"], "_blank")
                # The hosts contain "play" themselves; only the path is free of it.
                for id_ in ("service", "newtab-service"):
                    self.assertNotIn("play", urlsplit(doc.href(id_)).path)
                self.assertEqual(doc.href("download"), "/download/sample.bin")

    def test_arcade_sizes_and_shapes(self):
        cases = [
            # query, shapes, width, height
            ("", "0", "1280", "720"),
            # The game window adds "?v=2" after the page's own query.
            ("?shapes=1500?v=2", "1500", "1280", "720"),
            ("?shapes=40&w=800&h=600", "40", "800", "600"),
            ("?shapes=x&w=-5&h=99999", "0", "1280", "4096"),
        ]
        for query, shapes, width, height in cases:
            with self.subTest(query=query):
                text = self.site.fetch("/mini/play/arcade" + query)[1].decode()
                self.assertIn("var shapes = %s;" % shapes, text)
                self.assertIn('width="%s" height="%s"' % (width, height), text)

    def test_cookie_set(self):
        cases = [
            # query, expected name and value or None for a refusal
            ("", ("demo", "1")),
            ("?name=sid&value=abc123", ("sid", "abc123")),
            ("?name=a%3Bb&value=1", None),
            ("?name=x&value=1%0D%0ASet-Cookie:%20evil=1", None),
            ("?name=x&value=1;%20Domain=evil.test", None),
        ]
        for query, expected in cases:
            with self.subTest(query=query):
                resp, _ = self.site.fetch("/cookie/set" + query)
                header = resp.getheader("Set-Cookie")
                if expected is None:
                    self.assertEqual(resp.status, 400)
                    self.assertIsNone(header)
                    continue
                self.assertEqual(header, "%s=%s; Path=/; Max-Age=3600" % expected)

    def test_cookie_show_and_echo(self):
        cases = [
            # Cookie header sent, text shown
            (None, "(none)"),
            ("a=b", "a=b"),
            ("a=b; c=<i>&amp;", "a=b; c=<i>&amp;"),
            ("zh=中文".encode("utf-8"), "zh=中文"),
        ]
        for sent, shown in cases:
            with self.subTest(sent=sent):
                headers = {} if sent is None else {"Cookie": sent}
                resp, body = self.site.fetch("/cookie/show", headers=headers)
                self.assertEqual(Doc(body.decode()).text["cookies"], shown)
                resp, body = self.site.fetch("/cookie/echo", headers=headers)
                self.assertEqual(body.decode("utf-8"), shown)

    def test_downloads(self):
        cases = [
            ("/download/sample.bin", "sample.bin"),
            ("/download/other.dat?x=1", "other.dat"),
            ("/download/..%2F..%2Fetc%2Fpasswd", "..%2F..%2Fetc%2Fpasswd"),
            ('/download/a"b;c.exe', 'a"b;c.exe'),
        ]
        for path, name in cases:
            with self.subTest(path=path):
                resp, body = self.site.fetch(path)
                self.assertEqual(resp.getheader("Content-Type"), "application/octet-stream")
                self.assertEqual(resp.getheader("Content-Disposition"),
                                 'attachment; filename="%s"' % name)
                self.assertEqual(body, SAMPLE)

    def test_slow_download_streams(self):
        conn = self.site.connect()
        start = time.monotonic()
        conn.request("GET", "/download/slow.bin", headers={"Host": ORVL})
        resp = conn.getresponse()
        self.assertEqual(resp.getheader("Content-Length"), str(256 * 1024))
        first = resp.read(8192)
        first_at = time.monotonic() - start
        body = first + resp.read()
        total = time.monotonic() - start
        conn.close()
        self.assertEqual(body, (SAMPLE * 4))
        self.assertGreater(total, 1.0, "should trickle for about 2 s")
        self.assertLess(first_at, total / 2, "first bytes should come early")

    def test_beacons_and_keep_alive(self):
        conn = self.site.connect()
        fetch = lambda path, **kw: self.site.fetch(path, conn=conn, **kw)
        fetch("/stats/reset")
        fetch("/beacon?page=mini-orvl&t=1")
        fetch("/beacon?page=mini-orvl&t=2", method="POST", body=b"")
        fetch("/beacon?page=game&t=3", method="POST", body=b"payload bytes")
        head, head_body = fetch("/static", method="HEAD")
        _, get_body = fetch("/static")
        self.assertEqual(head_body, b"")
        self.assertEqual(head.getheader("Content-Length"), str(len(get_body)))
        fetch("/layout?page=game&w=800&h=600&boxes=%7B%22a%22%3A%5B1%2C2%2C3%2C4%5D%7D",
              headers={"Cookie": "k=v"})
        fetch("/layout?page=bad&w=x&boxes=%7B")
        stats = json.loads(fetch("/stats")[1])
        self.assertEqual(stats, {"beacons": {"mini-orvl": 2, "game": 1}, "requests": 7,
                                 "layouts": {"game": {"viewport": [800, 600], "boxes": {"a": [1, 2, 3, 4]},
                                                      "cookie": "k=v"}}})
        self.assertEqual(json.loads(fetch("/stats/reset")[1]), {"beacons": {}, "requests": 0, "layouts": {}})
        conn.close()

    def test_log_has_method_host_and_query(self):
        self.site.fetch("/payment/esafe_webatm?amount=150", host=MOLT + ":8080")
        self.site.fetch("/beacon?page=x&t=9", method="POST", body=b"")
        lines = self.log_lines()
        self.assertIn("GET %s:8080 /payment/esafe_webatm?amount=150" % MOLT, lines)
        self.assertIn("POST %s /beacon?page=x&t=9" % ORVL, lines)

    def test_binds_loopback_only(self):
        with socket.create_connection(("127.0.0.1", self.site.port), timeout=5):
            pass
        # All of 127/8 is loopback on Linux: a wildcard bind would answer here.
        for family, addr in ((socket.AF_INET, "127.0.0.2"), (socket.AF_INET6, "::1")):
            with self.subTest(addr=addr), socket.socket(family) as s:
                s.settimeout(5)
                with self.assertRaises(OSError):
                    s.connect((addr, self.site.port))

    def test_hang_does_not_block_others(self):
        hung = self.site.raw("/hang")
        try:
            wait_for(lambda: any(l.endswith(" /hang") for l in self.log_lines()), what="/hang logged")
            for path in ("/static", "/stats", "/download/sample.bin"):
                self.assertEqual(self.site.fetch(path)[0].status, 200, path)
            hung.setblocking(False)
            with self.assertRaises(BlockingIOError, msg="/hang answered"):
                hung.recv(1)
        finally:
            hung.close()

    def test_broken_responses(self):
        with self.subTest("reset"), self.site.raw("/reset") as sock:
            with self.assertRaises(ConnectionResetError):
                while sock.recv(4096):
                    pass
        with self.subTest("garbage"), self.site.raw("/garbage") as sock:
            data = b"".join(iter(lambda: sock.recv(4096), b""))
            self.assertTrue(data)
            self.assertFalse(data.startswith(b"HTTP/"))
        self.assertEqual(self.site.fetch("/static")[0].status, 200)


class CustomHostsTest(unittest.TestCase):
    HOSTS = {"orvl": "www.orvl.example", "molt": "web.molt.example", "gs": "gs.orvl.example"}

    def test_benchmark_options(self):
        with tempfile.TemporaryDirectory() as files:
            os.mkdir(os.path.join(files, "lib"))
            with open(os.path.join(files, "lib", "game.js"), "w") as f:
                f.write("var x = 1;")
            site = Site("--game-path", "/mini/play/arcade?shapes=9", "--auto-game", "--files", files, "--on-screen")
            self.addCleanup(site.stop)
            doc = Doc(site.fetch("/mini/index/91")[1].decode())
            for id_ in ("game12", "game13", "game27"):
                self.assertEqual(doc.href(id_), "http://%s/mini/play/arcade?shapes=9" % ORVL)
            self.assertIn("location.href = document.getElementById('game12').href", doc.raw)
            self.assertIn("/beacon?page=mini-orvl-shown&", doc.raw)
            resp, body = site.fetch("/mini/play/files/lib/game.js")
            self.assertEqual((resp.status, body), (200, b"var x = 1;"))
            self.assertEqual(resp.getheader("Content-Type"), "text/javascript; charset=utf-8")
            for path in ("/mini/play/files/../server.py", "/mini/play/files/%2e%2e/server.py",
                         "/mini/play/files/lib", "/mini/play/files/missing.js", "/mini/play/files/"):
                with self.subTest(path=path):
                    self.assertEqual(site.fetch(path)[0].status, 404)
        # Without the options: the usual links, no script, no files.
        site = Site()
        self.addCleanup(site.stop)
        doc = Doc(site.fetch("/mini/index/91")[1].decode())
        self.assertEqual(doc.href("game12"), "http://%s/mini/play/9112" % ORVL)
        self.assertNotIn("location.href = document", doc.raw)
        self.assertNotIn("-shown", doc.raw)
        self.assertEqual(site.fetch("/mini/play/files/x.js")[0].status, 404)

    def test_links_follow_host_options(self):
        h = self.HOSTS
        site = Site("--orvl-host", h["orvl"], "--molt-host", h["molt"], "--gs-host", h["gs"])
        self.addCleanup(site.stop)
        pages = [
            # path, web host its links must use
            ("/mini/index/91", h["orvl"]),
            ("/campaign/thinclient/zhalvar/", h["molt"]),
            ("/mini/play/9112", h["orvl"]),
            ("/game/play?gid=111&12&src=mini", h["molt"]),
        ]
        allowed = set(h.values()) | {OTHER}
        for path, web in pages:
            with self.subTest(path=path):
                resp, body = site.fetch(path, web)
                doc = Doc(body.decode())
                hosts = {urlsplit(a["href"]).netloc for a in doc.by_id.values()
                         if a.get("href", "").startswith("http://")}
                self.assertIn(web, hosts)
                self.assertLessEqual(hosts, allowed)
                if "gs" in doc.by_id:
                    self.assertEqual(doc.href("gs"), "http://%s/status" % h["gs"])
                    self.assertIn(web, urlsplit(doc.href("other-query")).query)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Demo publisher site for the launcher tests.

Every publisher host is mapped to this one server, so a single route table
serves all of them. Standard library only, so it starts fast anywhere.
"""
import argparse
import contextlib
import html
import json
import os
import re
import select
import socket
import struct
import sys
import threading
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, unquote

PAGES_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "pages")

DEFAULTS = {
    "orvl_host": "www.orvlgame.test",
    "molt_host": "www.moltgame.test",
    "gs_host": "gs.orvlgame.test",
    "other_host": "other.test",
    "orvl_fans": "https://fans.orvlgame.test/zhalvar",
    "molt_fans": "https://fans.moltgame.test/zhalvar",
}

SERVERS = ("12", "13", "27")
DOWNLOAD_SIZE = 64 * 1024
SLOW_SIZE = 256 * 1024
SLOW_CHUNKS = 32
SLOW_SECONDS = 2.0

# (i*31+7) & 0xFF repeats every 256 bytes, so one period is enough.
_PERIOD = bytes((i * 31 + 7) & 0xFF for i in range(256))


def payload(size):
    return (_PERIOD * (size // 256 + 1))[:size]


def orvl_game_url(host, server):
    # The launcher titles ORVLPLAY games with url[37:] (default host).
    return "http://%s/mini/play/91%s" % (host, server)


def molt_game_url(host, server):
    # The launcher titles MOLTPLAY games with url[43:-9] (default host);
    # "&src=mini" is exactly the 9 dropped characters.
    return "http://%s/game/play?gid=111&%s&src=mini" % (host, server)


# Cookie names are RFC 6265 tokens; values avoid separators so a query can
# never smuggle a second header or attribute into Set-Cookie.
COOKIE_NAME = re.compile(r"[A-Za-z0-9!#$%&'*+.^_`|~-]+\Z")
COOKIE_VALUE = re.compile(r"[\x21\x23-\x2B\x2D-\x3A\x3C-\x5B\x5D-\x7E]*\Z")

PLACEHOLDER = re.compile(r"\{\{([A-Z0-9_]+)\}\}")

# path -> (page id, title, heading, text); all share plain.html.
PLAIN_PAGES = {
    "/": ("official", "官方網站", "歡迎來到官方網站", "最新活動、遊戲介紹與會員服務都在這裡。"),
    "/service/online": ("service-online", "線上客服", "線上客服", "客服人員將盡快回覆您的問題。"),
    "/service/": ("service", "客服中心", "客服中心", "常見問題、帳號申訴與意見回饋。"),
    "/payment/esafe_webatm": ("payment-webatm", "網路 ATM 儲值", "網路 ATM 儲值", "請插入晶片金融卡以完成儲值。"),
    "/payment/": ("payment", "儲值中心", "儲值中心", "請選擇儲值方式。"),
    "/game/detail/11127": ("game-detail", "遊戲介紹", "Zhalvar 遊戲介紹", "踏上旅程，與夥伴一同探索廣闊的大陸。"),
    "/news/1": ("news", "最新消息", "最新消息", "全新伺服器「烈焰」正式開放！"),
    "/status": ("status", "伺服器狀態", "伺服器狀態", "所有伺服器運作正常。"),
}


def load(name):
    with open(os.path.join(PAGES_DIR, name), encoding="utf-8") as f:
        return f.read()


def fill(template, values):
    # Single pass: filled-in text is never scanned again. A missing key
    # raises, so a template typo shows up as a 500 in the self-test.
    return PLACEHOLDER.sub(lambda m: values[m.group(1)], template)


class Stats:
    def __init__(self):
        self.lock = threading.Lock()
        self.reset()

    def reset(self):
        with self.lock:
            self.beacons = {}
            self.layouts = {}
            self.requests = 0

    def request(self):
        with self.lock:
            self.requests += 1

    def beacon(self, page):
        with self.lock:
            self.beacons[page] = self.beacons.get(page, 0) + 1

    def layout(self, page, value):
        with self.lock:
            self.layouts[page] = value

    def snapshot(self):
        with self.lock:
            return {"beacons": dict(self.beacons), "requests": self.requests, "layouts": dict(self.layouts)}


class SiteServer(ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 256  # /popups opens up to 1000 windows at once

    def __init__(self, port, opts):
        self.opts = opts
        self.stats = Stats()
        self.log_lock = threading.Lock()
        self.log_file = open(opts.log, "a", encoding="utf-8") if opts.log else None
        super().__init__(("127.0.0.1", port), Handler)

    def log_request_line(self, line):
        if self.log_file:
            with self.log_lock:
                self.log_file.write(line + "\n")
                self.log_file.flush()

    def handle_error(self, request, client_address):
        # Clients dropping connections is normal here (downloads, /hang).
        if isinstance(sys.exc_info()[1], (ConnectionError, TimeoutError)):
            return
        super().handle_error(request, client_address)


class Handler(BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DemoPublisher/1.0"

    def log_message(self, fmt, *args):
        pass

    # --- plumbing -------------------------------------------------------

    def do_GET(self):
        self.dispatch()

    def do_HEAD(self):
        self.dispatch()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        if length:
            self.rfile.read(length)
        self.dispatch()

    def dispatch(self):
        raw_host = self.headers.get("Host", "-")
        self.server.log_request_line("%s %s %s" % (self.command, raw_host, self.path))
        # Partition by hand: urlsplit would read "//x/y" as a host.
        self.route, _, self.query = self.path.partition("?")
        self.params = {k: v[0] for k, v in parse_qs(self.query, keep_blank_values=True).items()}
        if self.route not in ("/stats", "/stats/reset"):
            self.server.stats.request()

        route = self.route
        handler = EXACT.get(route)
        if handler:
            return handler(self)
        if route in PLAIN_PAGES:
            return self.plain_page()
        for prefix, handler in PREFIXES:
            if route.startswith(prefix):
                return handler(self)
        self.page("not-found", "找不到頁面", load("plain.html"),
                  {"HEADING": "找不到頁面 (404)", "TEXT": "您要找的頁面不存在。"}, status=404)

    def send(self, status, ctype, body, headers=()):
        self.send_response(status)
        if ctype:
            self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")  # F5 must reach us
        for name, value in headers:
            self.send_header(name, value)
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def page(self, page_id, title, body, values=None, status=200, headers=(),
             edition="orvl", page_class="plain"):
        o = self.server.opts
        v = {
            "ORVL_HOST": o.orvl_host,
            "MOLT_HOST": o.molt_host,
            "GS_HOST": o.gs_host,
            "OTHER_HOST": o.other_host,
            "WEB_HOST": o.molt_host if edition == "molt" else o.orvl_host,
            "PAGE_ID": page_id,
        }
        v = {k: html.escape(s) for k, s in v.items()}
        v.update(values or {})
        text = fill(load("layout.html"), {
            "TITLE": html.escape(title),
            "PAGE_ID": v["PAGE_ID"],
            "PAGE_CLASS": page_class,
            "BODY": fill(body, v),
            "ON_SCREEN": ON_SCREEN_SCRIPT.replace("PAGE_ID", v["PAGE_ID"]) if o.on_screen else "",
        })
        self.send(status, "text/html; charset=utf-8", text.encode("utf-8"), headers)

    # --- pages ----------------------------------------------------------

    def plain_page(self):
        page_id, title, heading, text = PLAIN_PAGES[self.route]
        self.page(page_id, title, load("plain.html"), {"HEADING": heading, "TEXT": text})

    def mini(self, edition):
        o = self.server.opts
        if edition == "molt":
            host, make, brand, fans = o.molt_host, molt_game_url, "MOLTPLAY", o.molt_fans
        else:
            host, make, brand, fans = o.orvl_host, orvl_game_url, "ORVLPLAY", o.orvl_fans
        values = {"BRAND": brand, "FANS_URL": html.escape(fans)}
        for n in SERVERS:
            game = "http://%s%s" % (host, o.game_path) if o.game_path else make(host, n)
            values["GAME_" + n] = html.escape(game)
        # Benchmarks: the page follows its first game link by itself.
        values["AUTO_GAME"] = ("<script>addEventListener('load', function () { "
                               "location.href = document.getElementById('game12').href; });</script>"
                               if o.auto_game else "")
        self.page("mini-" + edition, brand + " 迷你登入器", load("mini.html"), values,
                  edition=edition, page_class="mini")

    def game(self):
        if self.route.startswith("/mini/play/"):
            edition = "orvl"
            seg = self.route[len("/mini/play/"):]
            server = seg[2:] if len(seg) == 4 and seg.startswith("91") else seg
        else:
            edition = "molt"
            bare = [p for p in self.query.split("&") if p.isdigit()]
            server = bare[0] if bare else "?"
        self.page("game", "Zhalvar 第 %s 伺服器" % server, load("game.html"),
                  {"SERVER": html.escape(server)}, edition=edition, page_class="game")

    def arcade(self):
        # A canvas game stand-in: WebGL probe, fullscreen, pointer lock and,
        # with ?shapes=N, a busy 2D canvas (?w=, ?h= its size).
        # The game window adds its own query after the address ("?v=2").
        def number(name, default, top):
            digits = re.match(r"\d*", self.params.get(name, "")).group(0)
            return min(int(digits), top) if digits else default
        self.page("arcade", "Zhalvar 街機", load("arcade.html"),
                  {"SHAPES": str(number("shapes", 0, 100000)), "WIDTH": str(number("w", 1280, 4096)),
                   "HEIGHT": str(number("h", 720, 4096))}, page_class="arcade")

    def login(self, inner):
        frame = '<iframe id="inner" src="/login/inner" title="內嵌登入"></iframe>'
        self.page("login-inner" if inner else "login", "內嵌登入" if inner else "會員登入",
                  load("login.html"), {"INNER": "" if inner else frame})

    def simple(self, page_id, title, template):
        self.page(page_id, title, load(template))

    # --- cookies --------------------------------------------------------

    def received_cookie(self):
        value = self.headers.get("Cookie")
        return "(none)" if value is None else value

    def cookie_set(self):
        name = self.params.get("name", "demo")
        value = self.params.get("value", "1")
        if not COOKIE_NAME.match(name) or not COOKIE_VALUE.match(value):
            return self.page("cookie-bad", "Cookie 錯誤", load("plain.html"),
                             {"HEADING": "Cookie 名稱或值不合法", "TEXT": ""}, status=400)
        self.page("cookie-set", "Cookie 已設定", load("cookie_set.html"),
                  {"NAME": html.escape(name), "VALUE": html.escape(value)},
                  headers=[("Set-Cookie", "%s=%s; Path=/; Max-Age=3600" % (name, value))])

    def cookie_show(self):
        # Headers arrive as latin-1; show the UTF-8 text the browser meant.
        text = self.received_cookie().encode("latin-1").decode("utf-8", "replace")
        self.page("cookie-show", "目前的 Cookie", load("cookie_show.html"),
                  {"COOKIES": html.escape(text, quote=False)})

    def cookie_echo(self):
        self.send(200, "text/plain; charset=utf-8", self.received_cookie().encode("latin-1"))

    # --- downloads ------------------------------------------------------

    def download(self):
        # The raw last segment is the name on purpose: hostile names
        # (../, %2F, quotes) must reach the launcher unchanged.
        name = self.route.rsplit("/", 1)[-1] or "sample.bin"
        disposition = [("Content-Disposition", 'attachment; filename="%s"' % name)]
        if name != "slow.bin":
            return self.send(200, "application/octet-stream", payload(DOWNLOAD_SIZE), disposition)
        body = payload(SLOW_SIZE)
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "no-store")
        self.send_header(*disposition[0])
        self.end_headers()
        if self.command == "HEAD":
            return
        step = len(body) // SLOW_CHUNKS
        for i in range(SLOW_CHUNKS):
            self.wfile.write(body[i * step:(i + 1) * step])
            time.sleep(SLOW_SECONDS / SLOW_CHUNKS)

    def named_download(self, disposition):
        # The address's last segment is not the name: the header is.
        self.send(200, "application/octet-stream", payload(DOWNLOAD_SIZE),
                  [("Content-Disposition", disposition)])

    def big_download(self):
        # Announces `size` bytes (10 GB by default) and sends them until the
        # client leaves, `pace` ms between chunks; never holds them in memory.
        size = int(self.params.get("size", str(10 * 1024 ** 3)))
        self.close_connection = True
        self.send_response(200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(size))
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Disposition", 'attachment; filename="big.iso"')
        self.end_headers()
        if self.command == "HEAD":
            return
        chunk = _PERIOD * 256
        pace = float(self.params.get("pace", "0")) / 1000.0  # seconds between 64 KiB chunks
        sent = 0
        try:
            while sent < size:
                n = min(len(chunk), size - sent)
                self.wfile.write(chunk[:n])
                sent += n
                if pace:
                    time.sleep(pace)
        except OSError:
            pass

    def cut_download(self):
        # A file of 10 x `at` bytes (`at`: 64 KiB by default) that a server
        # able to resume (validators, byte ranges) sends `at` bytes of before
        # the connection is reset (or closed, with close=fin), on the first fetch and on each resumed one.
        # With `status`, a resumed fetch gets that status instead. Each fetch
        # counts as the beacon "download-cut".
        self.server.stats.beacon("download-cut")
        at = int(self.params.get("at", str(DOWNLOAD_SIZE)))
        whole = payload(10 * at)
        validators = [("ETag", '"cut-%d"' % at), ("Last-Modified", "Wed, 01 Jan 2025 00:00:00 GMT"),
                      ("Accept-Ranges", "bytes"), ("Content-Disposition", 'attachment; filename="cut.bin"')]
        ranged = re.fullmatch(r"bytes=(\d+)-", self.headers.get("Range", ""))
        if ranged and "status" in self.params:
            return self.send(int(self.params["status"]), "text/plain", b"server error")
        start = int(ranged.group(1)) if ranged else 0
        if start >= len(whole):
            return self.send(416, "text/plain", b"", [("Content-Range", "bytes */%d" % len(whole))])
        self.send_response(206 if ranged else 200)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(whole) - start))
        if ranged:
            self.send_header("Content-Range", "bytes %d-%d/%d" % (start, len(whole) - 1, len(whole)))
        for name, value in validators:
            self.send_header(name, value)
        self.end_headers()
        if self.command == "HEAD":
            return
        with contextlib.suppress(OSError):
            self.wfile.write(whole[start:start + at])
            self.wfile.flush()
        if self.params.get("close") == "fin":
            self.close_connection = True  # a clean close, short of the length announced
        else:
            self.reset()

    def poll(self):
        # Answered at once: what a game's heartbeat gets.
        self.server.stats.beacon("poll")
        self.send(200, "text/plain; charset=utf-8", b"pong")

    # --- counters -------------------------------------------------------

    def beacon(self):
        self.server.stats.beacon(self.params.get("page", "?"))
        self.send(204, None, b"")

    def layout(self):
        try:
            boxes = json.loads(self.params.get("boxes", "{}"))
            size = [int(self.params.get("w", 0)), int(self.params.get("h", 0))]
        except ValueError:
            return self.send(400, "text/plain", b"bad layout")
        self.server.stats.layout(self.params.get("page", "?"),
                                 {"viewport": size, "boxes": boxes, "cookie": self.received_cookie()})
        self.send(204, None, b"")

    def stats(self):
        body = json.dumps(self.server.stats.snapshot(), ensure_ascii=False).encode("utf-8")
        self.send(200, "application/json", body)

    def stats_reset(self):
        self.server.stats.reset()
        self.stats()

    # --- hostile behaviour ----------------------------------------------

    def hang(self):
        # Hold the connection without answering until the peer leaves;
        # each connection has its own thread, so nothing else waits.
        self.close_connection = True
        sock = self.connection
        while True:
            select.select([sock], [], [])
            try:
                if not sock.recv(4096):
                    return
            except OSError:
                return

    def reset(self):
        # Linger 0 makes close() send RST instead of a clean FIN.
        self.close_connection = True
        self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
        self.rfile.close()  # makefile() holds a reference to the socket
        self.connection.close()

    def garbage(self):
        self.close_connection = True
        self.wfile.write(b"\x00\xff\xfe\x01garbage\r\n\r\n" + os.urandom(1024))

    def redirect(self):
        # Any target, as a hostile server would send.
        self.send(302, None, b"", [("Location", self.params.get("to", "/"))])

    def favicon(self):
        self.send(204, None, b"")

    def files(self):
        # --files DIR under /mini/play/files/: benchmark game pages and the
        # libraries they load. Nothing outside DIR is served.
        root = self.server.opts.files
        rel = unquote(self.route[len("/mini/play/files/"):])
        path = os.path.realpath(os.path.join(root or "", rel))
        if not root or not path.startswith(os.path.realpath(root) + os.sep) or not os.path.isfile(path):
            return self.send(404, "text/plain; charset=utf-8", b"not found")
        with open(path, "rb") as f:
            body = f.read()
        self.send(200, FILE_TYPES.get(os.path.splitext(path)[1], "application/octet-stream"), body)

    def css(self):
        self.send(200, "text/css; charset=utf-8", load("site.css").encode("utf-8"))


EXACT = {
    "/mini/index/91": lambda h: h.mini("orvl"),
    "/campaign/thinclient/zhalvar/": lambda h: h.mini("molt"),
    "/mini/play/arcade": Handler.arcade,
    "/login": lambda h: h.login(False),
    "/login/inner": lambda h: h.login(True),
    "/static": lambda h: h.simple("static", "靜態頁面", "static.html"),
    "/popups": lambda h: h.simple("popups", "大量彈出視窗", "popups.html"),
    "/many-games": lambda h: h.simple("many-games", "快速切換遊戲", "many_games.html"),
    "/trust": lambda h: h.simple("trust", "信任邊界", "trust.html"),
    "/hostile/local": lambda h: h.simple("hostile-local", "本機資源探測", "hostile_local.html"),
    "/hostile/schemes": lambda h: h.simple("hostile-schemes", "其他協定", "hostile_schemes.html"),
    "/hostile/dialogs": lambda h: h.simple("hostile-dialogs", "對話框迴圈", "hostile_dialogs.html"),
    "/hostile/clicks": lambda h: h.simple("hostile-clicks", "點擊畫面", "hostile_clicks.html"),
    "/redirect": Handler.redirect,
    "/cookie/set": Handler.cookie_set,
    "/cookie/show": Handler.cookie_show,
    "/cookie/echo": Handler.cookie_echo,
    "/beacon": Handler.beacon,
    "/layout": Handler.layout,
    "/stats": Handler.stats,
    "/stats/reset": Handler.stats_reset,
    "/hang": Handler.hang,
    "/reset": Handler.reset,
    "/garbage": Handler.garbage,
    "/cd-plain": lambda h: h.named_download('attachment; filename="report-2024.pdf"'),
    "/cd-utf8": lambda h: h.named_download(
        "attachment; filename*=UTF-8''%E9%81%8A%E6%88%B2%E8%A3%9C%E4%B8%81%20v1.2.zip"),
    "/download-big": Handler.big_download,
    "/download-cut": Handler.cut_download,
    "/poll": Handler.poll,
    "/poll-page": lambda h: h.simple("poll-page", "心跳", "poll.html"),
    "/favicon.ico": Handler.favicon,
    "/site.css": Handler.css,
}

# --on-screen: a second beacon, "<page>-shown", from the first animation frame
# after the load's. A hidden page gets no frames, so it marks the first frame
# the player can see. The load also puts a stripe down the page's right edge,
# magenta on the game page and cyan on the others, that a watcher of the
# screen's pixels can wait for.
ON_SCREEN_SCRIPT = """<script>
addEventListener('load', function () {
  var stripe = document.createElement('div');
  stripe.style.cssText = 'position:fixed;top:0;right:0;width:6px;height:100%;z-index:2147483647;' +
    'pointer-events:none;background:' + ('PAGE_ID' === 'game' ? '#ff00ff' : '#00ffff');
  document.body.appendChild(stripe);
  requestAnimationFrame(function () { requestAnimationFrame(function () {
    var u = '/beacon?page=PAGE_ID-shown&t=' + Date.now();
    if (!(navigator.sendBeacon && navigator.sendBeacon(u))) new Image().src = u;
  }); });
});
</script>"""

FILE_TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".mjs": "text/javascript; charset=utf-8",
    ".json": "application/json",
    ".png": "image/png",
    ".css": "text/css; charset=utf-8",
}

PREFIXES = [
    ("/mini/play/files/", Handler.files),
    ("/mini/play/", Handler.game),
    ("/game/play", Handler.game),
    ("/download/", Handler.download),
]


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--orvl-host", default=DEFAULTS["orvl_host"])
    p.add_argument("--molt-host", default=DEFAULTS["molt_host"])
    p.add_argument("--gs-host", default=DEFAULTS["gs_host"])
    p.add_argument("--other-host", default=DEFAULTS["other_host"])
    p.add_argument("--orvl-fans", default=DEFAULTS["orvl_fans"])
    p.add_argument("--molt-fans", default=DEFAULTS["molt_fans"])
    p.add_argument("--log", help="append 'METHOD HOST PATH?QUERY' per request")
    p.add_argument("--game-path", help="game links of the mini pages go to this path instead")
    p.add_argument("--auto-game", action="store_true", help="mini pages follow their game link on load")
    p.add_argument("--files", help="serve this folder's files under /mini/play/files/")
    p.add_argument("--on-screen", action="store_true", help="pages also beacon their first frame after load")
    opts = p.parse_args(argv)
    for key in ("orvl_host", "molt_host", "gs_host", "other_host"):
        setattr(opts, key, getattr(opts, key).lower())

    server = SiteServer(opts.port, opts)
    print("READY %d" % server.server_address[1], flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()


if __name__ == "__main__":
    main()

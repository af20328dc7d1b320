#!/usr/bin/env python3
"""Writes the seed corpus under fuzz/corpus/<target>/.

Each seed is plain text followed by the few bytes that FuzzedDataProvider
reads from the end of an input (numbers and flags, last byte first), so the
files stay readable and match what the targets take apart.
"""
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
ORVL, MOLT, GS = "www.orvlgame.test", "www.moltgame.test", "gs.orvlgame.test"


class Seed:
    def __init__(self):
        self.taken = []  # bytes in the order the provider takes them

    def range(self, lo, hi, value):
        span, v = hi - lo, value - lo
        n = 0
        while n < 8 and (span >> (8 * n)) > 0:
            n += 1
        self.taken += [(v >> (8 * (n - 1 - i))) & 0xFF for i in range(n)]
        return self

    def int32(self, value):
        return self.range(-(2**31), 2**31 - 1, value)

    def int64(self, value):
        return self.range(-(2**63), 2**63 - 1, value)

    def flag(self, value):
        return self.range(0, 255, int(value))

    def text(self, *fields):
        self.range(0, 3, 1)  # raw text, not token pieces
        return "\n".join(fields).encode() + bytes(reversed(self.taken))


SEEDS = {
    "fuzz_portal_navigation": [
        (1, f"http://{ORVL}/mini/play/91?server=3"),
        (1, f"http://{ORVL}/news/1?orvltarget=_blank"),
        (1, f"http://{ORVL}/mini/index/91"),
        (0, f"https://{MOLT}/game/play?sid=11127"),
        (0, f"https://{MOLT}/event?orvltarget=_blank&x=/mini/play/"),
        (0, f"https://{MOLT}/campaign/thinclient/zhalvar/"),
    ],
    "fuzz_game_navigation": [
        (1, f"http://{ORVL}/mini/play/91/s3"),
        (1, f"http://{ORVL}/payment/esafe_webatm?game_id=91"),
        (1, f"http://{GS}/login?play=1"),
        (0, f"https://{MOLT}/game/play?sid=11127"),
        (0, f"https://{MOLT}/service/"),
        (0, "https://cdn.example.test/assets/app.js"),
    ],
}


def write(target, name, data):
    d = HERE / "corpus" / target
    d.mkdir(parents=True, exist_ok=True)
    (d / name).write_bytes(data)


def main():
    for target in ("fuzz_portal_navigation", "fuzz_game_navigation"):
        for i, (edition, url) in enumerate(SEEDS[target]):
            s = Seed().int32(edition).flag(1).flag(i % 2).flag(0)
            write(target, f"seed{i}", s.text(url))

    popups = [
        (5, f"http://{ORVL}/mini/play/91"),
        (3, "https://fans.orvlgame.test/zhalvar"),
        (6, "javascript:alert(document.cookie)"),
        (4, "file:///etc/passwd"),
        (1, f"http://{ORVL}/news"),
        (9, "data:text/html,<b>x</b>"),
    ]
    for i, (d, url) in enumerate(popups):
        s = Seed().range(0, 1, i % 2).flag(1).range(-1, 10, d).flag(i % 2).range(0, 7, 1)
        write("fuzz_popup", f"seed{i}", s.text(url))

    titles = [
        (1, f"http://{ORVL}/mini/play/91/server/s12"),
        (1, f"http://{ORVL}/mini/play/9"),
        (0, f"https://{MOLT}/game/play?sid=11127&server=s3&v=2"),
        (0, f"https://{MOLT}/game/play?sid=11127&server=s3&extra=123456789"),
        (0, "https://short.test/"),
    ]
    for i, (e, url) in enumerate(titles):
        write("fuzz_title_text", f"seed{i}", Seed().int32(e).text(url))

    downloads = [
        ("http://dl.orvlgame.test/client/Zhalvar-setup.exe", "/root/Downloads"),
        ("http://dl.orvlgame.test/a/%2E%2E%2F..%5Cevil.sh", "/tmp/"),
        ("https://dl.test/files/%E6%9C%8D%E5%8A%A1%E5%99%A8.zip?x=1#frag", "/"),
        ("http://dl.test/" + "n" * 300 + ".tar.gz", "/home/u/下载"),
        ("http://dl.test/.hidden%00name%0A.txt", ""),
        ("http://dl.test/", "/home/u/Downloads//"),
        # Cut to 255 bytes right after a dot, next to the extension's dot.
        ("http://dl.test/" + "a" * 249 + ".bbbbbbbb.test", "/tmp"),
    ]
    for i, (url, folder) in enumerate(downloads):
        write("fuzz_download_name", f"seed{i}", Seed().text(url, folder))

    externals = [
        "https://fans.orvlgame.test/zhalvar",
        f"http://{ORVL}/service/online",
        "file:///etc/passwd",
        "javascript:alert(1)",
        "http://h.test/a\u0085b",
        "HTTPS://[::1]:8088/json",
    ]
    for i, url in enumerate(externals):
        write("fuzz_external_url", f"seed{i}", Seed().text(url))

    traces = [
        ("BrowserProcess, user - ", "\r\n", "alice"),
        ("user - ", "\r\n", "玩家" * 200),
        ("user - ", "\r\n", "u" * 231 + "\U0001F3AE" * 10),
        ("BrowserProcess, user - ", "\r\n", ""),
    ]
    for i, (prefix, suffix, value) in enumerate(traces):
        write("fuzz_trace_text", f"seed{i}", Seed().text(prefix, suffix, value))

    def message(name, strings, ints=(), declared=None, browser=True):
        declared = len(strings) + len(ints) if declared is None else declared
        argc = max(declared, 0)
        s = Seed().range(-4, 16, declared).range(0, 8, len(strings) + len(ints))
        for i in range(len(strings)):
            s.range(-2, argc + 2, i).flag(1)
        for i, v in enumerate(ints):
            s.range(-2, argc + 2, len(strings) + i).flag(0).int32(v)
        s.flag(browser).int64(argc + 5)
        return s.text(name, *strings)

    write("fuzz_process_message", "seed0", message("login_msg", ["alice", "secret"]))
    write("fuzz_process_message", "seed1", message("login_reply", [], [0]))
    write("fuzz_process_message", "seed2", message("login_reply", [], [1], browser=False))
    write("fuzz_process_message", "seed3", message("login_msg", ["玩家"], declared=1))
    write("fuzz_process_message", "seed4", message("login_msg ", ["bob", "pw"]))

    def flags(env, args, switches):
        s = Seed().range(0, 4, len(args)).range(0, 6, len(switches))
        lines = [env, *args]
        for name, value in switches:
            s.flag(value is not None)
            lines.append(name)
            if value is not None:
                lines.append(value)
        return s.text(*lines)

    write("fuzz_engine_flags", "seed0", flags("--disable-gpu", ["--single-process"],
                                             [("remote-debugging-port", "8088"), ("disable-web-security", None)]))
    write("fuzz_engine_flags", "seed1", flags('"--host-resolver-rules=MAP www.orvlgame.test 127.0.0.1:18081" --disable-gpu',
                                             [], [("--lang", "zh-TW")]))
    write("fuzz_engine_flags", "seed2", flags("", [], [("user-agent", 'Mozilla "x" --no-sandbox')]))
    write("fuzz_engine_flags", "seed3", flags("--a\t--b  \"c d\"e", ["--x=y z"], [("n", "v --evil")]))

    calls = [
        '{"op":"context"}',
        '{"op":"call","name":"NativeLogin","args":[{"t":"string","v":"alice"},{"t":"string","v":"pw"}]}',
        '{"op":"call","name":"GetId","args":[]}',
        '{"op":"call","name":"NativeLogin","args":[{"t":"number","v":1},{"t":"object"},{"t":"null"}]}',
        '{"op":"call","name":7,"args":{}}',
        '[{"op":"call"}]',
    ]
    for i, c in enumerate(calls):
        write("fuzz_bridge_call", f"seed{i}", Seed().text(c))

    page = f"http://{ORVL}/mini/index/91"
    requests = [
        # type (0 main frame, 1 frame, 2 subresource), by the browser, loopback form, texts
        (1, False, 0x000001, 0x0000001, f"http://{ORVL}/", page, "file:///etc/passwd"),
        (2, False, 0x000001, 0x1000011, f"http://{ORVL}/", page, "http://127.0.0.1:8088/json/version"),
        (2, False, 0x010203, 0x2000007, "", page, "ws://[::ffff:127.0.0.1]:8088/devtools/browser/x"),
        (0, True, 0x000001, 0x4000005, "", "", "http://127.0.0.1:18081/mini/index/91"),
        (2, False, 0x7F0001, 0x00FFFFF, "http://127.0.0.1:18081/", "http://127.0.0.1:18081/", "http://0x7f.1:8088/"),
        (1, False, 0x000000, 0x000000B, "devtools://devtools/", "", "http://localhost:8088/json"),
    ]
    for i, (t, browser, low, form, *texts) in enumerate(requests):
        s = Seed().range(0, 2, t).flag(browser).range(0, 2**32 - 1, low).range(0, 2**32 - 1, form)
        write("fuzz_request_rule", f"seed{i}", s.text(*texts))


if __name__ == "__main__":
    main()

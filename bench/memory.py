#!/usr/bin/env python3
"""Where the memory goes: the engine's own memory accounting (its
memory-infra dump, taken over the DevTools protocol) of each process while a
game page runs, in the launcher, the floor (the bare engine view), the
previous launcher (--baseline) and Chromium, side by side. Each program runs
each page once, as in games.py (same Xvfb, demo site and window sizes); the
dump is taken after the page's fourth frame report (--dump-after), when
games.py reads its footprint.

Writes memory.md and memory.json into --out. See bench/README.md.
"""

import base64
import json
import os
import shutil
import socket
import struct
import sys
import tempfile
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bench as b  # noqa: E402
import games as g  # noqa: E402

# Where the floor and Chromium serve the protocol; the launchers use their own port.
DUMP_PORT = 9333
# Allocators of the dump summed per process kind, in this order.
ALLOCATORS = ("malloc", "partition_alloc", "v8", "blink_gc", "skia", "cc", "gpu", "canvas", "discardable",
              "shared_memory")


class Socket:
    """A minimal WebSocket client, enough for the DevTools protocol."""

    def __init__(self, url, timeout=60):
        rest = url.split("://", 1)[1]
        hostport, path = rest.split("/", 1)
        host, port = hostport.rsplit(":", 1)
        self.s = socket.create_connection((host, int(port)), timeout=timeout)
        key = base64.b64encode(os.urandom(16)).decode()
        self.s.sendall(("GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                        "Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n" % (path, hostport, key)).encode())
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.s.recv(1)
            if not chunk:
                raise ConnectionError("no handshake")
            head += chunk
        if b" 101 " not in head.split(b"\r\n", 1)[0]:
            raise ConnectionError(head.decode(errors="replace"))
        self.next_id = 0

    def _exact(self, n):
        data = bytearray()
        while len(data) < n:
            chunk = self.s.recv(n - len(data))
            if not chunk:
                raise ConnectionError("closed")
            data += chunk
        return bytes(data)

    def send(self, text):
        payload = text.encode()
        head = bytearray([0x81])
        n = len(payload)
        if n < 126:
            head.append(0x80 | n)
        elif n < 65536:
            head += bytes([0x80 | 126]) + struct.pack(">H", n)
        else:
            head += bytes([0x80 | 127]) + struct.pack(">Q", n)
        mask = os.urandom(4)
        self.s.sendall(bytes(head) + mask + bytes(c ^ mask[i % 4] for i, c in enumerate(payload)))

    def receive(self):
        message = bytearray()
        while True:
            b0, b1 = self._exact(2)
            n = b1 & 0x7F
            if n == 126:
                n = struct.unpack(">H", self._exact(2))[0]
            elif n == 127:
                n = struct.unpack(">Q", self._exact(8))[0]
            data = self._exact(n)
            opcode = b0 & 0x0F
            if opcode == 8:
                raise ConnectionError("closed by the peer")
            if opcode in (0, 1, 2):
                message += data
                if b0 & 0x80:
                    return json.loads(message.decode())

    def call(self, method, params=None, events=None):
        self.next_id += 1
        mine = self.next_id
        self.send(json.dumps({"id": mine, "method": method, "params": params or {}}))
        while True:
            m = self.receive()
            if m.get("id") == mine:
                if "error" in m:
                    raise RuntimeError("%s: %s" % (method, m["error"]))
                return m.get("result", {})
            if events is not None and "method" in m:
                events.append(m)

    def wait_event(self, name, events, timeout=120):
        deadline = time.time() + timeout
        while time.time() < deadline:
            for m in events:
                if m.get("method") == name:
                    return m
            events.append(self.receive())
        raise TimeoutError(name)

    def close(self):
        self.s.close()


def browser_socket(port, timeout=30):
    deadline = time.time() + timeout
    while True:
        try:
            with urllib.request.urlopen("http://127.0.0.1:%d/json/version" % port, timeout=5) as r:
                return Socket(json.load(r)["webSocketDebuggerUrl"])
        except OSError:
            if time.time() > deadline:
                raise
            time.sleep(0.5)


def memory_dump(port):
    """The trace events of one detailed memory dump of every process."""
    ws = browser_socket(port)
    events = []
    try:
        ws.call("Tracing.start", {"traceConfig": {"recordMode": "recordAsMuchAsPossible",
                                                  "includedCategories": ["disabled-by-default-memory-infra"],
                                                  "memoryDumpConfig": {"triggers": []}},
                                  "transferMode": "ReturnAsStream"}, events)
        dump = ws.call("Tracing.requestMemoryDump", {"deterministic": True, "levelOfDetail": "detailed"}, events)
        ws.call("Tracing.end", {}, events)
        done = ws.wait_event("Tracing.tracingComplete", events)
        stream = done["params"]["stream"]
        text = []
        while True:
            chunk = ws.call("IO.read", {"handle": stream, "size": 1 << 20}, events)
            data = chunk.get("data", "")
            text.append(base64.b64decode(data).decode() if chunk.get("base64Encoded") else data)
            if chunk.get("eof"):
                break
        ws.call("IO.close", {"handle": stream}, events)
    finally:
        ws.close()
    trace = json.loads("".join(text))
    trace_events = trace["traceEvents"] if isinstance(trace, dict) else trace
    return dump.get("success", False), trace_events


def size_of(node):
    v = node.get("attrs", {}).get("size", {}).get("value")
    return int(v, 16) if isinstance(v, str) else int(v or 0)


def summarise(trace_events):
    """Per process: its kind and MiB per top-level allocator, with totals."""
    names, procs = {}, {}
    for e in trace_events:
        if e.get("ph") == "M" and e.get("name") == "process_name":
            names[e["pid"]] = e.get("args", {}).get("name", "")
    for e in trace_events:
        if e.get("ph") != "v":
            continue
        dumps = e.get("args", {}).get("dumps", {})
        p = procs.setdefault(e["pid"], {"kind": names.get(e["pid"], ""), "MiB": {}})
        for name, node in dumps.get("allocators", {}).items():
            if "/" not in name:
                p["MiB"][name] = round(size_of(node) / 1048576, 1)
        totals = dumps.get("process_totals", {})
        for key in ("resident_set_bytes", "private_footprint_bytes", "peak_resident_set_size"):
            if key in totals:
                p["MiB"]["(%s)" % key] = round(int(totals[key], 16) / 1048576, 1)
    return {str(pid): v for pid, v in procs.items()}


def kernel_mib(pid):
    """The kernel's view of one process: resident anonymous, shared-memory
    and file-backed (libraries, fonts) pages."""
    got = {}
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                parts = line.split()
                if len(parts) >= 2 and parts[0] in ("RssAnon:", "RssShmem:", "RssFile:"):
                    got[parts[0][3:-1]] = round(int(parts[1]) / 1024, 1)
    except OSError:
        pass
    return got


def kind_of(name):
    n = name.lower()
    for k in ("renderer", "gpu", "browser", "utility", "zygote"):
        if k in n:
            return k
    # Qt WebEngine's browser process carries no name in the dump; its GPU
    # work runs in it (in-process-gpu).
    return "browser + gpu thread" if n in ("", "?") else n


class MemoryBench(g.GameBench):
    def command(self, program, home):
        cmd = super().command(program, home)
        if program == "chromium":
            cmd.append("--remote-debugging-port=%d" % DUMP_PORT)
        return cmd

    def environment(self, program, home):
        env = super().environment(program, home)
        if program == "floor":
            env["QTWEBENGINE_REMOTE_DEBUGGING"] = "127.0.0.1:%d" % DUMP_PORT
        return env

    def dump_one(self, program, page):
        self.park_pointer()
        home = tempfile.mkdtemp(prefix="home-%s-" % program, dir=self.work)
        r = {"program": program, "page": page}
        t0 = b.now()
        proc = self.start_program(program, home)
        try:
            # As games.py reads its footprint: after the first report and the counted ones.
            wanted = self.o.dump_after
            if len(self.reports(t0, wanted, self.o.timeout + 2 * wanted)) < wanted:
                r["error"] = "no frames"
                return r
            port = b.DEBUG_PORT if program in b.LAUNCHERS else DUMP_PORT
            ok, events = memory_dump(port)
            r["dump_ok"] = ok
            r["processes"] = summarise(events)
            for pid, p in r["processes"].items():
                p["kernel_MiB"] = kernel_mib(int(pid))
            r.update(b.footprint_kb(b.tree(proc.pid, home=home)))
            return r
        except Exception as e:  # a program that refuses: say so, go on
            r["error"] = "%s: %s" % (type(e).__name__, e)
            return r
        finally:
            b.stop_group(proc, home=home)
            shutil.rmtree(home, ignore_errors=True)


def report(runs, meta):
    lines = ["# Memory by the engine's own accounting", "",
             "Command: `%s`" % meta["command"], "",
             "Machine: %s; cores: %s; load average %s at the end." % (meta.get("cpu", "?"), meta.get("cores", "?"),
                                                              meta.get("load", "?")), "",
             "MiB, summed over the processes of each kind: the engine's private footprint and its allocators "
             "(its memory-infra dump, detailed), the kernel's resident anonymous, shared-memory and "
             "file-backed pages (/proc/PID/status), and the whole tree's footprint (distinct resident pages, "
             "as in games.py). Qt WebEngine's builds count only part of malloc (no allocator shim).", ""]
    for page in dict.fromkeys(r["page"] for r in runs):
        lines += ["## %s" % page, ""]
        rows = [r for r in runs if r["page"] == page]
        head = ["program", "kind", "private footprint", "anon", "shmem", "file", "tree footprint"] + list(ALLOCATORS)
        lines += ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        for r in rows:
            if "error" in r:
                lines.append("| %s | %s |" % (r["program"], r["error"]) + " |" * (len(head) - 2))
                continue
            kinds = {}
            for p in r["processes"].values():
                k = kinds.setdefault(kind_of(p["kind"]), {})
                for name, v in list(p["MiB"].items()) + list(p.get("kernel_MiB", {}).items()):
                    k[name] = k.get(name, 0) + v
            tree = "%.0f" % (r.get("footprint_kb", 0) / 1024)
            for kind, v in sorted(kinds.items()):
                cells = [r["program"], kind] + ["%.0f" % v.get(key, 0) for key in (
                    "(private_footprint_bytes)", "Anon", "Shmem", "File")] + [tree]
                cells += ["%.1f" % v[a] if a in v else "" for a in ALLOCATORS]
                lines.append("| " + " | ".join(cells) + " |")
                tree = ""
        lines.append("")
    return "\n".join(lines)


def main():
    def options(ap):
        ap.add_argument("--dump-after", type=int, default=4,
                        help="frame reports (2 s each) before the dump; games.py reads its footprint after 4")

    def prepare(o):
        o.reports = 2

    return g.one_pass_tool(__doc__.splitlines()[0], "memory", options, prepare, MemoryBench,
                           lambda bench, program, page: bench.dump_one(program, page), report)


if __name__ == "__main__":
    sys.exit(main())

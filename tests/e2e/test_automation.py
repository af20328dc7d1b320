"""CDP clients from npm (puppeteer-core, playwright-core) drive the portal over the debugging endpoint.

Runs the examples of the README's automation section as they stand. The
clients are installed with npm into the build folder; they download no browser.
"""

import os
import pathlib
import shutil
import struct
import subprocess
import unittest

import harness as h

EXAMPLE = h.ROOT / "tests" / "automation"
CLIENT_DIR = pathlib.Path(os.environ.get("VEXA_AUTOMATION_DIR", h.LAUNCHER.parent / "automation"))
FILES = ("package.json", "package-lock.json", "portal_example.mjs", "playwright_example.mjs")


def install_client():
    missing = [t for t in ("node", "npm") if not shutil.which(t)]
    if missing:
        raise unittest.SkipTest("the automation example needs %s" % " and ".join(missing))
    CLIENT_DIR.mkdir(parents=True, exist_ok=True)
    changed = False
    for name in FILES:
        source, target = EXAMPLE / name, CLIENT_DIR / name
        if not target.exists() or target.read_bytes() != source.read_bytes():
            shutil.copyfile(source, target)
            changed = True
    installed = all((CLIENT_DIR / "node_modules" / m).is_dir() for m in ("puppeteer-core", "playwright-core"))
    if changed or not installed:
        r = subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=CLIENT_DIR, stdin=subprocess.DEVNULL,
                           capture_output=True, timeout=600)
        if r.returncode != 0:
            raise AssertionError("npm ci failed: %s" % r.stderr.decode(errors="replace")[-2000:])


def png_size(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        raise AssertionError("not a PNG")
    return struct.unpack(">II", data[16:24])


class AutomationClientTest(h.PortalTestCase):
    portal_options = {"debug_port": True}

    @classmethod
    def start(cls):
        if not h.DEBUG_PORT:
            raise unittest.SkipTest("this build has no debugging endpoint (port setting 0): nothing to automate")
        install_client()
        return super().start()

    def run_example(self, script):
        """Runs one example against the portal; its output."""
        s = self.session
        s.debug_page(self.launcher)  # the endpoint lists the portal
        clicks_before = s.beacons().get("static", 0)
        shot = s.dir / (script + ".png")
        env = dict(os.environ, VEXA_DEBUG_PORT=str(h.DEBUG_PORT), VEXA_SCREENSHOT=str(shot))
        r = subprocess.run(["node", str(CLIENT_DIR / script)], cwd=CLIENT_DIR, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=h.START_TIMEOUT)
        out = r.stdout.decode(errors="replace")
        self.assertEqual(r.returncode, 0, "example failed:\n%s\n%s" % (out, r.stderr.decode(errors="replace")))
        self.assertIn("title: ORVLPLAY 迷你登入器", out)
        # The portal's browser area, as the page sees it.
        self.assertEqual(png_size(shot.read_bytes()), (636, 418))
        self.assertIn("now at: http://%s/static" % h.WEB_HOST, out)
        s.wait_beacon("static", clicks_before + 1, h.SHORT_TIMEOUT)
        self.assertTrue(self.launcher.running())

    def test_clients_evaluate_take_a_screenshot_and_click(self):
        for script in ("portal_example.mjs", "playwright_example.mjs"):
            with self.subTest(script=script):
                self.run_example(script)
                self.home()

    def home(self):
        """The portal's home button, clicked: the mini page again for the next client."""
        s = self.session
        loads = s.beacons().get(h.MINI_BEACON, 0)
        px, py = s.geometry(self.window)[:2]
        r = h.button("home").rect
        s.click(px + (r[0] + r[2]) // 2, py + (r[1] + r[3]) // 2)
        s.wait_beacon(h.MINI_BEACON, loads + 1, h.SHORT_TIMEOUT)


if __name__ == "__main__":
    h.main()

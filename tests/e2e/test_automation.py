"""A CDP client from npm (puppeteer-core) drives the portal over the debugging endpoint.

Runs the example of the README's automation section as it stands. The client
is installed with npm into the build folder; it downloads no browser.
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
FILES = ("package.json", "package-lock.json", "portal_example.mjs")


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
    if changed or not (CLIENT_DIR / "node_modules" / "puppeteer-core").is_dir():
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

    def test_puppeteer_core_evaluates_takes_a_screenshot_and_clicks(self):
        s = self.session
        s.debug_page(self.launcher)  # the endpoint lists the portal
        clicks_before = s.beacons().get("static", 0)
        shot = s.dir / "portal.png"
        env = dict(os.environ, VEXA_DEBUG_PORT=str(h.DEBUG_PORT), VEXA_SCREENSHOT=str(shot))
        r = subprocess.run(["node", str(CLIENT_DIR / "portal_example.mjs")], cwd=CLIENT_DIR, env=env,
                           stdin=subprocess.DEVNULL, capture_output=True, timeout=h.START_TIMEOUT)
        out = r.stdout.decode(errors="replace")
        self.assertEqual(r.returncode, 0, "example failed:\n%s\n%s" % (out, r.stderr.decode(errors="replace")))
        self.assertIn("title: ORVLPLAY 迷你登入器", out)
        # The portal's browser area, as the page sees it.
        self.assertEqual(png_size(shot.read_bytes()), (636, 418))
        self.assertIn("now at: http://%s/static" % h.WEB_HOST, out)
        s.wait_beacon("static", clicks_before + 1, h.SHORT_TIMEOUT)
        self.assertTrue(self.launcher.running())


if __name__ == "__main__":
    h.main()

"""Debug trace lines on standard error, with every engine process sharing it."""

import re
import shutil

import harness as h

# A space and non-ASCII letters: the trace is the folder's UTF-8 text, unchanged.
FOLDER_NAME = "bin 目錄"


class TracesTest(h.PortalTestCase):
    @classmethod
    def start(cls):
        folder = cls.session.dir / FOLDER_NAME
        folder.mkdir()
        cls.executable = folder / h.LAUNCHER.name
        shutil.copy2(h.LAUNCHER, cls.executable)
        cls.folder = str(folder).encode("utf-8")
        return cls.session.start_portal(cls.executable)

    def directory_traces(self, stderr):
        # Paths below the folder (engine logs name the executable) are not traces.
        return re.findall(re.escape(self.folder) + rb"(?!/)", stderr)

    def test_directory_trace_comes_first_and_only_once(self):
        helpers = h.wait_until(self.launcher.helper_processes, h.SHORT_TIMEOUT, "the engine's helper processes")
        self.assertTrue(all(h.cmdline(p)[0] == str(self.executable).encode() for p in helpers))
        stderr = self.launcher.stderr()
        # The toolkit's own diagnostics (whole lines) may come first; the
        # launcher's first trace is the folder, before any paint.
        start = stderr.find(self.folder)
        self.assertGreaterEqual(start, 0, "stderr begins %r" % stderr[:200])
        before = stderr[:start]
        self.assertTrue(before == b"" or before.endswith(b"\n"), "stderr begins %r" % stderr[:200])
        self.assertNotIn(b"OnPaint", before)
        self.assertEqual(len(self.directory_traces(stderr)), 1,
                         "%d processes ran the executable" % (len(helpers) + 1))

    def test_paint_traces_are_whole_lines(self):
        stderr = self.launcher.stderr()
        paints = stderr.count(h.PAINT_TRACE)
        self.assertGreaterEqual(paints, 1)
        self.assertEqual(stderr.count(b"OnPaint"), paints, "a paint trace was cut or altered")

    def test_helper_type_run_opens_no_window_and_writes_no_trace(self):
        s = self.session
        before = s.windows(h.PORTAL_NAME, visible=False)
        helper = s.start_launcher(self.executable, ["--type=e2e-unknown"])
        helper.wait_exit(h.SHORT_TIMEOUT)
        self.assertEqual(s.windows(h.PORTAL_NAME, visible=False), before)
        self.assertEqual(self.directory_traces(helper.stderr()), [])
        self.assertNotIn(b"OnPaint", helper.stderr())


if __name__ == "__main__":
    h.main()

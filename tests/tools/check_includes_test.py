#!/usr/bin/env python3
"""The include check catches what it is there for: an engine or platform file
reaching into a feature folder, and two folders including each other; a
layered tree passes."""

import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check-includes.py")


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        p = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True, check=False)
        return p.returncode, p.stdout


LAYERED = {
    "app/main.cpp": '#include "portal/Portal.h"\n#include "engine/qt/QtEngine.h"\n',
    "portal/Portal.h": '#include "game/Game.h"\n#include "engine/Engine.h"\n',
    "game/Game.h": '#include "browser/Client.h"\n#include <QWidget>\n',
    "browser/Client.h": '#include "engine/Engine.h"\n#include "platform/Desktop.h"\n',
    "engine/Engine.h": '#include "platform/Trace.h"\n',
    "engine/qt/QtEngine.h": '#include "engine/Engine.h"\n',
    "platform/Desktop.h": "",
    "platform/Trace.h": "",
}


class CheckIncludesTest(unittest.TestCase):
    def test_a_layered_tree_passes(self):
        self.assertEqual(run(LAYERED), (0, ""))

    def test_faults_are_named_with_the_include_that_makes_them(self):
        cases = [
            ("engine into a feature", {"engine/qt/QtEngine.h": '#include "browser/Client.h"\n'},
             "engine/qt/QtEngine.h includes browser/Client.h"),
            ("platform into a feature", {"platform/Trace.h": '#include "app/Edition.h"\n'},
             "platform/Trace.h includes app/Edition.h"),
            ("two features each way", {"game/Game.h": '#include "portal/Portal.h"\n'},
             "folders include each other"),
            ("a longer loop", {"browser/Client.h": '#include "app/Start.h"\n'}, "folders include each other"),
        ]
        for name, change, said in cases:
            with self.subTest(name):
                code, out = run({**LAYERED, **change})
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)


if __name__ == "__main__":
    unittest.main()

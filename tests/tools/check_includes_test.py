#!/usr/bin/env python3
"""The include check catches what it is there for: an include the README's
folder table does not allow (an engine or platform file reaching into a
feature folder), a folder the table does not name, and two folders including
each other; a layered tree passes, and the table is what decides."""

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


TABLE = """# Tree

| Folder | What it holds | May include |
|---|---|---|
| `app/` | the root | everything |
| `portal/` | the portal | game, browser, engine, platform |
| `game/` | the game window | browser, engine, platform |
| `browser/` | the clients | engine, platform |
| `engine/` | the engine | engine, platform |
| `platform/` | the desktop | platform |
"""

LAYERED = {
    "README.md": TABLE,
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

    def test_the_table_decides(self):
        # The same include passes once the table allows it.
        change = {"game/Game.h": '#include "platform/Trace.h"\n#include "edition/Edition.h"\n',
                  "edition/Edition.h": "",
                  "README.md": TABLE + "| `edition/` | the edition table | — |\n"}
        code, out = run({**LAYERED, **change})
        self.assertEqual(code, 1)
        self.assertIn("game/Game.h includes edition/Edition.h", out)
        change["README.md"] = change["README.md"].replace("| game/ |", "").replace(
            "| the game window | browser, engine, platform |", "| the game window | browser, edition, engine, platform |")
        self.assertEqual(run({**LAYERED, **change}), (0, ""))

    def test_faults_are_named_with_the_include_that_makes_them(self):
        cases = [
            ("engine into a feature", {"engine/qt/QtEngine.h": '#include "browser/Client.h"\n'},
             "engine/qt/QtEngine.h includes browser/Client.h"),
            ("platform into a feature", {"platform/Trace.h": '#include "app/Edition.h"\n'},
             "platform/Trace.h includes app/Edition.h"),
            ("two features each way", {"game/Game.h": '#include "portal/Portal.h"\n'},
             "folders include each other"),
            ("a longer loop", {"browser/Client.h": '#include "app/Start.h"\n'}, "folders include each other"),
            ("a step the table does not list", {"game/Game.h": '#include "portal/Theme.h"\n'},
             "game/Game.h includes portal/Theme.h: README.md lets game/ include browser, engine, platform"),
            ("a folder without a row", {"extra/Thing.cpp": '#include "engine/Engine.h"\n'},
             "extra/ holds sources but has no row"),
            ("no table at all", {"README.md": "# Tree\n"}, "no folder table"),
        ]
        for name, change, said in cases:
            with self.subTest(name):
                code, out = run({**LAYERED, **change})
                self.assertEqual(code, 1, out)
                self.assertIn(said, out)


if __name__ == "__main__":
    unittest.main()

#!/usr/bin/env python3
"""Reads the program's includes and checks the folder layering:

- engine/ and platform/ (the engine and the desktop, and what they use) take
  nothing from a feature folder (app, portal, game, browser, renderer,
  edition);
- no two folders include each other, directly or through others.

Usage: check-includes.py [source root]; exits 1 with the offending includes.
"""

import os
import re
import sys

FOLDERS = ("app", "portal", "game", "browser", "renderer", "edition", "engine", "platform")
FEATURES = {"app", "portal", "game", "browser", "renderer", "edition"}
BASE = ("engine", "platform")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(path):
    """The folder a file belongs to: its directory below the root
    (engine/qt is a folder of its own)."""
    return os.path.dirname(path)


def top(folder):
    return folder.split("/")[0]


def read_includes(root):
    """(file, included file) for every project include of the program's sources."""
    edges = []
    for first in FOLDERS:
        for dirpath, _, names in os.walk(os.path.join(root, first)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    for target in INCLUDE.findall(f.read()):
                        if top(target) in FOLDERS:
                            edges.append((path, target))
    return edges


def layering_faults(edges):
    return ["%s includes %s: %s/ takes nothing from a feature folder" % (src, dst, top(src))
            for src, dst in edges if top(src) in BASE and top(dst) in FEATURES]


def cycles(edges):
    """Each folder cycle once, as a list of folders, with an include per step."""
    graph, witness = {}, {}
    for src, dst in edges:
        a, b = folder_of(src), folder_of(dst)
        if a != b:
            graph.setdefault(a, set()).add(b)
            witness.setdefault((a, b), "%s -> %s" % (src, dst))
    found, seen = [], set()

    def visit(node, path, on_path):
        for nxt in sorted(graph.get(node, ())):
            if nxt in on_path:
                loop = path[path.index(nxt):]
                key = frozenset(loop)
                if key not in seen:
                    seen.add(key)
                    steps = loop + [nxt]
                    found.append([witness[(steps[i], steps[i + 1])] for i in range(len(loop))])
            elif nxt not in done:
                visit(nxt, path + [nxt], on_path | {nxt})
        done.add(node)

    done = set()
    for start in sorted(graph):
        if start not in done:
            visit(start, [start], {start})
    return found


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    edges = read_includes(root)
    faults = layering_faults(edges)
    for loop in cycles(edges):
        faults.append("folders include each other: " + "; ".join(loop))
    for fault in faults:
        print(fault)
    if not edges:
        print("no includes found under %s" % root)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

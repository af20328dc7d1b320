#!/usr/bin/env python3
"""Reads the program's includes and checks them against the folder table in
README.md (its "May include" column), so that the two cannot drift:

- a file includes from its own folder and from the folders its row names
  ("everything": any; "—": none);
- every folder of the program has a row;
- no two folders include each other, directly or through others
  (engine/qt counts as a folder of its own here).

Usage: check-includes.py [source root]; exits 1 with the offending includes.
"""

import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# | `portal/` | what it holds | game, browser, edition, engine, platform |
ROW = re.compile(r"^\|\s*`([a-z0-9_]+)/`\s*\|[^|\n]*\|\s*([^|\n]*?)\s*\|\s*$", re.M)
EVERYTHING = "everything"


def read_table(root):
    """{folder: set of folders it may include, or None for any} from README.md."""
    try:
        with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
            text = f.read()
    except OSError:
        return {}
    table = {}
    for folder, allowed in ROW.findall(text):
        allowed = allowed.strip()
        if allowed == EVERYTHING:
            table[folder] = None
        else:
            table[folder] = {a.strip() for a in allowed.split(",") if a.strip() not in ("", "—", "-")}
    return table


def folder_of(path):
    """The folder a file belongs to: its directory below the root
    (engine/qt is a folder of its own)."""
    return os.path.dirname(path)


def top(folder):
    return folder.split("/")[0]


def read_includes(root, folders):
    """(file, included file) for every project include of the program's sources."""
    edges = []
    for first in sorted(folders):
        for dirpath, _, names in os.walk(os.path.join(root, first)):
            for name in sorted(names):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.relpath(os.path.join(dirpath, name), root)
                with open(os.path.join(root, path), encoding="utf-8") as f:
                    for target in INCLUDE.findall(f.read()):
                        if top(target) in folders:
                            edges.append((path, target))
    return edges


def layering_faults(edges, table):
    faults = []
    for src, dst in edges:
        a, b = top(src), top(dst)
        allowed = table.get(a, set())
        if a != b and allowed is not None and b not in allowed:
            faults.append("%s includes %s: README.md lets %s/ include %s" %
                          (src, dst, a, ", ".join(sorted(allowed)) or "nothing"))
    return faults


def unlisted_folders(root, table):
    """Source folders at the top of the tree that the table does not name."""
    skip = {"tests", "fuzz", "bench", "scripts", "res", "cmake", "dist", ".git", ".ci"}
    found = []
    for name in sorted(os.listdir(root)):
        path = os.path.join(root, name)
        if name in table or name in skip or name.startswith(("build", ".")) or not os.path.isdir(path):
            continue
        if any(f.endswith((".h", ".cpp")) for _, _, files in os.walk(path) for f in files):
            found.append("%s/ holds sources but has no row in README.md's folder table" % name)
    return found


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
    table = read_table(root)
    if not table:
        print("no folder table in %s" % os.path.join(root, "README.md"))
        return 1
    edges = read_includes(root, set(table))
    faults = unlisted_folders(root, table) + layering_faults(edges, table)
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

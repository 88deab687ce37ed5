#!/usr/bin/env python3
"""The include graph between Tabulon's folders, and a check that no arrow runs back up.

Every #include "folder/file.h" of a tracked .h or .cpp file below mathmatrix/, exact/, main/
and shell/ is an arrow from the including file's folder to the included one's. The folders
stand in one order, lowest first (LAYERS); an arrow may only point down that order or stay in
its folder. A library's own subfolders (mathmatrix/detail/, mathmatrix/elimination/,
exact/detail/) count as the library, and a detail/ header is its library's alone: nothing
outside the library includes one.

Usage: scripts/include_graph.py          the arrows with their counts; fails on a wrong one
       scripts/include_graph.py --dot    the same graph for Graphviz (dot -Tsvg)
"""

import pathlib
import re
import subprocess
import sys
from collections import Counter

# Lowest first. A folder includes only folders before it (and itself).
LAYERS = [
    "mathmatrix",
    "exact",
    "main/controls",
    "main/text",
    "main/files",
    "main/table",
    "main/session",
    "main/steps",
    "main/form",
    "shell",
]
ROOTS = ("mathmatrix", "exact", "main", "shell")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def unit(path):
    """The folder a file counts in: the library as one, a room of main/, the window."""
    parts = pathlib.PurePosixPath(path).parts
    if parts[0] in ("mathmatrix", "exact", "shell"):
        return parts[0]
    if parts[0] == "main" and len(parts) > 2:
        return "main/" + parts[1]
    return "/".join(parts[:-1]) or "."


def tracked_sources(root):
    """The tracked sources; outside a git checkout (an unpacked tarball) every source."""
    try:
        listed = subprocess.run(["git", "-C", str(root), "ls-files", "--", *ROOTS],
                                capture_output=True, text=True, check=True).stdout.split()
    except (OSError, subprocess.CalledProcessError):
        listed = [str(p.relative_to(root)) for r in ROOTS for p in (root / r).rglob("*")]
    return sorted(p for p in listed if p.endswith((".h", ".cpp")) and (root / p).is_file())


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    arrows = Counter()
    faults = []
    for path in tracked_sources(root):
        source = unit(path)
        for included in INCLUDE.findall((root / path).read_text(encoding="utf-8")):
            if not included.startswith(tuple(r + "/" for r in ROOTS)):
                continue  # a test's or tool's own header beside it
            target = unit(included)
            if "/detail/" in included and source != target:
                faults.append(f"{path} includes {included}, which is {target}/'s own: "
                              f"use a public header of {target}/")
            if target != source:
                arrows[(source, target)] += 1

    rank = {folder: i for i, folder in enumerate(LAYERS)}
    unknown = sorted({f for arrow in arrows for f in arrow if f not in rank})
    for (source, target), count in sorted(arrows.items()):
        if source in rank and target in rank and rank[target] > rank[source]:
            faults.append(f"{source} -> {target} ({count} includes) runs back up")

    if "--dot" in sys.argv[1:]:
        print("digraph includes {\n    rankdir=BT;")
        for (source, target), count in sorted(arrows.items()):
            print(f'    "{source}" -> "{target}" [label="{count}"];')
        print("}")
    else:
        for (source, target), count in sorted(arrows.items()):
            print(f"{source} -> {target} ({count})")
    for folder in unknown:
        print(f"include_graph: {folder} has no place in LAYERS (scripts/include_graph.py); "
              "add it there", file=sys.stderr)
    for fault in faults:
        print(f"include_graph: {fault}", file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Usage: include_cycles.py [ROOT]

Prints every include cycle between the modules under ROOT (the checkout by
default), one a line, and exits 1 if there is any. A module is a .h with its
.cpp (or .c) of the same name beside it: a loop through the pair is a loop
between parts, even where no header includes itself. Only the project's own
`#include "..."` lines count, read as the compiler reads them: beside the
including file first, then from ROOT.
"""
import os
import re
import sys

SOURCES = (".h", ".hpp", ".cpp", ".c")
SKIPPED = {"build", "out"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def source_files(root):
    for folder, subfolders, files in os.walk(root):
        subfolders[:] = sorted(d for d in subfolders
                               if d not in SKIPPED and not d.startswith("."))
        for name in sorted(files):
            if name.endswith(SOURCES):
                yield os.path.join(folder, name)


def module_of(root, path):
    return os.path.splitext(os.path.relpath(path, root))[0].replace(os.sep, "/")


def included(root, path):
    with open(path, encoding="utf-8", errors="replace") as source:
        text = source.read()
    for name in INCLUDE.findall(text):
        for base in (os.path.dirname(path), root):
            candidate = os.path.normpath(os.path.join(base, name))
            if os.path.isfile(candidate):
                yield candidate
                break


def include_graph(root):
    graph = {}
    for path in source_files(root):
        module = module_of(root, path)
        arrows = graph.setdefault(module, set())
        for target in included(root, path):
            other = module_of(root, target)
            if other != module:
                arrows.add(other)
                graph.setdefault(other, set())
    return graph


def cycles(graph):
    """Every elementary cycle, each once, starting at its least module."""
    order = sorted(graph)
    found = []
    for rank, start in enumerate(order):
        allowed = set(order[rank:])
        path = [start]
        on_path = {start}
        # Depth first with an explicit stack of iterators: include chains can
        # be longer than Python's recursion allows.
        stack = [iter(sorted(graph[start] & allowed))]
        while stack:
            step = next(stack[-1], None)
            if step is None:
                stack.pop()
                on_path.discard(path.pop())
            elif step == start:
                found.append(path + [start])
            elif step not in on_path:
                path.append(step)
                on_path.add(step)
                stack.append(iter(sorted(graph[step] & allowed)))
    return found


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                           else os.path.join(os.path.dirname(__file__), ".."))
    found = cycles(include_graph(root))
    for cycle in found:
        print(" -> ".join(cycle))
    if found:
        print(f"{len(found)} include cycle(s) between modules", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Fails when the quoted includes of a library's files form a circle.

Usage: check_include_cycles.py [--known FILE] [library folder ...]
(default: every folder under framework/ that holds sources)

Each "#include "x/Y.h"" is resolved from the including library's root (the
house form) or, failing that, beside the including file. A header and its
source are one node (a file "is" its class), so a circle of calls between
two classes' files shows up as well: MA.cpp including MB.h while MB.cpp
includes MA.h is a circle. Prints every circle found, one line each, and
exits with 1 when there is any. With --known, circles listed in FILE (one
line each, as printed) are reported but do not fail: the list of circles
still to be taken apart, which may only shrink.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SOURCES = (".h", ".hpp", ".cpp", ".cc")


def library_files(library):
    for folder, _, names in os.walk(library):
        for name in names:
            if name.endswith(SOURCES):
                yield os.path.join(folder, name)


def node_of(library, path):
    """The header-and-source pair a file belongs to, relative to the library."""
    return os.path.splitext(os.path.relpath(path, library))[0]


def graph_of(library):
    edges = {}
    for path in library_files(library):
        node = node_of(library, path)
        edges.setdefault(node, set())
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            for base in (library, os.path.dirname(path)):
                candidate = os.path.normpath(os.path.join(base, target))
                if os.path.isfile(candidate):
                    if os.path.commonpath([candidate, library]) == library:
                        other = node_of(library, candidate)
                        if other != node:
                            edges[node].add(other)
                    break
    return edges


def circles(edges):
    """Strongly connected components of more than one node (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main(argv):
    args = argv[1:]
    known = set()
    if len(args) >= 2 and args[0] == "--known":
        with open(args[1], encoding="utf-8") as f:
            known = {line.strip() for line in f if line.strip() and not line.startswith("#")}
        args = args[2:]
    libraries = args
    if not libraries:
        framework = os.path.join(ROOT, "framework")
        libraries = [os.path.join(framework, d) for d in sorted(os.listdir(framework))
                     if os.path.isdir(os.path.join(framework, d))]
    status = 0
    for library in libraries:
        library = os.path.abspath(library)
        for component in circles(graph_of(library)):
            line = "%s: include circle: %s" % (os.path.relpath(library, ROOT), " -> ".join(component))
            if line in known:
                print("known, still to take apart: " + line)
            else:
                status = 1
                print(line)
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))

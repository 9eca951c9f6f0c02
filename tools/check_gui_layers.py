#!/usr/bin/env python3
"""Lists the includes that go up the GUI library's layers of sub-folders.

Usage: check_gui_layers.py [--strict] [--summary] [--allowed FILE]

The layers are the numbered list under "## Layers" in
docs/libraries/gui.md, lowest first; each item names its sub-folders of
framework/gui in backticks before a colon ("3. `styles`: ..."). A file may
include headers of its own layer and of the layers below it. Each quoted
include of a file under framework/gui that resolves, from the library's root
or beside the file, to a header in a higher layer is printed as
"file: include (from layer -> to layer)"; --summary prints only the count per
pair of sub-folders. A sub-folder of framework/gui that the list does not
place, or a listed name that is not a sub-folder, always fails (exit 1); the
upward includes fail only with --strict, since today's tree still has some.
With --allowed FILE, the upward includes that remain are recorded in FILE,
one "file: include" a line (# starts a comment): an upward include that the
file does not list fails, and so does a listed one that no longer goes up,
so that the list only shrinks and a removed arrow stays removed.
Python 3 standard library only.
"""
import collections
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GUI = os.path.join(ROOT, "framework", "gui")
DOC = os.path.join(ROOT, "docs", "libraries", "gui.md")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
ITEM = re.compile(r"^(\d+)\.\s+(.*?):")
SOURCES = (".h", ".hpp", ".cpp", ".cc", ".mm")


def layers_of(doc):
    """Sub-folder -> layer number (its place in the list, from 0)."""
    layer_of = {}
    with open(doc, encoding="utf-8") as f:
        text = f.read()
    section = text.split("\n## Layers\n", 1)
    if len(section) != 2:
        raise SystemExit("%s: no \"## Layers\" section" % os.path.relpath(doc, ROOT))
    body = section[1].split("\n## ", 1)[0]
    place = 0
    for line in body.splitlines():
        match = ITEM.match(line)
        if not match:
            continue
        for name in re.findall(r"`([^`]+)`", match.group(2)):
            layer_of[name] = place
        place += 1
    return layer_of


def upward_includes(layer_of):
    for folder, _, names in sorted(os.walk(GUI)):
        for name in sorted(names):
            if not name.endswith(SOURCES):
                continue
            path = os.path.join(folder, name)
            own = os.path.relpath(path, GUI).split(os.sep)[0]
            if own not in layer_of:
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                text = f.read()
            for target in INCLUDE.findall(text):
                for base in (GUI, folder):
                    candidate = os.path.normpath(os.path.join(base, target))
                    if os.path.isfile(candidate):
                        break
                else:
                    continue
                if os.path.commonpath([candidate, GUI]) != GUI:
                    continue
                other = os.path.relpath(candidate, GUI).split(os.sep)[0]
                if other in layer_of and layer_of[other] > layer_of[own]:
                    yield os.path.relpath(path, ROOT), target, own, other


def allowed_includes(path):
    """The recorded "file: include" pairs of an allowance file."""
    allowed = set()
    with open(path, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            source, _, target = line.partition(":")
            if not target.strip():
                raise SystemExit("%s: not \"file: include\": %s" % (path, line))
            allowed.add((source.strip(), target.strip()))
    return allowed


def main(argv):
    args = argv[1:]
    strict = "--strict" in args
    summary = "--summary" in args
    allowance = None
    if "--allowed" in args:
        place = args.index("--allowed")
        if place + 1 >= len(args):
            raise SystemExit("--allowed needs a file")
        allowance = args[place + 1]
    layer_of = layers_of(DOC)
    folders = sorted(d for d in os.listdir(GUI) if os.path.isdir(os.path.join(GUI, d)))
    status = 0
    for folder in folders:
        if folder not in layer_of:
            print("framework/gui/%s: in no layer of docs/libraries/gui.md" % folder)
            status = 1
    for name in sorted(set(layer_of) - set(folders)):
        print("docs/libraries/gui.md: layer names `%s`, which is no sub-folder of framework/gui" % name)
        status = 1
    found = list(upward_includes(layer_of))
    pairs = collections.Counter((own, other) for _, _, own, other in found)
    if summary:
        for (own, other), count in sorted(pairs.items()):
            print("%s -> %s: %d" % (own, other, count))
    else:
        for path, target, own, other in found:
            print("%s: %s (%s -> %s)" % (path, target, own, other))
    print("%d includes go up the GUI's layers, between %d pairs of sub-folders" % (len(found), len(pairs)))
    if found and strict:
        status = 1
    if allowance is not None:
        allowed = allowed_includes(allowance)
        present = set((path, target) for path, target, _, _ in found)
        for path, target in sorted(present - allowed):
            print("%s: %s goes up a layer and is not in %s" % (path, target, allowance))
            status = 1
        for path, target in sorted(allowed - present):
            print("%s: %s no longer goes up a layer; remove it from %s" % (path, target, allowance))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))

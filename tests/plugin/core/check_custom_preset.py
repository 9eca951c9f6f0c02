#!/usr/bin/env python3
"""Checks a saved product preset file against the preset file rules, with
xml.etree as the independent reader:

  check_custom_preset.py FILE [--values K=V ...] [--presets NAME=FOLDER:PRESET ...]
                              [--modules NAME ...] [--no-presets]

- text XML in UTF-8 with the XML declaration, root element "preset";
  (the attribute names are decimal numbers, which XML 1.0 names may not
  start with: the checker reads them as "_" + number, and the "#" names of
  module settings likewise);
- root attributes only "1".."N" (decimal multiparameter numbers), each a ratio
  in 0..1 written in the general notation with 10 significant digits (as
  C's "%.10g" writes it); with --values exactly those;
- the module children named with --modules, in that order, before "Presets";
- a main preset (unless --no-presets) has a last child "Presets" whose
  children are named with ASCII letters and digits only, carry the preset
  folder as their text (indentation stripped) and the preset name as attribute "name"; with
  --presets exactly those entries, in that order.

Exit status 0 when the file follows the rules, 1 (with a message) otherwise.
"""

import re
import sys
import xml.etree.ElementTree as ET

def is_ratio(text):
    """A ratio 0..1 exactly as "%.10g" writes it."""
    try:
        value = float(text)
    except ValueError:
        return False
    return 0.0 <= value <= 1.0 and "%.10g" % value == text


def fail(message):
    print("check_custom_preset: " + message)
    sys.exit(1)


def parse_args(argv):
    path = argv[0]
    options = {"values": [], "presets": [], "modules": [], "no-presets": False}
    current = None
    for arg in argv[1:]:
        if arg == "--no-presets":
            options["no-presets"] = True
        elif arg.startswith("--"):
            current = arg[2:]
        else:
            options[current].append(arg)
    return path, options


def main():
    path, options = parse_args(sys.argv[1:])
    with open(path, "rb") as f:
        raw = f.read()
    try:
        raw.decode("utf-8")
    except UnicodeDecodeError:
        fail("not UTF-8")
    if not raw.lstrip().startswith(b"<?xml"):
        fail("no XML declaration")
    # Numeric attribute names (and the "#" names of stored module settings),
    # as the plug-in's own reader takes them.
    text = re.sub(rb'(\s)(\d+)=', rb'\1_\2=', raw)
    text = re.sub(rb'(\s)#([^\s=]*)=', rb'\1_h_\2=', text)
    root = ET.fromstring(text)
    root.attrib = {k[1:] if k.startswith("_") else k: v for k, v in root.attrib.items()}
    if root.tag != "preset":
        fail("root is %r" % root.tag)
    for key, value in root.attrib.items():
        if not key.isdigit() or key.startswith("0"):
            fail("attribute %r is no multiparameter number" % key)
        if not is_ratio(value):
            fail("attribute %s=%r is no ratio with 10 significant digits" % (key, value))
    if options["values"]:
        want = dict(v.split("=", 1) for v in options["values"])
        if root.attrib != want:
            fail("values %r, expected %r" % (root.attrib, want))
    children = list(root)
    names = [c.tag for c in children]
    modules = options["modules"]
    if names[: len(modules)] != modules:
        fail("module children %r, expected %r" % (names, modules))
    rest = children[len(modules):]
    if options["no-presets"]:
        if rest:
            fail("unexpected children %r" % [c.tag for c in rest])
        return 0
    if len(rest) != 1 or rest[0].tag != "Presets":
        fail("no single last child Presets: %r" % [c.tag for c in rest])
    entries = []
    for e in rest[0]:
        if not re.match(r"^[A-Za-z0-9]+$", e.tag):
            fail("Presets entry %r is not ASCII letters and digits" % e.tag)
        if "name" not in e.attrib:
            fail("Presets entry %r has no name" % e.tag)
        # The indented writer puts the folder on a line of its own.
        entries.append("%s=%s:%s" % (e.tag, (e.text or "").strip(), e.attrib["name"]))
    if options["presets"] and entries != options["presets"]:
        fail("Presets entries %r, expected %r" % (entries, options["presets"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Prints the children of one folder of a stored preset database, read by
tests/kernel/mbx_decode.py (the one independent MBX reader), or by
xml.etree when the file is plain XML text:

  stored_presets.py FILE [INDEX ...]

The INDEX arguments walk down from the root element, each the position of
a child among its parent's children (0 first). One line per child of the
element reached, in stored order:

  ELEMENT:NAME[ info=INFO][ Favourite=VALUE]

NAME is the "name" attribute (any case, so a folder's "Name" too), empty
when there is none. Exit status 0, or 1 with a message when the file
cannot be read or the walk leaves the tree.
"""

import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel"))
import mbx_decode  # noqa: E402


class Node:
    def __init__(self, name, attributes, children):
        self.name = name
        self.attributes = attributes  # lower-case name -> text
        self.children = children


def from_mbx(element):
    return Node(element.name, {k: str(v) for k, v in element.attributes.items()},
                [from_mbx(c) for c in element.children])


def from_xml(element):
    return Node(element.tag, {k.lower(): v for k, v in element.attrib.items()}, [from_xml(c) for c in element])


def read(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] == mbx_decode.MAGIC or data[:1] == b"\x78":
        return from_mbx(mbx_decode.parse(data))
    return from_xml(ET.fromstring(data))


def describe(node):
    line = "%s:%s" % (node.name, node.attributes.get("name", ""))
    for key in ("info", "Favourite"):
        if key.lower() in node.attributes:
            line += " %s=%s" % (key, node.attributes[key.lower()])
    return line


def main(argv):
    if not argv:
        print(__doc__)
        return 2
    try:
        node = read(argv[0])
    except (OSError, ET.ParseError, mbx_decode.MbxError) as error:
        print("stored_presets: %s" % error)
        return 1
    for index in argv[1:]:
        i = int(index)
        if i < 0 or i >= len(node.children):
            print("stored_presets: no child %d" % i)
            return 1
        node = node.children[i]
    for child in node.children:
        print(describe(child))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

#!/usr/bin/env python3
"""Checks a preset database file that was made from a former text file, with
xml.etree reading the former file and tests/kernel/mbx_decode.py (the one
independent MBX reader) reading the new one:

  check_preset_database.py FORMER FORMER_AFTER CURRENT [--appended NAME ...]

- FORMER_AFTER (the former file after the change) has the bytes of FORMER;
- CURRENT is plain MBX (00 'M' 'B' 'X', no zlib) whose root element has the
  former root's name and, in order, its children, then one preset for each
  --appended name;
- a "Directory" keeps its attributes in their order and holds the same
  children; the "ONLINE EXCHANGE" folder directly under the root holds no
  folder: each of its folders, first to last, gave its children to the end
  of the exchange folder and went away, until none was left;
- each "preset" is packed: exactly the attributes "name", "info" (only when
  not empty), "compressed"="1", "Favourite"="1" (when the former preset had
  it) and "ExchangeIndex"="0" (when it had one), in this order, and as its
  value a block (not zlib) holding a plain MBX document whose top element
  is the former preset element: its name, its attributes in their order
  with their texts, its children the same way, no value.

Exit status 0 when the file follows the rules, 1 (with a message) otherwise.
"""

import hashlib
import os
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel"))
import mbx_decode  # noqa: E402

TEXT_KINDS = ("text", "utf8")


class Node:
    def __init__(self, name):
        self.name = name
        self.attributes = []  # (name, kind, value) as stored
        self.value = None  # (kind, value)
        self.children = []


class Mismatch(Exception):
    pass


def expect(condition, where, message):
    if not condition:
        raise Mismatch("%s: %s" % (where, message))


def read_tree(data):
    """The top element of a plain MBX document, names and order exact."""
    if data[:4] != mbx_decode.MAGIC:
        raise Mismatch("not plain MBX (starts with %r)" % data[:4])
    stack = []
    top = None
    for command, reader, _ in mbx_decode.commands(data):
        if command == "X":
            node = Node(reader.zstring().decode("utf-8"))
            if stack:
                stack[-1].children.append(node)
            else:
                top = node
            stack.append(node)
        elif command == "A":
            name = reader.zstring().decode("latin-1")
            kind, value = reader.typed_value()
            stack[-1].attributes.append((name, kind, value))
        elif command == "V":
            stack[-1].value = reader.typed_value()
        elif command == "/":
            stack.pop()
    return top


def flatten_exchange(root):
    exchange = next((c for c in root if c.tag == "Directory" and c.get("Name") == "ONLINE EXCHANGE"), None)
    if exchange is None:
        return
    while True:
        folder = next((c for c in exchange if c.tag == "Directory"), None)
        if folder is None:
            return
        for child in list(folder):
            exchange.append(child)
        exchange.remove(folder)


def texts(node, where):
    for name, kind, _ in node.attributes:
        expect(kind in TEXT_KINDS, where, "attribute %s is %s, not text" % (name, kind))
    return [(name, value) for name, _, value in node.attributes]


def same_element(node, element, where):
    """The stored element is the former one, exactly."""
    where = "%s/%s" % (where, element.tag)
    expect(node.name == element.tag, where, "element %r" % node.name)
    expect(texts(node, where) == list(element.attrib.items()), where,
           "attributes %r, expected %r" % (texts(node, where), list(element.attrib.items())))
    expect(node.value is None, where, "a value %r" % (node.value,))
    expect(len(node.children) == len(element), where,
           "%d children, expected %d" % (len(node.children), len(element)))
    for child, former in zip(node.children, element):
        same_element(child, former, where)


def packed(node, where, name, info="", favourite=False, exchanged=False):
    """The packed form; returns the unpacked top element."""
    where = "%s/preset %r" % (where, name)
    expected = [("name", name)]
    if info:
        expected.append(("info", info))
    expected.append(("compressed", "1"))
    if favourite:
        expected.append(("Favourite", "1"))
    if exchanged:
        expected.append(("ExchangeIndex", "0"))
    expect(node.name == "preset", where, "element %r" % node.name)
    expect(texts(node, where) == expected, where, "attributes %r, expected %r" % (texts(node, where), expected))
    expect(not node.children, where, "children beside the packed value")
    expect(node.value is not None and node.value[0] == "bytes", where,
           "value %r is no plain block" % (node.value[0] if node.value else None,))
    return read_tree(node.value[1])


def same_database(node, element, where):
    where = "%s/%s" % (where, element.tag)
    if element.tag == "preset":
        content = packed(node, where, element.get("name"), element.get("info", ""),
                         "Favourite" in element.attrib, "ExchangeIndex" in element.attrib)
        same_element(content, element, where + " (content)")
        return
    expect(node.name == element.tag, where, "element %r" % node.name)
    expect(texts(node, where) == list(element.attrib.items()), where, "attributes %r" % texts(node, where))
    if element.get("Name") == "ONLINE EXCHANGE":
        expect(all(c.name != "Directory" for c in node.children), where, "a folder inside the exchange folder")
    expect(len(node.children) == len(element), where,
           "%d children, expected %d" % (len(node.children), len(element)))
    for child, former in zip(node.children, element):
        same_database(child, former, where)


def check(former_path, after_path, current_path, appended):
    with open(former_path, "rb") as f:
        former_bytes = f.read()
    with open(after_path, "rb") as f:
        after_bytes = f.read()
    expect(hashlib.sha256(after_bytes).hexdigest() == hashlib.sha256(former_bytes).hexdigest(), after_path,
           "the former file changed")
    with open(current_path, "rb") as f:
        current = f.read()
    top = read_tree(current)
    former = ET.fromstring(former_bytes)
    flatten_exchange(former)
    expect(top.name == former.tag, "root", "named %r, expected %r" % (top.name, former.tag))
    expect(not top.attributes, "root", "attributes %r" % top.attributes)
    expect(len(top.children) == len(former) + len(appended), "root",
           "%d children, expected %d" % (len(top.children), len(former) + len(appended)))
    for child, element in zip(top.children, former):
        same_database(child, element, "")
    for child, name in zip(top.children[len(former):], appended):
        content = packed(child, "", name)
        expect(content.name == "preset" and ("name", name) in texts(content, name), name, "content of the preset")


def main(argv):
    if len(argv) < 3:
        print(__doc__)
        return 2
    appended = argv[4:] if len(argv) > 3 and argv[3] == "--appended" else []
    try:
        check(argv[0], argv[1], argv[2], appended)
    except (Mismatch, mbx_decode.MbxError) as error:
        print("check_preset_database: %s" % error)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

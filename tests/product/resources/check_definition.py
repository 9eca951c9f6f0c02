#!/usr/bin/env python3
"""Checks a compiled product definition against its text XML source.

Usage: check_definition.py DEFINITION.mbx SOURCE.xml

The compiled bytes are read by the kernel tests' independent MBX decoder
(tests/kernel/mbx_decode.py), the source by xml.etree; both trees must hold
the same elements in the same order, each with the same attributes in the
same order and the same texts. Exits with 1 and names the first difference.
"""
import os
import sys
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel"))
import mbx_decode  # noqa: E402  (the one independent MBX reader)


def compiled_tree(data):
    """(name, [(attribute, value)], value, children) from MBX bytes."""
    stack = []
    top = None
    for command, reader, _ in mbx_decode.commands(data):
        if command == "X":
            element = (reader.zstring().decode("utf-8"), [], [None], [])
            if stack:
                stack[-1][3].append(element)
            else:
                top = element
            stack.append(element)
        elif command == "A":
            name = reader.zstring().decode("latin-1")
            kind, value = reader.typed_value()
            if kind not in ("text", "utf8"):
                raise mbx_decode.MbxError("attribute %s is %s, not text" % (name, kind))
            stack[-1][1].append((name, value))
        elif command == "V":
            stack[-1][2][0] = reader.typed_value()[1]
        elif command in "/~":
            stack.pop()
    return top


def source_tree(element):
    text = (element.text or "").strip()
    return (element.tag, list(element.attrib.items()), [text if text else None],
            [source_tree(child) for child in element])


def compare(a, b, path):
    if a[0] != b[0]:
        return "%s: element %r, source has %r" % (path, a[0], b[0])
    where = path + "/" + a[0]
    if a[1] != b[1]:
        return "%s: attributes %r, source has %r" % (where, a[1], b[1])
    if a[2] != b[2]:
        return "%s: value %r, source has %r" % (where, a[2][0], b[2][0])
    if len(a[3]) != len(b[3]):
        return "%s: %d children, source has %d" % (where, len(a[3]), len(b[3]))
    for x, y in zip(a[3], b[3]):
        problem = compare(x, y, where)
        if problem:
            return problem
    return None


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    with open(argv[1], "rb") as handle:
        data = handle.read()
    if data[:1] != b"\x78":
        print("the definition is not a zlib stream")
        return 1
    try:
        compiled = compiled_tree(data)
    except mbx_decode.MbxError as error:
        print("not readable as MBX: %s" % error)
        return 1
    problem = compare(compiled, source_tree(ElementTree.parse(argv[2]).getroot()), "")
    if problem:
        print(problem)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

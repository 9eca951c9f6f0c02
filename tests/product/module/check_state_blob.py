#!/usr/bin/env python3
"""Checks the product's plug-in state blob, as a VST 3 host receives it from
getState, with the kernel tests' independent MBX decoder
(tests/kernel/mbx_decode.py): the state holds the product settings and both
A/B slots ("a", "b", each 26 little-endian doubles, compressed), and nothing
of the arrangement or the multiparameters' settings ("Plugins",
"MultiParameters" at any depth).

Usage: check_state_blob.py STATE.bin
"""
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel"))
import mbx_decode  # noqa: E402


def main(argv):
    with open(argv[1], "rb") as handle:
        data = handle.read()
    top = mbx_decode.parse(data)
    names = [element.name for element in top.walk()]
    for forbidden in ("Plugins", "MultiParameters", "Plugin"):
        if forbidden in names:
            print("the state holds %s" % forbidden)
            return 1
    children = [child.name for child in top.children]
    if children[-2:] != ["a", "b"]:
        print("the state's last children are %s, not a and b" % children[-2:])
        return 1
    # The kinds of the two slot values, from the command stream.
    kinds = {}
    current = []
    for command, reader, _ in mbx_decode.commands(data):
        if command == "X":
            current.append(reader.zstring().decode("utf-8"))
        elif command == "A":
            reader.zstring()
            reader.typed_value()
        elif command == "V":
            kind, _ = reader.typed_value()
            kinds[current[-1]] = kind
        elif command == "/":
            current.pop()
    for child in top.children[-2:]:
        if kinds.get(child.name) != "zbytes" or not isinstance(child.value, bytes):
            print("%s is not a compressed block (%s)" % (child.name, kinds.get(child.name)))
            return 1
        if len(child.value) != 26 * 8:
            print("%s holds %d bytes, not 26 doubles" % (child.name, len(child.value)))
            return 1
        values = struct.unpack("<26d", child.value)
        if not all(0.0 <= v <= 1.0 for v in values):
            print("%s holds values outside 0..1: %s" % (child.name, values))
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

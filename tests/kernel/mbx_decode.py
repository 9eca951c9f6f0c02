#!/usr/bin/env python3
"""Independent decoder of MBX, the binary form of the program's XML trees.

Usage: mbx_decode.py FILE... [--expect DUMP]

Prints each document as an indented dump; with --expect, compares every
dump with the text of DUMP and exits with 1 on any difference.

The format, byte for byte:

  Plain MBX = magic 00 4D 42 58 ("\\0MBX"), then a command stream.
  Compressed MBX = a zlib stream (RFC 1950) whose content is plain MBX.

  Commands (one byte each, then operands):
    'X' name 00        start an element: the first one is the top element,
                       every later one is a child of the current element
    'A' name 00 value  append an attribute to the current element
    'V' value          set the current element's value (a later 'V' wins)
    '/'                end the current element (its parent becomes current)
    '~'                end the top element and the document; bytes after it
                       are ignored
  Element names are UTF-8; attribute names one byte per character. The
  writer emits, per element: 'X', its 'A's in order, 'V' when the value is
  not empty (empty text or an empty block), its children, then '/' ('~' for
  the top element of the save).

  Values (tag byte, then payload, little-endian):
    '1' '2' '4' '8'  signed integer of 1, 2, 4, 8 bytes (the writer picks the
                     narrowest that holds the value)
    'f' 'd'          IEEE 754 float (4 bytes), double (8 bytes)
    's'              8-bit text up to a zero byte
    'u'              int32 byte count, then UTF-8 text (no terminator)
    'b' 'z'          int32 length, then bytes; 'z' bytes are a zlib stream
    'B' 'Z'          the same with an int64 length
"""

import struct
import sys
import zlib

MAGIC = b"\x00MBX"


class MbxError(Exception):
    pass


class Reader:
    def __init__(self, data):
        self.data = data
        self.pos = 0

    def take(self, count):
        if count < 0 or self.pos + count > len(self.data):
            raise MbxError("data ends inside a value at %d" % self.pos)
        chunk = self.data[self.pos:self.pos + count]
        self.pos += count
        return chunk

    def byte(self):
        return self.take(1)[0]

    def zstring(self):
        end = self.data.find(b"\x00", self.pos)
        if end < 0:
            raise MbxError("name without its zero byte at %d" % self.pos)
        chunk = self.data[self.pos:end]
        self.pos = end + 1
        return chunk

    def typed_value(self):
        """(kind, value) of one value: integers as int, texts as str,
        blocks as bytes ('z' blocks inflated)."""
        tag = chr(self.byte())
        if tag in "1248":
            size = int(tag)
            return "int%d" % (size * 8), int.from_bytes(self.take(size), "little", signed=True)
        if tag == "f":
            return "float", struct.unpack("<f", self.take(4))[0]
        if tag == "d":
            return "double", struct.unpack("<d", self.take(8))[0]
        if tag == "s":
            return "text", self.zstring().decode("latin-1")
        if tag == "u":
            (count,) = struct.unpack("<i", self.take(4))
            return "utf8", self.take(count).decode("utf-8", "surrogateescape")
        if tag in "bzBZ":
            fmt = "<i" if tag in "bz" else "<q"
            (count,) = struct.unpack(fmt, self.take(struct.calcsize(fmt)))
            block = self.take(count)
            if tag in "zZ":
                return "zbytes", zlib.decompress(block)
            return "bytes", block
        raise MbxError("unknown value tag %r" % tag)

    def value(self):
        """One value as the dump writes it."""
        kind, value = self.typed_value()
        if kind.startswith("int"):
            return "%s %d" % (kind, value)
        if kind in ("float", "double"):
            return "%s %r" % (kind, value)
        if kind in ("text", "utf8"):
            return "%s \"%s\"" % (kind, value)
        if kind == "zbytes":
            return "zbytes inflated %s" % value.hex()
        return "bytes %s" % value.hex()


class Element:
    def __init__(self, name, parent):
        self.name = name
        self.parent = parent
        self.attributes = {}  # lower-case name -> value
        self.value = None
        self.children = []

    def walk(self):
        yield self
        for child in self.children:
            yield from child.walk()


def commands(data):
    """Yields (command, reader) over one document (plain or compressed MBX),
    checking that elements nest and that '~' ends the top element."""
    if data[:1] == b"\x78":
        data = zlib.decompress(data)
    if data[:4] != MAGIC:
        raise MbxError("not an MBX document")
    reader = Reader(data[4:])
    depth = 0
    while True:
        command = chr(reader.byte())
        if command == "X":
            depth += 1
        elif command in "AV":
            if depth == 0:
                raise MbxError("%r before the first element" % command)
        elif command == "/":
            if depth <= 1:
                raise MbxError("'/' ends the top element")
            depth -= 1
        elif command == "~":
            if depth != 1:
                raise MbxError("'~' while a child element is open")
        else:
            raise MbxError("unknown command %r" % command)
        yield command, reader, depth
        if command == "~":
            return


def parse(data):
    """The top element of one document, as a tree of Element."""
    current = None
    for command, reader, _ in commands(data):
        if command == "X":
            element = Element(reader.zstring().decode("utf-8"), current)
            if current is not None:
                current.children.append(element)
            current = element
        elif command == "A":
            name = reader.zstring().decode("latin-1")
            current.attributes[name.lower()] = reader.typed_value()[1]
        elif command == "V":
            current.value = reader.typed_value()[1]
        elif command == "/":
            current = current.parent
    return current


def decode(data):
    """Returns the dump of one document (plain or compressed MBX)."""
    lines = []
    for command, reader, depth in commands(data):
        indent = "  " * (depth - 1)
        if command == "X":
            lines.append(indent + reader.zstring().decode("utf-8"))
        elif command == "A":
            name = reader.zstring().decode("latin-1")
            lines.append(indent + "  @%s %s" % (name, reader.value()))
        elif command == "V":
            lines.append(indent + "  = %s" % reader.value())
    return "\n".join(lines) + "\n"


def main(argv):
    expect = None
    files = []
    args = iter(argv)
    for arg in args:
        if arg == "--expect":
            expect = open(next(args), encoding="utf-8").read()
        else:
            files.append(arg)
    status = 0
    for name in files:
        with open(name, "rb") as handle:
            dump = decode(handle.read())
        if expect is None:
            sys.stdout.write(dump)
        elif dump != expect:
            sys.stdout.write("%s differs from the expected dump:\n%s" % (name, dump))
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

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

    def value(self):
        tag = chr(self.byte())
        if tag in "1248":
            size = int(tag)
            number = int.from_bytes(self.take(size), "little", signed=True)
            return "int%d %d" % (size * 8, number)
        if tag == "f":
            return "float %r" % struct.unpack("<f", self.take(4))[0]
        if tag == "d":
            return "double %r" % struct.unpack("<d", self.take(8))[0]
        if tag == "s":
            return "text \"%s\"" % self.zstring().decode("latin-1")
        if tag == "u":
            (count,) = struct.unpack("<i", self.take(4))
            return "utf8 \"%s\"" % self.take(count).decode("utf-8")
        if tag in "bzBZ":
            fmt = "<i" if tag in "bz" else "<q"
            (count,) = struct.unpack(fmt, self.take(struct.calcsize(fmt)))
            block = self.take(count)
            if tag in "zZ":
                return "zbytes inflated %s" % zlib.decompress(block).hex()
            return "bytes %s" % block.hex()
        raise MbxError("unknown value tag %r" % tag)


def decode(data):
    """Returns the dump of one document (plain or compressed MBX)."""
    if data[:1] == b"\x78":
        data = zlib.decompress(data)
    if data[:4] != MAGIC:
        raise MbxError("not an MBX document")
    reader = Reader(data[4:])
    lines = []
    depth = 0
    while True:
        command = chr(reader.byte())
        indent = "  " * (depth - 1)
        if command == "X":
            depth += 1
            lines.append("  " * (depth - 1) + reader.zstring().decode("utf-8"))
        elif command == "A":
            name = reader.zstring().decode("latin-1")
            lines.append(indent + "  @%s %s" % (name, reader.value()))
        elif command == "V":
            lines.append(indent + "  = %s" % reader.value())
        elif command == "/":
            if depth <= 1:
                raise MbxError("'/' ends the top element")
            depth -= 1
        elif command == "~":
            if depth != 1:
                raise MbxError("'~' while a child element is open")
            return "\n".join(lines) + "\n"
        else:
            raise MbxError("unknown command %r" % command)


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

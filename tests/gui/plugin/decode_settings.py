#!/usr/bin/env python3
"""Decodes a settings line: "$", the Base64 of plain MBX, CR LF.

The Base64 alphabet is the standard one with "-" in place of "/". MBX is
the magic 00 'M' 'B' 'X' and a command stream: 'X' name 0 opens an element,
'A' name 0 v adds an attribute, 'V' v sets the element's value, '/' ends an
element, '~' the top element and the document. A variant v is a tag and
its bytes: '1' '2' '4' '8' signed little-endian integers of that many
bytes, 'f' and 'd' IEEE floats, 's' Latin-1 bytes up to a 0, 'u' a 32-bit
count and UTF-8, 'b'/'z' a 32-bit count and bytes.

    decode_settings.py [--clipboard] FILE

With --clipboard FILE holds a clipboard text instead: "$" and the Base64
(either alphabet) of a zlib stream whose content is the same MBX, with or
without a line end.

Prints one line per element, "<depth spaces>name a=v ..." with the values
as Python writes them (integers, floats by repr, texts as they are), and
exits 0; any departure from the format is reported on standard error and
exits 1.
"""
import base64
import struct
import sys
import zlib


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def variant(data, pos):
    tag = chr(data[pos])
    pos += 1
    sizes = {"1": ("<b", 1), "2": ("<h", 2), "4": ("<i", 4), "8": ("<q", 8), "f": ("<f", 4), "d": ("<d", 8)}
    if tag in sizes:
        form, size = sizes[tag]
        (value,) = struct.unpack_from(form, data, pos)
        return value, pos + size
    if tag == "s":
        end = data.index(b"\x00", pos)
        return data[pos:end].decode("latin-1"), end + 1
    if tag == "u":
        (count,) = struct.unpack_from("<i", data, pos)
        return data[pos + 4:pos + 4 + count].decode("utf-8"), pos + 4 + count
    if tag in "bz":
        (count,) = struct.unpack_from("<i", data, pos)
        return "<%d bytes>" % count, pos + 4 + count
    fail("unknown variant tag %r at %d" % (tag, pos - 1))


def name(data, pos):
    end = data.index(b"\x00", pos)
    return data[pos:end].decode("latin-1"), end + 1


def unpack(raw, clipboard):
    """The MBX bytes of a settings file, or of a clipboard text."""
    if clipboard:
        text = raw[:-2] if raw.endswith(b"\r\n") else raw[:-1] if raw.endswith(b"\n") else raw
        if not text.startswith(b"$") or b"\n" in text or b"\r" in text:
            fail("not one '$' line: %r" % raw[:20])
    else:
        if not raw.startswith(b"$") or not raw.endswith(b"\r\n") or raw.count(b"\n") != 1:
            fail("not one '$' line ending in CR LF: %r" % raw[:20])
        text = raw[:-2]
    try:
        data = base64.b64decode(text[1:].replace(b"-", b"/"), validate=True)
    except ValueError as e:
        fail("not Base64: %s" % e)
    if clipboard:
        try:
            data = zlib.decompress(data)
        except zlib.error as e:
            fail("not a zlib stream: %s" % e)
    return data


def main():
    arguments = sys.argv[1:]
    clipboard = arguments[:1] == ["--clipboard"]
    if clipboard:
        arguments = arguments[1:]
    if len(arguments) != 1:
        fail("usage: decode_settings.py [--clipboard] FILE")
    with open(arguments[0], "rb") as f:
        raw = f.read()
    mbx = unpack(raw, clipboard)
    if mbx[:4] != b"\x00MBX":
        fail("no MBX magic: %r" % mbx[:4])
    pos = 4
    depth = 0
    lines = []
    while True:
        if pos >= len(mbx):
            fail("the document does not end")
        command = chr(mbx[pos])
        pos += 1
        if command == "X":
            element, pos = name(mbx, pos)
            if lines:
                depth += 1
            lines.append([depth, element])
        elif command == "A":
            attribute, pos = name(mbx, pos)
            value, pos = variant(mbx, pos)
            lines[-1].append("%s=%s" % (attribute, value))
        elif command == "V":
            value, pos = variant(mbx, pos)
            lines[-1].append("value=%s" % value)
        elif command == "/":
            depth -= 1
        elif command == "~":
            break
        else:
            fail("unknown command %r at %d" % (command, pos - 1))
    if pos != len(mbx):
        fail("bytes after the document")
    for entry in lines:
        print(" " * entry[0] + " ".join(entry[1:]))


if __name__ == "__main__":
    main()

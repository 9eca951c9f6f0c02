#!/usr/bin/env python3
"""Checks the clipboard text of a preset manager's binary copy.

The text is "$" and the Base64 of a zlib stream whose content is plain MBX:
the magic 00 'M' 'B' 'X', then the command stream ('X' name 0 opens an
element, 'A' name 0 and a variant add an attribute, 's' text 0 is a text
variant, '/' ends an element, '~' the document). The check decodes it
independently of the plug-in and demands the top element and one text
attribute given on the command line.

    check_clipboard_preset.py FILE ELEMENT ATTRIBUTE VALUE

Exit status 0 when the file holds such a text, 1 otherwise (with the
reason on standard error).
"""
import base64
import sys
import zlib


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def main():
    if len(sys.argv) != 5:
        fail("usage: check_clipboard_preset.py FILE ELEMENT ATTRIBUTE VALUE")
    path, element, attribute, value = sys.argv[1:]
    with open(path, "rb") as f:
        text = f.read().strip()
    if not text.startswith(b"$"):
        fail("no leading $: %r" % text[:20])
    try:
        packed = base64.b64decode(text[1:], validate=True)
    except ValueError as e:
        fail("not Base64: %s" % e)
    try:
        mbx = zlib.decompress(packed)
    except zlib.error as e:
        fail("not a zlib stream: %s" % e)
    if mbx[:4] != b"\x00MBX":
        fail("no MBX magic: %r" % mbx[:4])
    top = b"X" + element.encode() + b"\x00"
    if mbx[4:4 + len(top)] != top:
        fail("top element is not %s: %r" % (element, mbx[4:4 + len(top)]))
    pair = b"A" + attribute.encode() + b"\x00s" + value.encode() + b"\x00"
    if pair not in mbx:
        fail("no %s=%s in %r" % (attribute, value, mbx))
    if not mbx.endswith(b"~"):
        fail("the document does not end: %r" % mbx[-4:])
    sys.exit(0)


if __name__ == "__main__":
    main()

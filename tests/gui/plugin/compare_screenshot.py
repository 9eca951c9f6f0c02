#!/usr/bin/env python3
"""Compares a PNG file with the pixels a window capture read back.

The PNG is decoded here from its format alone: the chunks (CRC checked),
IHDR of 8-bit RGB or RGBA, not interlaced, the zlib stream of every IDAT
and the five row filters (none, sub, up, average, Paeth). The capture is
a file of little-endian 32-bit words 0x??RRGGBB, row by row, of the
given width and height.

    compare_screenshot.py PNG CAPTURE WIDTH HEIGHT

Prints "<png width> <png height> <pixels whose red, green or blue
differ>" and exits 0; a file that departs from the format is reported on
standard error and exits 1.
"""
import struct
import sys
import zlib


def fail(reason):
    sys.stderr.write(reason + "\n")
    sys.exit(1)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def decode(data):
    """(width, height, rows of RGB triples) of a PNG file's bytes."""
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        fail("no PNG signature")
    at, idat, header = 8, b"", None
    while at < len(data):
        if at + 12 > len(data):
            fail("a cut chunk at %d" % at)
        (n,) = struct.unpack(">I", data[at:at + 4])
        tag, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        (crc,) = struct.unpack(">I", data[at + 8 + n:at + 12 + n])
        if zlib.crc32(tag + body) & 0xFFFFFFFF != crc:
            fail("bad CRC of %r" % tag)
        if tag == b"IHDR":
            header = struct.unpack(">2I5B", body)
        elif tag == b"IDAT":
            idat += body
        elif tag == b"IEND":
            break
        at += 12 + n
    if header is None:
        fail("no IHDR")
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace != 0:
        fail("not 8-bit RGB or RGBA without interlace: %r" % (header,))
    step = 3 if colour == 2 else 4
    stride = width * step
    raw = zlib.decompress(idat)
    if len(raw) != height * (stride + 1):
        fail("%d bytes of rows, not %d" % (len(raw), height * (stride + 1)))
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - step] if i >= step else 0
            b = previous[i]
            c = previous[i - step] if i >= step else 0
            if kind == 0:
                pass
            elif kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, c)) & 255
            else:
                fail("row %d has filter %d" % (y, kind))
        rows.append([tuple(line[x * step:x * step + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def main():
    if len(sys.argv) != 5:
        fail("usage: compare_screenshot.py PNG CAPTURE WIDTH HEIGHT")
    with open(sys.argv[1], "rb") as f:
        width, height, rows = decode(f.read())
    with open(sys.argv[2], "rb") as f:
        capture = f.read()
    cw, ch = int(sys.argv[3]), int(sys.argv[4])
    if len(capture) != cw * ch * 4:
        fail("the capture holds %d bytes, not %d" % (len(capture), cw * ch * 4))
    differing = 0
    for y in range(min(height, ch)):
        for x in range(min(width, cw)):
            (word,) = struct.unpack_from("<I", capture, (y * cw + x) * 4)
            shown = ((word >> 16) & 255, (word >> 8) & 255, word & 255)
            differing += rows[y][x] != shown
    differing += abs(width * height - cw * ch)
    print(width, height, differing)


if __name__ == "__main__":
    main()

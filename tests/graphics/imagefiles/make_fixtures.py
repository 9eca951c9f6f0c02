#!/usr/bin/env python3
"""Writes the image reader fixtures (PNG, TGA, MIMG bytes built by hand with
zlib and struct) and the pixels each must load as.

Every fixture is one line of fixtures.txt:
    file|reader|flag|expected
reader is png, jpg, tga, mimg or load (the load by extension); flag the
TGA expandPalette byte; expected the name of an .expect file, "error:" and
the exact message, or "loads" (no error; the pixels are the decoder's
choice). JPEG pixels may differ by 1 from their expectation (the decoder's
fixed-point colour conversion). An .expect file holds width, height and a
palette flag as 32-bit little-endian integers, then for palette images the
256 RGBA palette entries and the index bytes, else the RGBA pixels, rows
from the top.

    make_fixtures.py            rewrite the fixtures beside this script
    make_fixtures.py --check    fail when the committed files differ
"""

import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "fixtures")

STREAM_SHORT = "Could not read the required data from stream."
TGA_NO_HEADER = "Invalid file contents. No TGA header present."
TGA_BAD_HEADER = "Invalid file contents. Invalid TGA header."
TGA_CORRUPT = "TGA image file is corrupt."
PNG_ERROR = "Error loading a PNG file."
MIMG_CORRUPT = "MIMG file is corrupt."
MIMG_TYPE = "Unknown MIMG file type. Please update the software."

files = {}
lines = []


def expect_rgba(w, h, pixels):
    assert len(pixels) == w * h
    out = struct.pack("<iii", w, h, 0)
    for p in pixels:
        out += bytes(p)
    return out


def expect_palette(w, h, palette, indices):
    assert len(palette) == 256 and len(indices) == w * h
    out = struct.pack("<iii", w, h, 1)
    for p in palette:
        out += bytes(p)
    return out + bytes(indices)


def add(name, data, reader, expected, flag=0):
    files[name] = data
    if expected == "loads":
        lines.append("%s|%s|%d|loads" % (name, reader, flag))
    elif isinstance(expected, str):
        lines.append("%s|%s|%d|error:%s" % (name, reader, flag, expected))
    else:
        exp = name + ("." + str(flag) if flag else "") + ".expect"
        files[exp] = expected
        lines.append("%s|%s|%d|%s" % (name, reader, flag, exp))


# ---------------------------------------------------------------- PNG

def chunk(kind, payload):
    body = kind + payload
    return struct.pack(">I", len(payload)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def pack_row(samples, depth):
    """Samples of one row packed at the bit depth (big-endian for 16)."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", s) for s in samples)
    out = bytearray()
    per = 8 // depth
    for i in range(0, len(samples), per):
        byte = 0
        group = samples[i:i + per]
        for k, s in enumerate(group):
            byte |= s << (8 - depth * (k + 1))
        out.append(byte)
    return bytes(out)


CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}
ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


def png(w, h, depth, ctype, rows, extra=b"", interlace=0):
    """rows: list of h lists of w tuples of channel samples."""
    ch = CHANNELS[ctype]

    def scan(sub):
        raw = b""
        for row in sub:
            flat = [s for px in row for s in px]
            assert all(len(px) == ch for px in row)
            raw += b"\x00" + pack_row(flat, depth)
        return raw

    if interlace:
        raw = b""
        for x0, y0, dx, dy in ADAM7:
            sub = [[rows[y][x] for x in range(x0, w, dx)] for y in range(y0, h, dy)]
            sub = [r for r in sub if r]
            if sub:
                raw += scan(sub)
    else:
        raw = scan(rows)
    ihdr = struct.pack(">IIBBBBB", w, h, depth, ctype, 0, 0, interlace)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + extra + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def to8(v, depth):
    if depth == 16:
        return (v * 255 + 32767) // 65535  # rounded, as libpng's scaling
    return v * 255 // ((1 << depth) - 1)  # bit replication of small depths


def grey_ramp():
    return [(i, i, i, 255) for i in range(256)]


def png_fixtures():
    w, h = 5, 3
    for depth in (1, 2, 4, 8, 16):
        top = (1 << depth) - 1
        rows = [[((x * 7 + y * 3) * (top // 7 + 1) % (top + 1),) for x in range(w)] for y in range(h)]
        indices = [to8(rows[y][x][0], depth) for y in range(h) for x in range(w)]
        if depth == 16:
            rows = [[((x * 13107 + y * 21845 + 7) % 65536,) for x in range(w)] for y in range(h)]
            indices = [to8(rows[y][x][0], 16) for y in range(h) for x in range(w)]
        add("grey%d.png" % depth, png(w, h, depth, 0, rows), "png", expect_palette(w, h, grey_ramp(), indices))
    # A grey tRNS colour is not applied.
    rows = [[(x * 40 + y,) for x in range(w)] for y in range(h)]
    trns = chunk(b"tRNS", struct.pack(">H", 40))
    add("grey8_trns.png", png(w, h, 8, 0, rows, trns), "png",
        expect_palette(w, h, grey_ramp(), [x * 40 + y for y in range(h) for x in range(w)]))

    for depth in (8, 16):
        top = (1 << depth) - 1
        rows = [[((x * 9973 + y * 31) % (top + 1), (x * 40503 + y) % (top + 1), (y * 12345 + x * 777) % (top + 1))
                 for x in range(w)] for y in range(h)]
        px = [tuple(to8(s, depth) for s in rows[y][x]) + (255,) for y in range(h) for x in range(w)]
        add("rgb%d.png" % depth, png(w, h, depth, 2, rows), "png", expect_rgba(w, h, px))
        rows = [[rows[y][x] + ((x * 3001 + y * 50111) % (top + 1),) for x in range(w)] for y in range(h)]
        px = [tuple(to8(s, depth) for s in rows[y][x]) for y in range(h) for x in range(w)]
        add("rgba%d.png" % depth, png(w, h, depth, 6, rows), "png", expect_rgba(w, h, px))
        rows = [[((x * 50 + y * 7) % (top + 1), (x * 11 + y * 60) % (top + 1)) for x in range(w)] for y in range(h)]
        px = [(to8(rows[y][x][0], depth),) * 3 + (to8(rows[y][x][1], depth),) for y in range(h) for x in range(w)]
        add("greyalpha%d.png" % depth, png(w, h, depth, 4, rows), "png", expect_rgba(w, h, px))

    # Palette images: tRNS of 3 sets the alpha of entries 0 to 2 only;
    # entries past the PLTE stay opaque white.
    plte_colours = [(10 * i, 255 - 20 * i, 7 * i) for i in range(10)]
    plte = chunk(b"PLTE", b"".join(bytes(c) for c in plte_colours))
    trns = chunk(b"tRNS", bytes([0, 100, 200]))
    palette = [(255, 255, 255, 255)] * 256
    for i, c in enumerate(plte_colours):
        palette[i] = c + (255,)
    translucent = list(palette)
    for i, a in enumerate([0, 100, 200]):
        translucent[i] = translucent[i][:3] + (a,)
    for depth in (4, 8):
        rows = [[((x + y * w) % 10,) for x in range(w)] for y in range(h)]
        indices = [(x + y * w) % 10 for y in range(h) for x in range(w)]
        add("palette%d_trns.png" % depth, png(w, h, depth, 3, rows, plte + trns), "png",
            expect_palette(w, h, translucent, indices))
    # A 1-bit image holds at most two PLTE entries.
    plte2 = chunk(b"PLTE", b"".join(bytes(c) for c in plte_colours[:2]))
    palette2 = [(255, 255, 255, 255)] * 256
    palette2[:2] = palette[:2]
    rows = [[((x + y) % 2,) for x in range(w)] for y in range(h)]
    add("palette1.png", png(w, h, 1, 3, rows, plte2), "png",
        expect_palette(w, h, palette2, [(x + y) % 2 for y in range(h) for x in range(w)]))

    # Interlaced (Adam7) RGBA and grey, 11 x 9 so that every pass has pixels.
    iw, ih = 11, 9
    rows = [[(x * 20, y * 25, (x * y) % 256, 255 - x - y) for x in range(iw)] for y in range(ih)]
    add("rgba8_interlaced.png", png(iw, ih, 8, 6, rows, interlace=1), "png",
        expect_rgba(iw, ih, [rows[y][x] for y in range(ih) for x in range(iw)]))
    rows = [[((x * 23 + y * 5) % 256,) for x in range(iw)] for y in range(ih)]
    add("grey8_interlaced.png", png(iw, ih, 8, 0, rows, interlace=1), "png",
        expect_palette(iw, ih, grey_ramp(), [rows[y][x][0] for y in range(ih) for x in range(iw)]))

    # Failures: cut short, bad signature, bad CRC, more pixels than the
    # bitmap bound (the header alone: nothing is allocated).
    good = png(w, h, 8, 6, [[(1, 2, 3, 4)] * w] * h)
    add("truncated.png", good[:len(good) - 20], "png", PNG_ERROR)
    add("not_a_png.png", b"GIF89a" + b"\x00" * 40, "png", PNG_ERROR)
    broken = bytearray(good)
    broken[29] ^= 0xFF  # inside the IHDR CRC
    add("bad_crc.png", bytes(broken), "png", PNG_ERROR)
    ihdr = struct.pack(">IIBBBBB", 16384, 8193, 8, 6, 0, 0, 0)
    huge = struct.pack(">IIBBBBB", 8192, 8192, 8, 6, 0, 0, 0)
    add("huge_short.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", huge) + chunk(b"IDAT", zlib.compress(b"\x00" * 64)) +
        chunk(b"IEND", b""), "png", PNG_ERROR)
    add("too_large.png", b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(b"\x00" * 64)) +
        chunk(b"IEND", b""), "png",
        "Image of 16384 x 8193 pixels is too large.")


# ---------------------------------------------------------------- TGA

def tga_header(w, h, depth, descriptor=0x20, mapped=0, itype=2, map_length=0, entry_bits=0, id_length=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, mapped, itype, 0, map_length, entry_bits, 0, 0, w, h, depth,
                       descriptor)


def tga_fixtures():
    w, h = 4, 3
    grey = [(x * 60 + y) for y in range(h) for x in range(w)]
    add("grey8.tga", tga_header(w, h, 8, itype=3) + bytes(grey), "tga",
        expect_rgba(w, h, [(g, g, g, 255) for g in grey]))

    words = [0xFFFF, 0x7C00, 0x03E0, 0x001F, 0x8000, 0x0000, 0x1234, 0xABCD, 0x4210, 0xC631, 0x7FFF, 0x8421]
    data = b"".join(struct.pack("<H", v) for v in words)
    px = [(((v >> 7) & 0xF8), ((v >> 2) & 0xF8), ((v << 3) & 0xF8) & 0xFF, ((v >> 8) & 0x80)) for v in words]
    assert px[0] == (248, 248, 248, 128) and px[1] == (248, 0, 0, 0)
    add("rgb16.tga", tga_header(w, h, 16) + data, "tga", expect_rgba(w, h, px))

    colours = [((x * 70 + y * 3) % 256, (y * 90 + x) % 256, (x * y * 17) % 256, (x * 40 + y * 80) % 256)
               for y in range(h) for x in range(w)]
    bgr = b"".join(bytes([c[2], c[1], c[0]]) for c in colours)
    bgra = b"".join(bytes([c[2], c[1], c[0], c[3]]) for c in colours)
    opaque = [c[:3] + (255,) for c in colours]
    add("rgb24.tga", tga_header(w, h, 24) + bgr, "tga", expect_rgba(w, h, opaque))
    add("rgba32.tga", tga_header(w, h, 32) + bgra, "tga", expect_rgba(w, h, colours))
    # An ID field is skipped.
    add("rgb24_id.tga", tga_header(w, h, 24, id_length=5) + b"hello" + bgr, "tga", expect_rgba(w, h, opaque))

    # Descriptor 0x00: the first stored row is the bottom row.
    flipped = [opaque[(h - 1 - y) * w + x] for y in range(h) for x in range(w)]
    add("rgb24_bottom.tga", tga_header(w, h, 24, descriptor=0x00) + bgr, "tga", expect_rgba(w, h, flipped))
    flipped32 = [colours[(h - 1 - y) * w + x] for y in range(h) for x in range(w)]
    add("rgba32_bottom.tga", tga_header(w, h, 32, descriptor=0x00) + bgra, "tga", expect_rgba(w, h, flipped32))

    # Run length: 0x83 repeats one pixel 4 times, 0x03 brings 4 literal ones;
    # a packet past the last pixel is cut there.
    a, b_ = (1, 2, 3), (200, 100, 50)
    lits = [(10, 20, 30), (40, 50, 60), (70, 80, 90), (11, 22, 33)]
    body = bytes([0x83]) + bytes(a[::-1]) + bytes([0x03]) + b"".join(bytes(c[::-1]) for c in lits)
    body += bytes([0x85]) + bytes(b_[::-1])  # 6 asked, 4 left
    px = [a + (255,)] * 4 + [c + (255,) for c in lits] + [b_ + (255,)] * 4
    add("rle24.tga", tga_header(w, h, 24, itype=10) + body, "tga", expect_rgba(w, h, px))
    body32 = bytes([0x8B, 5, 6, 7, 8])
    add("rle32_bottom.tga", tga_header(w, h, 32, itype=10, descriptor=0) + body32, "tga",
        expect_rgba(w, h, [(7, 6, 5, 8)] * 12))
    add("rle24_short.tga", tga_header(w, h, 24, itype=10) + bytes([0x83]) + bytes(a[::-1]), "tga", STREAM_SHORT)

    # Colour maps: 24-bit entries uncompressed, loaded both ways; unused
    # palette entries are opaque white.
    entries = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (9, 8, 7), (100, 150, 200)]
    cmap = b"".join(bytes(c[::-1]) for c in entries)
    idx = [(x * 2 + y) % 5 for y in range(h) for x in range(w)]
    head = tga_header(w, h, 8, mapped=1, itype=1, map_length=5, entry_bits=24)
    palette = [(255, 255, 255, 255)] * 256
    for i, c in enumerate(entries):
        palette[i] = c + (255,)
    add("mapped24.tga", head + cmap + bytes(idx), "tga", expect_palette(w, h, palette, idx))
    add("mapped24.tga", head + cmap + bytes(idx), "tga", expect_rgba(w, h, [palette[i] for i in idx]), flag=1)
    # 32-bit entries, run length, bottom first.
    entries32 = [(1, 2, 3, 4), (50, 60, 70, 0), (255, 128, 0, 128)]
    cmap32 = b"".join(bytes([c[2], c[1], c[0], c[3]]) for c in entries32)
    body = bytes([0x84, 2]) + bytes([0x02, 0, 1, 0]) + bytes([0x80, 1]) + bytes([0x01, 2, 2]) + bytes([0x81, 0])
    stored = [2] * 5 + [0, 1, 0] + [1] + [2, 2] + [0]
    palette32 = [(255, 255, 255, 255)] * 256
    for i, c in enumerate(entries32):
        palette32[i] = c
    flipped_idx = [stored[(h - 1 - y) * w + x] for y in range(h) for x in range(w)]
    head32 = tga_header(w, h, 8, descriptor=0, mapped=1, itype=9, map_length=3, entry_bits=32)
    add("mapped32_rle.tga", head32 + cmap32 + body, "tga", expect_palette(w, h, palette32, flipped_idx))
    add("mapped32_rle.tga", head32 + cmap32 + body, "tga",
        expect_rgba(w, h, [palette32[i] for i in flipped_idx]), flag=1)

    # Width 0: empty without an error.
    add("width0.tga", tga_header(0, 5, 24), "tga", expect_rgba(0, 0, []))
    # Other depths read nothing and stay white.
    add("depth15.tga", tga_header(2, 2, 15), "tga", expect_rgba(2, 2, [(255, 255, 255, 255)] * 4))

    # Failures.
    add("short_header.tga", tga_header(w, h, 24)[:17], "tga", TGA_NO_HEADER)
    add("map257.tga", tga_header(w, h, 8, mapped=1, itype=1, map_length=257, entry_bits=24), "tga", TGA_BAD_HEADER)
    add("map16bit.tga", tga_header(w, h, 8, mapped=1, itype=1, map_length=4, entry_bits=16), "tga", TGA_BAD_HEADER)
    add("map28bit.tga", tga_header(w, h, 8, mapped=1, itype=1, map_length=4, entry_bits=28), "tga", TGA_BAD_HEADER)
    add("map40bit.tga", tga_header(w, h, 8, mapped=1, itype=1, map_length=4, entry_bits=40), "tga", TGA_BAD_HEADER)
    add("mapped_short.tga", head + cmap + bytes(idx[:-1]), "tga", TGA_CORRUPT)
    add("mapped_short.tga", head + cmap + bytes(idx[:-1]), "tga", TGA_CORRUPT, flag=1)
    add("mapped_map_short.tga", head + cmap[:-1], "tga", STREAM_SHORT)
    add("mapped_rle_raw_short.tga", head32[:2] + bytes([9]) + head32[3:] + cmap32 + bytes([0x05, 1, 1]), "tga",
        TGA_CORRUPT)
    add("rgba32_short.tga", tga_header(w, h, 32) + bgra[:-1], "tga", TGA_CORRUPT)
    add("rgb24_short.tga", tga_header(w, h, 24) + bgr[:-1], "tga", STREAM_SHORT)
    add("too_large.tga", tga_header(65535, 65535, 24), "tga", "Image of 65535 x 65535 pixels is too large.")
    # Headers that promise far more than the bytes that follow fail before
    # the store is made.
    add("huge_short.tga", tga_header(8192, 8192, 24) + bgr, "tga", STREAM_SHORT)
    add("huge_short32.tga", tga_header(8192, 8192, 32) + bgra, "tga", TGA_CORRUPT)
    add("huge_short_rle.tga", tga_header(8192, 8192, 24, itype=10) + body32, "tga", STREAM_SHORT)


# ---------------------------------------------------------------- JPEG
# Baseline JPEGs of flat 8 x 8 blocks: every block carries only its DC
# term (quantiser 1), so a decoder's inverse transform reproduces the block's
# sample exactly and the expected pixels follow from the colour conversions
# alone (YCbCr and Adobe CMYK, as the JPEG and JFIF documents state them).

DC_BITS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))


def huffman_codes(bits, values):
    codes, code, k = {}, 0, 0
    for length in range(1, 17):
        for _ in range(bits[length - 1]):
            codes[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return codes


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def flush(self):
        while self.n:
            self.put(1, 1)
        return bytes(self.out)


def marker(code, payload):
    return bytes([0xFF, code]) + struct.pack(">H", len(payload) + 2) + payload


def jpeg(w, h, blocks, components, adobe=False):
    """blocks[by][bx] is a tuple of one sample per component (0..255)."""
    out = b"\xff\xd8"
    if adobe:
        out += marker(0xEE, b"Adobe" + struct.pack(">HHHB", 100, 0, 0, 0))
    else:
        out += marker(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
    out += marker(0xDB, b"\x00" + b"\x01" * 64)
    sof = struct.pack(">BHHB", 8, h, w, components)
    for c in range(components):
        sof += bytes([c + 1, 0x11, 0])
    out += marker(0xC0, sof)
    out += marker(0xC4, b"\x00" + bytes(DC_BITS) + bytes(DC_VALUES))
    out += marker(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00")  # one AC code: end of block
    sos = bytes([components])
    for c in range(components):
        sos += bytes([c + 1, 0x00])
    out += marker(0xDA, sos + b"\x00\x3f\x00")
    dc = huffman_codes(DC_BITS, DC_VALUES)
    bits = BitWriter()
    previous = [0] * components
    for row in blocks:
        for block in row:
            for c in range(components):
                value = 8 * (block[c] - 128)
                diff = value - previous[c]
                previous[c] = value
                size = abs(diff).bit_length()
                bits.put(*dc[size])
                if size:
                    bits.put(diff if diff > 0 else diff + (1 << size) - 1, size)
                bits.put(0, 1)  # end of block
    return out + bits.flush() + b"\xff\xd9"


def clamp(v):
    return max(0, min(255, v))


def ycc_to_rgb(y, cb, cr):
    return (clamp(round(y + 1.402 * (cr - 128))), clamp(round(y - 0.344136 * (cb - 128) - 0.714136 * (cr - 128))),
            clamp(round(y + 1.772 * (cb - 128))))


def expand_blocks(w, h, blocks, convert):
    return [convert(blocks[y // 8][x // 8]) + (255,) for y in range(h) for x in range(w)]


def jpeg_fixtures():
    w, h = 20, 16  # three blocks across, the last one cut
    grey = [[((bx * 90 + by * 40 + 7) % 256,) for bx in range(3)] for by in range(2)]
    data = jpeg(w, h, grey, 1)
    add("grey.jpg", data, "jpg", expect_rgba(w, h, expand_blocks(w, h, grey, lambda b: (b[0],) * 3)))
    ycc = [[(60 + bx * 60 + by * 10, 100 + bx * 30, 200 - by * 90 - bx * 20) for bx in range(3)] for by in range(2)]
    data = jpeg(w, h, ycc, 3)
    add("ycc.jpg", data, "jpg", expect_rgba(w, h, expand_blocks(w, h, ycc, lambda b: ycc_to_rgb(*b))))
    # Adobe CMYK without transform, stored inverted as Adobe writes it:
    # R = C * K / 255 and so on.
    cmyk = [[(255 - bx * 50, 200 + by * 50, 128 + bx * 20, 255 - by * 100) for bx in range(3)] for by in range(2)]
    data = jpeg(w, h, cmyk, 4, adobe=True)
    add("cmyk.jpg", data, "jpg",
        expect_rgba(w, h, expand_blocks(w, h, cmyk, lambda b: tuple(round(b[i] * b[3] / 255) for i in range(3)))))
    # Cut short inside the scan: the decoder supplies an end marker and
    # keeps what it has (the rest of the picture grey); an empty file fails.
    good = jpeg(w, h, grey, 1)
    files_truncated = good[:-10]
    add("truncated.jpg", files_truncated, "jpg", "loads")
    add("empty.jpg", b"", "jpg", "Error loading JPEG file - Empty input file")
    add("not_a_jpeg.jpg", b"\x89PNG\r\n\x1a\n" + b"\x00" * 30, "jpg",
        "Error loading JPEG file - Not a JPEG file: starts with 0x89 0x50")


# ---------------------------------------------------------------- MIMG

def mimg_header(w, h, itype, period=0, payload=0, alpha=0, magic=b"MIMG"):
    return magic + struct.pack("<iiiiii", w, h, period, itype, payload, alpha) + b"\xff" * 8


def mimg_fixtures():
    w, h = 3, 2
    px = [((x * 80 + y) % 256, (y * 100 + x) % 256, (x * y * 50 + 9) % 256, (x * 60 + y * 30) % 256)
          for y in range(h) for x in range(w)]
    bgra = b"".join(bytes([p[2], p[1], p[0], p[3]]) for p in px)
    add("type0.mimg", mimg_header(w, h, 0) + zlib.compress(bgra), "mimg", expect_rgba(w, h, px))
    add("type0_short.mimg", mimg_header(w, h, 0) + zlib.compress(bgra[:-1]), "mimg", STREAM_SHORT)
    add("header35.mimg", mimg_header(w, h, 0)[:35], "mimg", STREAM_SHORT)
    add("magic.mimg", mimg_header(w, h, 0, magic=b"MIMH") + zlib.compress(bgra), "mimg", MIMG_CORRUPT)
    add("width262145.mimg", mimg_header(262145, 1, 0), "mimg", MIMG_CORRUPT)
    add("height_minus1.mimg", mimg_header(1, -1, 0), "mimg", MIMG_CORRUPT)
    add("width262144_height0.mimg", mimg_header(262144, 0, 0), "mimg", expect_rgba(0, 0, []))
    add("type3.mimg", mimg_header(w, h, 3), "mimg", MIMG_TYPE)
    add("too_large.mimg", mimg_header(262144, 257, 0), "mimg", "Image of 262144 x 257 pixels is too large.")
    add("huge_short.mimg", mimg_header(8192, 8192, 0) + zlib.compress(b"\0" * 1000), "mimg", STREAM_SHORT)

    grey = [[(77,)]]
    jw, jh = 2, 3
    data = jpeg(jw, jh, grey, 1)
    add("type1.mimg", mimg_header(jw, jh, 1) + data, "mimg", expect_rgba(jw, jh, [(77, 77, 77, 255)] * 6))
    stored = [10, 200, 128, 129, 0, 255]
    for period in (0, 1, 3, 5):
        alpha = list(stored)
        band = period * jw
        if period > 0 and band < jw * jh:
            for i in range(band, jw * jh):
                alpha[i] = (stored[i] + alpha[i % band] - 128) % 256
        if period == 1:
            assert alpha == [10, 200, 10, 201, 138, 71]
        plane = zlib.compress(bytes(stored))
        record = mimg_header(jw, jh, 2, period, len(data), len(plane)) + data + plane + b"trailing"
        add("type2_period%d.mimg" % period, record, "mimg", expect_rgba(jw, jh, [(77, 77, 77, a) for a in alpha]))
    plane = zlib.compress(bytes(stored[:-1]))
    add("type2_alpha_short.mimg", mimg_header(jw, jh, 2, 0, len(data), len(plane)) + data + plane, "mimg",
        STREAM_SHORT)


def main():
    png_fixtures()
    tga_fixtures()
    jpeg_fixtures()
    mimg_fixtures()
    files["fixtures.txt"] = ("\n".join(lines) + "\n").encode()
    check = "--check" in sys.argv
    bad = []
    if not check:
        os.makedirs(OUT, exist_ok=True)
    for name, data in sorted(files.items()):
        path = os.path.join(OUT, name)
        if check:
            try:
                with open(path, "rb") as f:
                    if f.read() != data:
                        bad.append(name)
            except OSError:
                bad.append(name)
        else:
            with open(path, "wb") as f:
                f.write(data)
    if bad:
        print("fixtures differ from their generator: " + ", ".join(bad))
        return 1
    print("%d fixture files %s" % (len(files), "match" if check else "written"))
    return 0


if __name__ == "__main__":
    sys.exit(main())

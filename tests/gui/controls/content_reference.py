#!/usr/bin/env python3
"""Expected pixels of a window of colour boxes and highlighted
"nobackground" controls, from the content controls' rules:

  contrast   of a colour: m = max(R, G, B); m = 0 gives white, m < 128
             each of R, G, B times 255 / m (integer division), m >= 128
             black; alpha kept.
  colour box fill colour: the own colour when its alpha is not 0, else the
             style's "shape" colour; its alpha a becomes
             b = (opacity (a + 1)) >> 8, then ((b + 1) s) >> 8 with s the
             alpha of "shape"; the fill covers the box shrunk by its inset.
  pixels     AlphaBlend of a fill: weight k = ((A + 1) 255) >> 8, each of
             R, G, B d -> d at k = 0, x at k = 255, else
             (d (255 - k) + x k) >> 8; the target's A stays.

The file (little-endian): b"DCCONT01", u32 width, u32 height, 4 bytes
background, u32 box count and each box (i32 x1 y1 x2 y2, u8 opacity, 4
bytes own colour, 4 bytes shape colour, i32 inset, 4 bytes expected fill
colour), u32 highlight count and each (i32 x1 y1 x2 y2, 4 bytes shape,
4 bytes expected contrast), then width x height RGBA bytes.
"""
import argparse
import struct

import numpy as np

WIDTH, HEIGHT = 64, 24
BACKGROUND = (30, 30, 30, 255)

# (opacity, own colour, shape colour, inset)
BOXES = [
    (255, (255, 0, 0, 0), (0, 0, 255, 255), 0),
    (255, (255, 0, 0, 255), (9, 9, 9, 255), 0),
    (200, (0, 200, 0, 128), (9, 9, 9, 255), 0),
    (255, (0, 0, 200, 255), (9, 9, 9, 128), 1),
    (90, (10, 220, 30, 60), (9, 9, 9, 200), 0),
    (0, (250, 250, 250, 255), (9, 9, 9, 255), 0),
    (255, (250, 250, 250, 255), (9, 9, 9, 0), 2),
]
HIGHLIGHTS = [(40, 20, 0, 255), (200, 10, 10, 255), (0, 0, 0, 255), (100, 60, 127, 90), (1, 0, 0, 255)]


def contrast(c):
    r, g, b, a = c
    m = max(r, g, b)
    if m == 0:
        return (255, 255, 255, a)
    if m >= 128:
        return (0, 0, 0, a)
    return (r * 255 // m, g * 255 // m, b * 255 // m, a)


def box_colour(opacity, own, shape):
    colour = own if own[3] != 0 else shape
    b = (opacity * (colour[3] + 1)) >> 8
    return (colour[0], colour[1], colour[2], ((b + 1) * shape[3]) >> 8)


def mix(d, x, k):
    if k == 0:
        return d
    if k == 255:
        return x
    return (d * (255 - k) + x * k) >> 8


def fill(target, rect, rgba):
    x1, y1, x2, y2 = rect
    k = ((rgba[3] + 1) * 255) >> 8
    for y in range(y1, y2 + 1):
        for x in range(x1, x2 + 1):
            for c in range(3):
                target[y, x, c] = mix(int(target[y, x, c]), int(rgba[c]), k)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    target = np.zeros((HEIGHT, WIDTH, 4), dtype=np.uint8)
    target[:, :] = BACKGROUND
    out = bytearray(b"DCCONT01")
    out += struct.pack("<II", WIDTH, HEIGHT) + bytes(BACKGROUND)
    out += struct.pack("<I", len(BOXES))
    for i, (opacity, own, shape, inset) in enumerate(BOXES):
        rect = (1 + 9 * i, 1, 8 + 9 * i, 8)
        colour = box_colour(opacity, own, shape)
        fill(target, (rect[0] + inset, rect[1] + inset, rect[2] - inset, rect[3] - inset), colour)
        out += struct.pack("<4iB", *rect, opacity) + bytes(own) + bytes(shape)
        out += struct.pack("<i", inset) + bytes(colour)
    out += struct.pack("<I", len(HIGHLIGHTS))
    for i, shape in enumerate(HIGHLIGHTS):
        rect = (1 + 9 * i, 12, 8 + 9 * i, 19)
        colour = contrast(shape)
        fill(target, rect, colour)
        out += struct.pack("<4i", *rect) + bytes(shape) + bytes(colour)
    out += target.tobytes()
    with open(args.output, "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()

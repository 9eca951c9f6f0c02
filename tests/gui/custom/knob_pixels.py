#!/usr/bin/env python3
"""Composes the skinned knobs and buttons that MCustomKnobPixelsTest painted
with the software drawer again from their source images, with numpy and the
blit models of tests/graphics/reference (never from the C++ code), and
compares: at most 1 apart in every channel.

Each scene: the variant a control of width W takes (the half-sized copy
when W is at most half the image's width + 2, else the image itself); the
main picture's frame i = nearest((n - 1) r), ties to even, of height
h / n, blended whole over an opaque backdrop (40, 50, 60) (AlphaBlend, weight
((A + 1) * 255) >> 8); then the arc image over it where the direction from
the centre lies between A o + b and A r + b, A = 2 pi - 2 b (b the base
angle), clockwise from straight down.

The file (little-endian): b"DCKNOBP1", u32 scene count, then per scene f64
scale, ratio, origin, base angle, i32 frame count, and three images (u32
width, u32 height, RGBA bytes): the main image, the arc image (0 x 0 when
none) and the picture.

    /usr/bin/python3 tests/gui/custom/knob_pixels.py FILE
"""
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "graphics", "reference"))
from bitmap_ref import half_sized  # noqa: E402
from stretch_ref import arc, combine  # noqa: E402

ALPHA_BLEND = 1
BACKDROP = (40, 50, 60, 255)


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, fmt):
        values = struct.unpack_from("<" + fmt, self.data, self.at)
        self.at += struct.calcsize("<" + fmt)
        return values

    def image(self):
        w, h = self.take("II")
        n = w * h * 4
        pixels = np.frombuffer(self.data, dtype=np.uint8, count=n, offset=self.at)
        self.at += n
        return pixels.reshape(h, w, 4).astype(np.int64)


def variant(img, width):
    h, w = img.shape[:2]
    if w % 2 == 0 and h % 2 == 0 and w // 2 + 2 >= width:
        return half_sized(img)
    return img


def compose(scale, ratio, origin, base, count, main, arc_image, size):
    height, width = size
    picture = np.zeros((height, width, 4), dtype=np.int64)
    picture[...] = BACKDROP
    everything = (0, 0, width - 1, height - 1)
    if main.size:
        b = variant(main, width)
        n = max(1, count)
        fh = b.shape[0] // n
        i = int(np.rint((n - 1) * ratio))
        frame = b[i * fh:i * fh + fh, :, :]
        assert frame.shape[:2] == (height, width), (frame.shape, size)
        ys, xs = np.mgrid[0:height, 0:width]
        combine(picture, ys.ravel(), xs.ravel(), frame.reshape(-1, 4), 255, ALPHA_BLEND)
    if arc_image.size:
        b = variant(arc_image, width)
        span = 2 * math.pi - 2 * base
        arc(picture, b, everything, (0, 0, b.shape[1] - 1, b.shape[0] - 1), span * origin + base,
            span * ratio + base, 255, everything, ALPHA_BLEND)
    return picture


def main():
    with open(sys.argv[1], "rb") as f:
        reader = Reader(f.read())
    if reader.data[:8] != b"DCKNOBP1":
        print("not a knob pixel file")
        return 1
    reader.at = 8
    (count,) = reader.take("I")
    worst = 0
    for scene in range(count):
        scale, ratio, origin, base = reader.take("dddd")
        (frames,) = reader.take("i")
        main_image, arc_image, painted = reader.image(), reader.image(), reader.image()
        expected = compose(scale, ratio, origin, base, frames, main_image, arc_image, painted.shape[:2])
        diff = int(np.abs(expected - painted).max()) if painted.size else 0
        drawn = int((painted != np.array(BACKDROP)).any(axis=2).sum())
        print(f"scene {scene}: scale {scale} ratio {ratio} origin {origin}: {drawn} pixels drawn, "
              f"largest difference {diff}")
        if drawn == 0:
            print("  nothing was drawn")
            return 1
        worst = max(worst, diff)
    return 0 if worst <= 1 and count > 0 else 1


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The expected pixels of one full paint pass over a window of overlapping
controls, written with numpy from the painting rules alone (never from the
C++ code).

The rules:
  - every control has a frame of BORDER pixels on each side; its client
    area is its rectangle inset by the frame;
  - a sub-control's position is relative to the top-left corner of its
    parent's client area;
  - the part of a control that is painted (its visible rectangle) is its
    rectangle cut to its parent's client area and to its parent's visible
    rectangle;
  - a control is painted before its sub-controls, sub-controls in list
    order, so later ones cover earlier ones; a hidden control, a control
    with no width or height and a control of type "empty" paint nothing;
    the first two hide their sub-controls too, an empty one does not;
  - painting a control fills its visible rectangle with its background
    colour and then, unless its background answered false, the part of its
    client area inside the visible rectangle with its foreground colour.
The window starts opaque white. The scene is the one
tests/gui/core/MControlPaintTest.cpp builds; the file written is two
little-endian 32-bit words (width, height) followed by the pixels, RGBA,
row by row.
"""
import argparse
import struct
import sys

import numpy as np

BORDER = 2

# name, parent, position, size, background, foreground, flags
SCENE = [
    ("W", None, (0, 0), (60, 40), (200, 30, 30), (150, 20, 20), ""),
    ("A", "W", (3, 3), (24, 16), (30, 200, 30), (20, 150, 20), ""),
    ("A1", "A", (14, 6), (20, 12), (220, 220, 20), (180, 180, 10), ""),
    ("B", "W", (16, 10), (22, 18), (30, 30, 200), (20, 20, 150), ""),
    ("H", "W", (0, 0), (50, 30), (255, 255, 255), (0, 0, 0), "hidden"),
    ("H1", "H", (1, 1), (8, 8), (0, 255, 0), (0, 255, 0), ""),
    ("E", "W", (40, 2), (14, 30), (255, 255, 0), (255, 255, 0), "empty"),
    ("E1", "E", (1, 1), (8, 8), (200, 100, 0), (150, 70, 0), ""),
    ("N", "W", (40, 20), (12, 12), (100, 100, 100), (0, 0, 0), "nobackground"),
    ("Z", "W", (1, 30), (0, 5), (0, 0, 255), (0, 0, 255), ""),
    ("Z1", "Z", (0, 0), (4, 4), (255, 0, 255), (255, 0, 255), ""),
]


def intersect(a, b):
    return (max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3]))


def empty(r):
    return r[2] < r[0] or r[3] < r[1]


def fill(image, r, colour):
    if empty(r):
        return
    image[r[1]:r[3] + 1, r[0]:r[2] + 1, 0:3] = colour
    image[r[1]:r[3] + 1, r[0]:r[2] + 1, 3] = 255


def render():
    controls = {c[0]: c for c in SCENE}
    width, height = controls["W"][3]
    image = np.full((height, width, 4), 255, dtype=np.uint8)
    rects = {}  # window coordinates: rect, client, visible

    def paint(name):
        _, parent, pos, size, background, foreground, flags = controls[name]
        if "hidden" in flags or size[0] <= 0 or size[1] <= 0:
            return
        if parent is None:
            rect = (pos[0], pos[1], pos[0] + size[0] - 1, pos[1] + size[1] - 1)
            visible = rect
        else:
            p_rect, p_client, p_visible = rects[parent]
            x, y = p_client[0] + pos[0], p_client[1] + pos[1]
            rect = (x, y, x + size[0] - 1, y + size[1] - 1)
            visible = intersect(intersect(rect, p_client), p_visible)
        client = (rect[0] + BORDER, rect[1] + BORDER, rect[2] - BORDER, rect[3] - BORDER)
        rects[name] = (rect, client, visible)
        if "empty" not in flags and not empty(visible):
            fill(image, visible, background)
            if "nobackground" not in flags:
                fill(image, intersect(client, visible), foreground)
        for child in SCENE:
            if child[1] == name:
                paint(child[0])

    paint("W")
    return image


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    image = render()
    with open(args.output, "wb") as out:
        out.write(struct.pack("<II", image.shape[1], image.shape[0]))
        out.write(image.tobytes())
    return 0


if __name__ == "__main__":
    sys.exit(main())

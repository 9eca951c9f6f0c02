#!/usr/bin/env python3
"""Expected pixels of the graph editor's even grid and zoom rectangle, from
the editor's painting rules (numpy, independent of the C++ code):

  grid       a field of W = 241 by H = 121 pixels on opaque black with both
             grids and the field edges, label steps sx = 60, sy = 30 and
             four subdivisions: columns at left + j W / N for
             N = max(1, sx / sy) 4 (W / sx) = 32, rows at
             bottom - j H / M for M = max(1, sy / sx) 4 (H / sy) = 16, every
             4th one major; the field edges along the bottom row and the
             left column.
  colours    shape S; contrast C(S): white for a brightest channel m of 0,
             black for m >= 128, else each channel 255 m^-1 (integer);
             major C(S) at ((A + 1) 70) / 256, minor at ((A + 1) 35) / 256,
             units S at ((A + 1) 140) / 256.
  rectangle  a 101 by 101 field, the drag from (0.2, 0.7) to (0.6, 0.3):
             columns round(0.2 100) .. round(0.6 100), rows from the top
             round(100 - 70) .. round(100 - 30); blue (0, 0, 255, 255) at
             ((255 + 1) 50) / 256 inside, the outline opaque (4, 0, 0).
  blending   AlphaBlend of alpha A over d: k = ((A + 1) 255) >> 8, then
             (d (255 - k) + x k) >> 8.

Output lines (pixels relative to the field's top-left corner):
  shape r g b                 a grid scene of that shape colour
  pixel x y r g b             one pixel of that scene
  rectangle x1 y1 x2 y2       the zoom rectangle scene
  pixel ...                   its pixels
  end
Sample pixels lie on one primitive each (or on none), over black.
"""

import argparse

import numpy as np


def blend(d, x, a):
    k = ((a + 1) * 255) >> 8
    return (np.asarray(d, dtype=np.int64) * (255 - k) + np.asarray(x, dtype=np.int64) * k) >> 8


def contrast(c):
    m = int(max(c))
    if m == 0:
        return np.array([255, 255, 255])
    if m >= 128:
        return np.array([0, 0, 0])
    return (np.asarray(c, dtype=np.int64) * 255) // m


def grid_lines(extent, cells):
    return [(j * extent // cells, j % 4 == 0) for j in range(1, cells)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    out = parser.parse_args().output
    lines = []
    black = np.zeros(3, dtype=np.int64)
    w, h, sx, sy, sub = 241, 121, 60, 30, 4
    columns = grid_lines(w, max(1, sx // sy) * sub * (w // sx))
    rows = grid_lines(h, max(1, sy // sx) * sub * (h // sy))
    column_set = {x for x, _ in columns}
    row_set = {h - 1 - y for y, _ in rows}
    for shape in ([200, 100, 50], [100, 50, 0], [0, 0, 0]):
        c = contrast(shape)
        major = blend(black, c, (256 * 70) // 256)
        minor = blend(black, c, (256 * 35) // 256)
        units = blend(black, shape, (256 * 140) // 256)
        lines.append("shape %d %d %d" % tuple(shape))
        row = next(y for y in range(1, h) if y not in row_set)
        for x, is_major in columns:
            lines.append("pixel %d %d %d %d %d" % ((x, row) + tuple(major if is_major else minor)))
        for x in range(1, w - 1):
            if x not in column_set:
                lines.append("pixel %d %d 0 0 0" % (x, row))
        column = next(x for x in range(1, w) if x not in column_set)
        for y, is_major in rows:
            lines.append("pixel %d %d %d %d %d" % ((column, h - 1 - y) + tuple(major if is_major else minor)))
        lines.append("pixel %d %d %d %d %d" % ((column, h - 1) + tuple(units)))
        lines.append("pixel %d %d %d %d %d" % ((0, row) + tuple(units)))
    x1, x2 = int(round(0.2 * 100)), int(round(0.6 * 100))
    y1, y2 = int(round(100 - 70)), int(round(100 - 30))
    lines.append("rectangle %d %d %d %d" % (x1, y1, x2, y2))
    inside = blend(black, [0, 0, 255], (256 * 50) // 256)
    lines.append("pixel %d %d %d %d %d" % ((x1 + 20, y1 + 10) + tuple(inside)))
    for x, y in ((x1, y1 + 10), (x2, y1 + 10), (x1 + 20, y1), (x1 + 20, y2)):
        lines.append("pixel %d %d 4 0 0" % (x, y))
    for x, y in ((x1 - 1, y1 + 10), (x2 + 1, y1 + 10), (x1 + 20, y1 - 1), (x1 + 20, y2 + 1)):
        lines.append("pixel %d %d 0 0 0" % (x, y))
    lines.append("end")
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

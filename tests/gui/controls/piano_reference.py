#!/usr/bin/env python3
"""Expected key rectangles of the piano control, from the one-octave table
(right edges of each key's upper and lower part in units of which an
octave spans 112, and whether the key is black) and the keyboard's
geometry, for a client rectangle (x1, y1)-(x2, y2) of width W:

  stretched   q = W / (count 112 div 12) in floating point,
              X0(o) = x1 + nearest(o 112 q), X(u) = x1 + nearest((o 112 + u) q)
  scrolling   X0(o) = x1 - p z + o CSX(112 z), X(u) = X0(o) + CSX(u) z
  rows        yb = y2 - 14 with labels (y2 without), ym = y1 + 2 (yb - y1) div 3
  upper       left X0(o) for C, else X(previous upper right) + 1; right
              X(upper right), one less for E and B; rows y1..ym
  lower       white keys only: left X0(o) for C, else X(previous lower
              right) + 1; right X(lower right) - 1; rows ym + 1..yb

nearest rounds halves to even (numpy's rint). One line per scene: its name,
mode, count, zoom, position, standard scale, x1 y1 x2 y2, then one line per
key: key x1 y1 x2 y2 of the upper and of the lower rectangle (0 0 -1 -1
for none).
"""
import argparse

import numpy as np

# semitone: upper right, lower right, black
OCTAVE = np.array([(9, 15, 0), (19, 15, 1), (27, 31, 0), (37, 31, 1), (46, 46, 0), (55, 62, 0),
                   (65, 62, 1), (73, 78, 0), (83, 78, 1), (91, 94, 0), (101, 94, 1), (110, 110, 0)],
                  dtype=np.int64)

# name, mode, key count, zoom, scroll position, standard scale, client rectangle
SCENES = [
    ("stretched128", 0, 128, 1, 0, 1, (0, 0, 299, 79)),
    ("stretched25", 0, 25, 1, 0, 1, (3, 2, 402, 61)),
    ("zoomer1", 2, 128, 1, 40, 1, (0, 0, 299, 59)),
    ("zoomer3", 2, 128, 3, 25, 1, (0, 0, 299, 59)),
    ("zoomer3scale2", 2, 128, 3, 7, 2, (0, 0, 299, 59)),
]


def rectangles(mode, count, zoom, position, scale, rect):
    x1, y1, x2, y2 = rect
    width = x2 - x1 + 1
    csx = lambda v: v * scale
    q = width / (count * 112 // 12)

    def octave_left(o):
        if mode == 0:
            return x1 + int(np.rint(o * 112 * q))
        return x1 - position * zoom + o * csx(112 * zoom)

    def unit_at(o, u):
        if mode == 0:
            return x1 + int(np.rint((o * 112 + u) * q))
        return octave_left(o) + csx(u) * zoom

    yb = y2 - 14
    ym = y1 + 2 * (yb - y1) // 3
    keys = []
    for k in range(count):
        o, s = divmod(k, 12)
        upper_right, lower_right, black = OCTAVE[s]
        gap = 1 if s in (4, 11) else 0
        left = octave_left(o) if s == 0 else unit_at(o, OCTAVE[s - 1][0]) + 1
        upper = (left, y1, unit_at(o, upper_right) - gap, ym)
        lower = (0, 0, -1, -1)
        if not black:
            left = octave_left(o) if s == 0 else unit_at(o, OCTAVE[s - 1][1]) + 1
            lower = (left, ym + 1, unit_at(o, lower_right) - 1, yb)
        keys.append((k,) + tuple(int(v) for v in upper) + tuple(int(v) for v in lower))
    return keys


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as out:
        for name, mode, count, zoom, position, scale, rect in SCENES:
            out.write(f"{name} {mode} {count} {zoom} {position} {scale} {' '.join(map(str, rect))}\n")
            for row in rectangles(mode, count, zoom, position, scale, rect):
                out.write(" ".join(map(str, row)) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Expected rows of the analyzer's curve, from the display rules (numpy,
independent of the C++ code).

The spectrum: 1024 points, point i at dB_i = -70 + 65 sin^2(pi i / 1023)
(so the ends fall below the floor). With the display floor F = -60 dB each
point's display ratio is r_i = clamp((dB_i - F) * (-1 / F), 0, 1).

The field: columns x1 .. x2 and rows y1 .. y2 (the scene in the test puts
the field at x1 = y1 = 0 and sizes it W x H). Column x shows the fraction
f = (x - x1) / (x2 - x1) of the axis, the point position p = f * 1023.
With points per pixel 1024 / (W + 1) between 1 and 3 the reader takes the
larger of the two points around p (j = min(floor(p), 1022): r_j, r_j+1);
below 1 it interpolates linearly. The curve's row is y2 - v (y2 - y1).

Output lines: "size W H", then "point x row" for every column.
"""

import argparse

import numpy as np

SCENES = ((400, 200), (1500, 150))
FLOOR = -60.0


def ratios():
    i = np.arange(1024, dtype=np.float64)
    db = (-70.0 + 65.0 * np.sin(np.pi * i / 1023.0) ** 2).astype(np.float32)
    return np.clip((db.astype(np.float64) - FLOOR) * (-1.0 / FLOOR), 0.0, 1.0)


def rows(width, height):
    r = ratios()
    x = np.arange(width)
    p = np.clip(x / (width - 1) * 1023.0, 0.0, 1023.0)
    j = np.minimum(np.floor(p).astype(int), 1022)
    per_pixel = 1024.0 / (width + 1)
    if per_pixel > 1.0:
        v = np.maximum(r[j], r[j + 1])
    else:
        t = p - j
        v = r[j] + (r[j + 1] - r[j]) * t
    return x, (height - 1) - v * (height - 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as out:
        for width, height in SCENES:
            out.write(f"size {width} {height}\n")
            x, y = rows(width, height)
            for column, row in zip(x, y):
                out.write(f"point {column} {row:.4f}\n")


if __name__ == "__main__":
    main()

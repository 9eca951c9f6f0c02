#!/usr/bin/env python3
"""Expected name tags of the marker lines, from the tag rules (numpy,
independent of the C++ code), for the name "Gain" of w by h pixels:

  vertical line x = 100 from y1 = 20 to y2 = 220:
    side -1: x1 = x - (w + 2), x2 = x;  0: x1 = x - (w + 2) / 2,
    x2 = x1 + w + 1;  1: x1 = x, x2 = x + w + 2.
    position 0: y2 = y1 + h + 7;  1: y1 = y2 - h - 7;  p: y1 = y1 -
    (h + 8) / 2 + round(p (y2 - y1 + 1)), y2 = y1 + h + 7.
    Tag {x1 - 2, y1 - 1, x2 + 2, y2 + 1}, text {x1, y1, x2, y2}.
  horizontal line y = 120 from x1 = 20 to x2 = 220:
    side -1: y1 = y, y2 = y + h + 2;  0: y1 = y - (h + 2) / 2,
    y2 = y1 + h + 1;  1: y1 = y - (h + 2), y2 = y.  l = (y2 - y1 + 1) / 2,
    mid = (y1 + y2) / 2; the polygon whose slanted or pointed end leans to
    the line, per side and position.

Halves are integer divisions toward zero, round is to nearest (no ties
occur at the positions used). Output lines:
  size w h
  v side position tx1 ty1 tx2 ty2 fx1 fy1 fx2 fy2
  h side position tx1 ty1 tx2 ty2 n x0 y0 ... (n points)
"""

import argparse

import numpy as np

W, H = 26, 15
SIDES = (-1, 0, 1)
POSITIONS = (0.0, 1.0, 0.375)


def half(v):
    return int(np.fix(v / 2))


def vertical(side, p, w=W, h=H, x=100, top=20, bottom=220):
    x1, x2, y1, y2 = x, x, top, bottom
    if side < 0:
        x1 = x - (w + 2)
    elif side == 0:
        x1 = x - half(w + 2)
        x2 = x1 + w + 1
    else:
        x2 = x + w + 2
    if p == 0:
        y2 = y1 + h + 7
    elif p == 1:
        y1 = y2 - h - 7
    else:
        y1 = y1 - half(h + 8) + int(np.rint(p * (y2 - y1 + 1)))
        y2 = y1 + h + 7
    return (x1, y1, x2, y2), (x1 - 2, y1 - 1, x2 + 2, y2 + 1)


def horizontal(side, p, w=W, h=H, y=120, left=20, right=220):
    x1, x2 = left, right
    if side < 0:
        y1, y2 = y, y + h + 2
    elif side == 0:
        y1 = y - half(h + 2)
        y2 = y1 + h + 1
    else:
        y1, y2 = y - (h + 2), y
    l = half(y2 - y1 + 1)
    mid = half(y1 + y2)
    if p == 0:
        xr = x1 + w + 7
        tail = {-1: [(xr, y2), (xr + l, y1)], 1: [(xr + l, y2), (xr, y1)],
                0: [(xr, y2), (xr + l, mid), (xr, y1)]}[side]
        return (x1, y1, xr, y2), [(x1, y1), (x1, y2)] + tail
    if p == 1:
        xl = x2 - w - 7
        tail = {-1: [(xl, y2), (xl - l, y1)], 1: [(xl - l, y2), (xl, y1)],
                0: [(xl, y2), (xl - l, mid), (xl, y1)]}[side]
        return (xl, y1, x2, y2), [(x2, y1), (x2, y2)] + tail
    a = x1 + int(np.rint(p * (x2 - x1 + 1))) - half(w + 8)
    b = a + w + 8
    points = {-1: [(a, y2), (b, y2), (b + l, y1), (a - l, y1)],
              0: [(a, y2), (b, y2), (b + l, mid), (b, y1), (a, y1), (a - l, mid)],
              1: [(a, y1), (b, y1), (b + l, y2), (a - l, y2)]}[side]
    return (a, y1, b, y2), points


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = [f"size {W} {H}"]
    for side in SIDES:
        for p in POSITIONS:
            text, fill = vertical(side, p)
            lines.append(" ".join(str(v) for v in ("v", side, p, *text, *fill)))
    for side in SIDES:
        for p in POSITIONS:
            text, points = horizontal(side, p)
            flat = [c for point in points for c in point]
            lines.append(" ".join(str(v) for v in ("h", side, p, *text, len(points), *flat)))
    with open(args.output, "w", encoding="ascii") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

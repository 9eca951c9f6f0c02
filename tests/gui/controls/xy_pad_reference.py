#!/usr/bin/env python3
"""Expected pixels of an XY pad in corner mode, from the pad's painting
rules and the corner weights of tests/plugin/modulation/gen_xy_pad_corners.py
(numpy, independent of the C++ code):

  setting    a 100 x 100 pad at (10, 10) of an opaque black window whose
             field is its first 90 x 90 pixels (W = H = 90), painted
             in opaque white with its own corner colours; no value text, no
             axis labels. The point in ratio space is (X ratio, 1 - Y
             ratio), brought into the inscribed disc for N != 4; its pixel
             is trunc(90 x), trunc(90 y) in the field.
  corners    the weights scaled so that the largest is 1; corner i at
             round(x 90), round(y 90); its line to the point has the alpha
             trunc(min(255, A_i w_i)) in single precision, none below 1e-5
             or at alpha 0; N != 4 draws a dot of radius 6 at each corner.
  grid       N = 4 only: the axes (x = 0, y = 89) in white, then the quarter
             grid in white at alpha ((255 + 1) 5) >> 5 = 40 at x = k 90 / 4
             and y = 89 - k 90 / 4.
  blending   AlphaBlend of alpha A over d: k = ((A + 1) 255) >> 8, then
             (d (255 - k) + x k) >> 8 (so opaque white over black is 254);
             the centres of the dots are fully covered.

Output lines (window pixels):
  case N xratio yratio      the pad to build (its X and Y ratios)
  color i r g b a           corner colour i
  pixel x y r g b tol       one pixel
  pair x1 y1 x2 y2 r g b tol   the sum of two neighbouring pixels across an
                            anti-aliased line (their coverage adds up to the
                            whole line): a_i * c_i / 255 per channel
  end
Sample pixels are chosen away from the other primitives, so every expected
value is that of one primitive over the background.
"""

import argparse
import math
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "plugin", "modulation"))
from gen_xy_pad_corners import corner_positions, corner_weights  # noqa: E402

OFFSET = 10
# The field: the first 90 x 90 pixels of the 100 x 100 pad (a derived pad
# narrows it), so that corners on its right and bottom edges, at pixel 90,
# are still inside the control and their lines are not clipped.
SIDE = 90
COLORS = [
    (230, 60, 40, 255),
    (40, 200, 70, 255),
    (50, 90, 230, 180),
    (220, 200, 30, 255),
    (200, 40, 200, 255),
    (30, 200, 200, 255),
]
# (N, X ratio, Y ratio)
CASES = [
    (3, 0.25, 1.0 - (math.sin(2.0 * math.pi / 3.0) + 1.0) / 2.0),
    (3, 0.4, 0.7),
    (4, 0.25, 0.25),
    (4, 0.6, 0.7),
    (6, 0.5, 0.5),
    (6, 0.7, 0.65),
]
LINE_TOLERANCE = 6  # per channel, for the two-pixel sum of an anti-aliased line
GRID_ALPHA = ((255 + 1) * 5) >> 5


def blend(d, x, a):
    k = ((a + 1) * 255) >> 8
    return (d * (255 - k) + x * k) >> 8


def point_ratio(n, xr, yr):
    x, y = xr, 1.0 - yr
    if n != 4:
        g = np.array([2 * x - 1, 2 * y - 1])
        s = g[0] * g[0] + g[1] * g[1]
        if s > 1.0:
            g = g / math.sqrt(s)
        x, y = g[0] / 2 + 0.5, g[1] / 2 + 0.5
    return x, y


def distance_to_segment(p, a, b):
    p, a, b = (np.array(v, dtype=float) for v in (p, a, b))
    ab = b - a
    t = 0.0 if not ab.any() else max(0.0, min(1.0, float(np.dot(p - a, ab) / np.dot(ab, ab))))
    return float(np.linalg.norm(p - (a + t * ab)))


def render_case(n, xr, yr):
    out = ["case %d %.17g %.17g" % (n, xr, yr)]
    colors = COLORS[:n] if n <= len(COLORS) else None
    for i, c in enumerate(colors):
        out.append("color %d %d %d %d %d" % ((i,) + c))
    x, y = point_ratio(n, xr, yr)
    px, py = int(SIDE * x), int(SIDE * y)
    w = corner_weights(n, x, y)
    if w.max() > 1e-10:
        w = w / w.max()
    corners = [(int(math.floor(c[0] * SIDE + 0.5)), int(math.floor(c[1] * SIDE + 0.5))) for c in corner_positions(n)]
    alphas = []
    for i in range(n):
        a = 0
        if w[i] >= 1e-5:
            a = int(min(np.float32(255.0), max(np.float32(0.0), np.float32(colors[i][3]) * np.float32(w[i]))))
        alphas.append(a)
    segments = [(corners[i], (px, py)) for i in range(n) if alphas[i] > 0]
    dots = [(c, 6) for c in corners] if n != 4 else []
    dots.append(((px, py), 4))
    grid_x = [k * SIDE // 4 for k in range(5)]
    grid_y = [SIDE - 1 - k * SIDE // 4 for k in range(5)]

    def clean(p, own=None):
        if not (3 <= p[0] <= SIDE - 4 and 3 <= p[1] <= SIDE - 4):
            return False
        for s in segments:
            if s is not own and distance_to_segment(p, *s) < 3.0:
                return False
        for c, r in dots:
            if math.hypot(p[0] - c[0], p[1] - c[1]) < r + 2.5:
                return False
        if n == 4:
            if any(abs(p[0] - g) <= 1 for g in grid_x) or any(abs(p[1] - g) <= 1 for g in grid_y):
                return False
        else:
            radius = SIDE // 2
            if abs(math.hypot(p[0] - (SIDE - 1) // 2, p[1] - (SIDE - 1) // 2) - radius) < 3.0:
                return False
        return True

    def win(p):
        return p[0] + OFFSET, p[1] + OFFSET

    # The point and the corner dots: opaque centres.
    white = blend(0, 255, 255)
    out.append("pixel %d %d %d %d %d 1" % (win((px, py)) + (white,) * 3))
    if n != 4:
        for i, c in enumerate(corners):
            if math.hypot(c[0] - px, c[1] - py) < 12:
                continue
            if colors[i][3] != 255:
                continue  # the anti-aliased circle outline shows through
            if any(distance_to_segment(c, *s) < 2.0 for s in segments if s[0] != c):
                continue
            dot = tuple(blend(0, colors[i][k], colors[i][3]) for k in range(3))
            if alphas[i] > 0:
                # The corner's own line starts on the dot's centre.
                dot = tuple(blend(dot[k], colors[i][k], alphas[i]) for k in range(3))
            out.append("pixel %d %d %d %d %d 1" % (win(c) + dot))
    # Each corner line (or its absence) at a clean place near its middle.
    for i, c in enumerate(corners):
        own = next((s for s in segments if s[0] == c), None)
        dx, dy = px - c[0], py - c[1]
        if dx == 0 and dy == 0:
            continue
        for t in np.linspace(0.5, 0.25, 11).tolist() + np.linspace(0.55, 0.75, 5).tolist():
            if abs(dx) >= abs(dy):
                sx = int(round(c[0] + t * dx))
                sy = c[1] + (sx - c[0]) * dy / dx
                p1, p2 = (sx, int(math.floor(sy))), (sx, int(math.floor(sy)) + 1)
            else:
                sy = int(round(c[1] + t * dy))
                sx = c[0] + (sy - c[1]) * dx / dy
                p1, p2 = (int(math.floor(sx)), sy), (int(math.floor(sx)) + 1, sy)
            if clean(p1, own) and clean(p2, own):
                expected = [alphas[i] * colors[i][k] / 255.0 for k in range(3)]
                out.append(
                    "pair %d %d %d %d %d %d %d %d"
                    % (win(p1) + win(p2) + tuple(int(round(e)) for e in expected) + (LINE_TOLERANCE,))
                )
                break
    # The grid and the axes of the rectangle layout.
    if n == 4:
        grid = blend(0, 255, GRID_ALPHA)
        axis = blend(255, 255, GRID_ALPHA)
        for k in (1, 2, 3):
            for along in range(8, SIDE - 8, 7):
                p = (grid_x[k], along)
                q = (along, grid_y[k])
                for s, value in ((p, grid), (q, grid)):
                    ok = all(distance_to_segment(s, *seg) >= 3.0 for seg in segments)
                    ok = ok and all(abs(s[1 if s is p else 0] - g) > 1 for g in (grid_y if s is p else grid_x))
                    ok = ok and math.hypot(s[0] - px, s[1] - py) > 7
                    if ok:
                        out.append("pixel %d %d %d %d %d 1" % (win(s) + (value,) * 3))
                        break
        for along in range(10, SIDE - 10, 9):
            s = (0, along)
            if all(distance_to_segment(s, *seg) >= 3.0 for seg in segments) and all(
                abs(along - g) > 1 for g in grid_y
            ):
                out.append("pixel %d %d %d %d %d 1" % (win(s) + (axis,) * 3))
                break
    out.append("end")
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = []
    for case in CASES:
        lines += render_case(*case)
    with open(args.output, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

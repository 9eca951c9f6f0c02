#!/usr/bin/env python3
"""Expected pixels of the pull-point graph's painting, from its painting
rules (numpy, independent of the C++ code).

Scene "bands": a field of 401 by 201 pixels on opaque black, X 0..400 and
Y -100..100 (one unit a pixel: column X, row 100 - Y), shape colour
S = (200, 180, 160, 255), PointGraphAlpha P = 230, PointGraphAxisAlpha
Q = 25, sizes r10 = 18, r50 = 58, t3 = 3, t6 = 6 (halves h3 = 1, h6 = 3),
point radius 8; options 0x7b7f (two-sided width markers, one-sided
dynamic-gain markers, a guide line from the left edge, a full-height
vertical one). Bands (X, Y, width ratio, depth dB, enabled):

  0  (100,  60)  0.0  +12  on     width markers at r10, one marker above
  1  (300,  20)  1.0  -12  on     width markers at r50, one marker below
  2  (100, -50)  0.5  0.02 on     depth below 0.048 dB: both at r10
  3  (300, -60)  0.5  0    off    a disc at a fifth of the alpha, nothing else

Colours: the table entry brought to ref = clamp(max(S), 50, 200) = 200 by
channel * ref / max; graph alpha A = 255; E = A (enabled) or (A 51) >> 8;
band alpha F = ((((P + 1) E) >> 8) (255 + 1)) >> 8; guide lines S at
((A + 1) Q) >> 8.

Width markers: D = nearest(w (r50 - r10) + r10). Left bar (xL + h3, y - h3)
to (x - r, y + h3), left tick (xL - h3, y - h6) to (xL + h3, y + h6), the
right ones mirrored. Dynamic-gain markers with V = depth / 48: |V| < 0.001
both at r10; V >= 0 the upper one at nearest(V 2 (r50 - r10) + r10); else
the lower one at nearest(r50 - (V + 0.5) 2 (r50 - r10)).

Scene "rubber": the same field with one band far away and a rubber band
from value (20, 80) to (120, 30): filled with green (0, 255, 0, 255) at
((255 + 1) 50) >> 8, outlined opaque (3, 0, 0).

Scene "ring": the same field with one selected band at value (200, 0):
the selection ring (outer radius 16, the disc's radius inside it) in the
band colour at ((F + 1) 60) >> 8, through the mask's coverage c at
((c + 1) alpha) >> 8; its outer edge antialiased (checked within 4 levels
against the disc area), the disc painted over its hole.

Blending over d: k = ((a + 1) 255) >> 8, (d (255 - k) + x k) >> 8.

Output lines (pixels relative to the field's top-left corner):
  scene NAME
  pixel x y r g b
  near x y r g b tolerance
"""

import argparse

import numpy as np

R10, R50, H3, H6, RADIUS = 18, 58, 1, 3, 8
SHAPE = (200, 180, 160)
TABLE = [(0, 60, 120), (120, 0, 60), (60, 120, 0), (30, 30, 90)]
BANDS = [(100, 60, 0.0, 12.0, True), (300, 20, 1.0, -12.0, True), (100, -50, 0.5, 0.02, True),
         (300, -60, 0.5, 0.0, False)]


def blend(d, x, a):
    k = ((a + 1) * 255) >> 8
    return (np.asarray(d, dtype=np.int64) * (255 - k) + np.asarray(x, dtype=np.int64) * k) >> 8


def nearest(v):
    return int(np.rint(v))


def band_colour(i, enabled):
    ref = min(max(max(SHAPE), 50), 200)
    entry = TABLE[i % len(TABLE)]
    m = max(entry)
    rgb = [ref if m == 0 else c * ref // m for c in entry]
    a = 255
    e = a if enabled else (a * 51) >> 8
    f = ((((230 + 1) * e) >> 8) * 256) >> 8
    return np.array(rgb), f


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    out = parser.parse_args().output
    black = np.zeros(3, dtype=np.int64)
    guide = ((255 + 1) * 25) >> 8
    span = R50 - R10
    lines = ["scene bands"]

    def pixel(x, y, c):
        lines.append("pixel %d %d %d %d %d" % ((x, y) + tuple(int(v) for v in c)))

    for i, (vx, vy, w, depth, enabled) in enumerate(BANDS):
        x, y = vx, 100 - vy
        rgb, f = band_colour(i, enabled)
        mark = blend(black, rgb, f)
        if not enabled:
            # The disc's inside only; no guide line on its row.
            pixel(x + 2, y, mark)
            pixel(20, y, black)
            continue
        pixel(20, y, blend(black, SHAPE, guide))
        pixel(x + RADIUS + 12 + R50, y, black)  # no line to the right
        d = nearest(w * span + R10)
        for side in (-1, 1):
            xm = x + side * d
            pixel(x + side * (RADIUS + 2), y + side, mark)  # bar
            pixel(xm - side * H3, y + side * H6, mark)  # tick corner
            pixel(xm + side * (H3 + 1), y + side * H6, black)
            pixel(xm + side * H3, y + side * (H6 + 1), black)
        v = depth / 48.0
        upper = lower = 0
        if abs(v) < 0.001:
            upper = lower = R10
        elif v >= 0:
            upper = nearest(v * 2 * span + R10)
        else:
            lower = nearest(R50 - (v + 0.5) * 2 * span)
        for side, dist in ((-1, upper), (1, lower)):
            if dist == 0:
                pixel(x + 1, y + side * (RADIUS + 2), black)
                continue
            ym = y + side * dist
            pixel(x + 1, y + side * (RADIUS + 2), mark)  # bar
            pixel(x + H6, ym - H3, mark)  # tick corner
            pixel(x + H6 + 1, ym - H3, black)
            pixel(x + H6, ym - H3 - 1, black)
    # The full-height lines: column 300 once, column 100 twice.
    pixel(300, 195, blend(black, SHAPE, guide))
    pixel(100, 195, blend(blend(black, SHAPE, guide), SHAPE, guide))

    lines.append("scene rubber")
    x1, x2, y1, y2 = 20, 120, 100 - 80, 100 - 30
    fill = blend(black, (0, 255, 0), ((255 + 1) * 50) >> 8)
    for x, y in ((x1 + 1, y1 + 1), (x2 - 1, y2 - 1), ((x1 + x2) // 2, (y1 + y2) // 2)):
        pixel(x, y, fill)
    for x, y in ((x1, y1), (x2, y2), (x1, (y1 + y2) // 2), ((x1 + x2) // 2, y2)):
        pixel(x, y, (3, 0, 0))
    pixel(x1 - 1, y1, black)
    pixel(x2 + 1, y2 + 1, black)

    # Scene "ring": one selected band, enabled, at value (200, 0).
    lines.append("scene ring")
    x, y = 200, 100
    rgb, f = band_colour(0, True)
    ring = ((f + 1) * 60) >> 8
    outer = RADIUS + 8  # the ring's outer radius: 8 standard units beyond

    def through_ring(c):
        return blend(black, rgb, ((c + 1) * ring) >> 8)

    for dx, dy in ((10, -5), (8, -8), (-9, 9), (5, 12)):
        pixel(x + dx, y + dy, through_ring(255))  # the ring, fully covered
    pixel(x + 3, y + 3, blend(black, rgb, f))  # the disc over the ring's hole
    for dx, dy in ((14, -14), (20, -10), (-13, 13)):
        pixel(x + dx, y + dy, black)
    # The antialiased outer edge, right of the band above its width bars:
    # the area of a disc of radius outer + 1/2 over each pixel (supersampled
    # 16 x 16), kept where it is clearly partial and the pixel's centre lies
    # within the edge, within a tolerance.
    sub = (np.arange(16) + 0.5) / 16 - 0.5
    sx, sy = np.meshgrid(sub, sub)
    for dy in range(-outer - 1, -2):
        for dx in range(4, outer + 2):
            inside = np.hypot(dx + sx, dy + sy) <= outer + 0.5
            cover = float(inside.mean())
            # Pixels whose centre lies beyond the edge may stay empty.
            if 0.15 < cover < 0.85 and np.hypot(dx, dy) <= outer + 0.5:
                c = through_ring(int(np.rint(cover * 255)))
                lines.append("near %d %d %d %d %d 4" % ((x + dx, y + dy) + tuple(int(v) for v in c)))

    with open(out, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\nend\n")


if __name__ == "__main__":
    main()

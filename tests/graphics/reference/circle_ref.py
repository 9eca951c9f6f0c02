#!/usr/bin/env python3
"""The expected visits and pixels of the software drawer's circle outline and
filled disc, written from the shapes' steps with numpy alone (never from the
C++ code); the operations' pixel formulas are those of colorops.py.

Single precision: every float below is numpy's float32 (F), each operation
rounded to it, the square root correctly rounded and 0 for an argument
below the smallest normal float (so for 0 and below).

The outline about (cx, cy) with radius r (m = |r|):
  nothing when cx - m > x2, cx + m < x1, cy - m > y2 or cy + m < y1 (the
  clip rectangle); otherwise (cx, cy + r), (cx, cy - r), (cx + r, cy),
  (cx - r, cy) at 255, then for i = 1, 2, ...: g = r * r - i * i, g < 0
  ends it (radius 0); h = sqrt(F(g)); f = trunc(h + 1);
  c = trunc(255 - 255 * |F(f) - h|) & 255. When i + 1 >= f this is the last
  step: for i < f the eight outer plots at c and the diagonals
  (cx + i, cy + i), (cx + i, cy - i), (cx - i, cy + i), (cx - i, cy - i) at
  255 - c; for i >= f the first four outer plots alone. Otherwise the eight
  outer plots (cx + i, cy + f), (cx + i, cy - f), (cx - i, cy + f),
  (cx - i, cy - f), (cx + f, cy + i), (cx + f, cy - i), (cx - f, cy + i),
  (cx - f, cy - i) at c, then the same with f - 1 at 255 - c. Every plot is
  tested against the clip on its own.

The disc about (cx, cy) with radius r:
  nothing when cx - r > x2, cx + r < x1, cy - r > y2 or cy + r < y1; rows
  i = max(y1 - cy, -r) .. min(y2 - cy, r); A = F(r * r - (|i| - 0.5)^2)
  with the difference in double; none where A < 0; w = trunc(sqrt(A) +
  0.5); columns j = max(-w, x1 - cx) .. min(w, x2 - cx). Coverage of (j, i):
  d = sqrt(F(j * j + i * i)), v = (F(r) - d) + 1 limited to 0 .. 1,
  rint(v * 255) (halves to even). The rows i = -r and i = r take every
  pixel's own coverage; any other row its pixels j = -w and j = w, and 255
  between: decided by the disc's rows and spans, not by the clip, so that a
  clipped disc is the unclipped one cut to the clip.

Records, little-endian: b"DCCIRCL1", u32 record count, then each record:
  u32 kind (1 outline visits, 2 disc visits: the family member called
  directly; 3 outline, 4 disc: the drawer's entry under op), i32 op (0 for
  the visit kinds), i32 params[8] (centre x y, radius, clip x1 y1 x2 y2 as
  set through SetClipRect, 0), u32 bitmap width and height, u8 colour[4],
  u32 flags (1: on its entry's contact sheet), the target (u32 width, u32
  height, RGBA bytes; 0 x 0 for the visit kinds), the expected target, u32
  visit count and the visits (x, y, coverage as 3 x i32) in drawing order.

The visit scenes: radii 0 to 70 and -1, -2, -5 about the middle of a
160 x 150 bitmap unclipped, and 300 seeded scenes (radius -3 to 70, a clip
that may be empty, and a centre within the radius and 4 pixels of it, so
that the clip mostly cuts the shape). The pixel scenes: a few for each
entry under all 26 operations over a 24 x 18 target whose columns 0-7
have alpha 0, 8-15 a middle alpha and 16-23 alpha 255; the first of each
entry is its contact sheet (as in roundrect_ref.py), whose SHA-256 the C++
test holds its own sheets to (--sheets prints them) and whose PNG file
lies beside this script.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/circle_ref.py --output FILE
With --check nothing is written: the exit status says whether the bytes are
those whose SHA-256 is committed beside this script (circle_ref.sha256) and
whether the PNG sheets match. --digest writes the digest and the sheets.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import paint_visits  # noqa: E402
from reference_support import (F32 as F, Numbers, clip_of, counted, every_operation, image_bytes,  # noqa: E402
                               record_file, sheet, sqrt32)
from roundrect_ref import PH, PW, coverage, target_image  # noqa: E402

SEED = 0xC12C1E

OUTLINE_VISITS, DISC_VISITS, OUTLINE, DISC = 1, 2, 3, 4
ENTRIES = {OUTLINE: "Circle", DISC: "FillCircle"}
VW, VH = 160, 150


def circle_visits(cx, cy, r, clip):
    x1, y1, x2, y2 = clip
    m = abs(r)
    if cx - m > x2 or cx + m < x1 or cy - m > y2 or cy + m < y1:
        return []
    visits = []

    def plot(x, y, c):
        if x1 <= x <= x2 and y1 <= y <= y2:
            visits.append((x, y, c))

    for p in [(cx, cy + r), (cx, cy - r), (cx + r, cy), (cx - r, cy)]:
        plot(*p, 255)
    i = 1
    while True:
        g = r * r - i * i
        if g < 0:
            break
        h = sqrt32(g)
        f = int(h + F(1))
        c = int(F(255) - F(255) * abs(F(f) - h)) & 255
        outer = [(cx + i, cy + f), (cx + i, cy - f), (cx - i, cy + f), (cx - i, cy - f),
                 (cx + f, cy + i), (cx + f, cy - i), (cx - f, cy + i), (cx - f, cy - i)]
        if i + 1 >= f:
            if i < f:
                for p in outer:
                    plot(*p, c)
                for p in [(cx + i, cy + i), (cx + i, cy - i), (cx - i, cy + i), (cx - i, cy - i)]:
                    plot(*p, 255 - c)
            else:
                for p in outer[:4]:
                    plot(*p, c)
            break
        n = f - 1
        for p in outer:
            plot(*p, c)
        for p in [(cx + i, cy + n), (cx + i, cy - n), (cx - i, cy + n), (cx - i, cy - n),
                  (cx + n, cy + i), (cx + n, cy - i), (cx - n, cy + i), (cx - n, cy - i)]:
            plot(*p, 255 - c)
        i += 1
    return visits


def disc_visits(cx, cy, r, clip):
    x1, y1, x2, y2 = clip
    if cx - r > x2 or cx + r < x1 or cy - r > y2 or cy + r < y1:
        return []
    visits = []
    for i in range(max(y1 - cy, -r), min(y2 - cy, r) + 1):
        t = abs(i) - 0.5
        a = F(float(r * r) - t * t)
        if a < 0:
            continue
        w = int(sqrt32(a) + F(0.5))
        for j in range(max(-w, x1 - cx), min(w, x2 - cx) + 1):
            own = i in (-r, r) or j in (-w, w)
            visits.append((cx + j, cy + i, coverage(r, j, i) if own else 255))
    return visits


def record(kind, op, centre, radius, clip_set, size, color, flags, target, expected, visits):
    params = list(centre) + [radius] + list(clip_set) + [0]
    out = [struct.pack("<Ii", kind, op), struct.pack("<8i", *params), struct.pack("<2I", *size), bytes(color),
           struct.pack("<I", flags), image_bytes(target), image_bytes(expected), counted("<3i", visits)]
    return b"".join(out)


NO_COLOR = (0, 0, 0, 0)


def visit_scenes(records):
    full = (0, 0, VW - 1, VH - 1)
    scenes = [((VW // 2, VH // 2), r, full) for r in list(range(0, 71)) + [-1, -2, -5]]
    rng = Numbers(SEED)
    for _ in range(300):
        radius = rng.between(-3, 70)
        x1, y1 = rng.between(-5, VW - 20), rng.between(-5, VH - 20)
        clip_set = (x1, y1, rng.between(x1 - 2, VW + 5), rng.between(y1 - 2, VH + 5))
        reach = abs(radius) + 4
        centre = (rng.between(x1 - reach, clip_set[2] + reach), rng.between(y1 - reach, clip_set[3] + reach))
        scenes.append((centre, radius, clip_set))
    for centre, radius, clip_set in scenes:
        clip = clip_of(clip_set, VW, VH)
        for kind, visits in ((OUTLINE_VISITS, circle_visits), (DISC_VISITS, disc_visits)):
            records.append(record(kind, 0, centre, radius, clip_set, (VW, VH), NO_COLOR, 0, None, None,
                                  visits(*centre, radius, clip)))


FULL = (0, 0, PW - 1, PH - 1)
PIXEL_SCENES = [
    # kind, centre, radius, clip, colour
    (OUTLINE, (11, 8), 7, FULL, (30, 220, 90, 128)),
    (OUTLINE, (3, 4), 0, FULL, (200, 60, 120, 255)),
    (OUTLINE, (12, 9), 1, FULL, (250, 200, 10, 254)),
    (OUTLINE, (10, 9), -6, (4, 2, 17, 12), (90, 140, 250, 77)),
    (OUTLINE, (-3, 9), 12, FULL, (200, 60, 120, 160)),
    (DISC, (11, 8), 7, FULL, (30, 220, 90, 128)),
    (DISC, (5, 5), 2, FULL, (200, 60, 120, 255)),
    (DISC, (12, 9), 8, (6, 3, 20, 12), (250, 200, 10, 254)),
    (DISC, (20, 14), 5, FULL, (90, 140, 250, 0)),
    (DISC, (8, 8), 0, FULL, (200, 60, 120, 160)),
]


def pixel_scenes(records, sheets):
    for scene, op, on_sheet, before, after in every_operation(PIXEL_SCENES, SEED, target_image, sheets, ENTRIES.get):
        kind, centre, radius, clip_set, color = scene
        visits = (circle_visits if kind == OUTLINE else disc_visits)(*centre, radius, clip_of(clip_set, PW, PH))
        paint_visits(after, visits, color, op)
        records.append(record(kind, op, centre, radius, clip_set, (PW, PH), color, 1 if on_sheet else 0,
                              before, after, []))


def build():
    records, tiles = [], {}
    visit_scenes(records)
    pixel_scenes(records, tiles)
    return record_file(b"DCCIRCL1", records), {name: sheet(t) for name, t in tiles.items()}


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "circle reference bytes", build, "circle_sheets"))

#!/usr/bin/env python3
"""The expected visits and pixels of the software drawer's rounded
rectangles (outline and fill) and of its gradient fill, written from the
shapes' steps with numpy alone (never from the C++ code); the operations'
pixel formulas are those of colorops.py, the rectangle fill's those of
raster_ref.py.

Single precision: every float below is numpy's float32 (F), each operation
rounded to it, the square root correctly rounded and 0 for an argument
below the smallest normal float (1.1754944e-38, so for 0 and below).

The outline of rect (L, T, R, B) with radius:
  t = min(radius, (R - L) // 2, (B - T) // 2), 0 when negative;
  xL, xR, yT, yB = L + t, R - t, T + t, B - t.
  Runs at coverage 255, each skipped when its row (column) is outside the
  clip and cut to the clip's columns (rows): row T and row B over
  xL .. xR - 1, column L and column R over yT .. yB - 1; then the end
  pixels (xR, B), (xR, T), (R, yB), (L, yB).
  Corner scan for i = 1, 2, ...: f = t * t - i * i; f < 0 ends it (so t = 0
  paints no corner pixel); s = sqrt(F(f)); e = trunc(s + 1);
  c = trunc(255 - |F(e) - s| * 255) & 255. When i + 1 >= e this is the last
  step: for e = i + 1 the eight outer pixels at c and the four diagonals
  (xR + i, yB + i), (xR + i, yT - i), (xL - i, yB + i), (xL - i, yT - i) at
  255 - c; for e <= i the first four outer pixels alone. Otherwise the eight
  outer pixels (xR + i, yB + e), (xR + i, yT - e), (xL - i, yB + e),
  (xL - i, yT - e), (xR + e, yB + i), (xR + e, yT - i), (xL - e, yB + i),
  (xL - e, yT - i) at c, then the same with e - 1 at 255 - c. The pixels
  after the runs are tested one by one against the clip.

The fill of rect with radius:
  r = min(radius, (right - left) // 2, (bottom - top) // 2); for r <= 0
  the rectangle at 255, row by row. Otherwise cL, cR, cT, cB = left + r,
  right - r, top + r, bottom - r; the bands at 255, rows top to bottom,
  each cut to the clip: rows top .. cT - 1 over cL .. cR - 1, rows
  cB .. bottom over cL .. cR - 1, rows cT .. cB - 1 over left .. right.
  Coverage at offsets (k, l) from a corner centre: d = sqrt(F(k*k + l*l)),
  v = (F(r) - d) + 1, at most 1, at least 0, rint(v * 255) (halves to even).
  Half-span of a row l from its centres: trunc(sqrt(F(r*r) - a * a) + 0.99),
  a = F(|l|) - 0.5.
  Row top (l = -r), then rows top + 1 .. cT - 1 (l = y - cT), then rows
  cB .. bottom - 1 (l = y - cB), then row bottom (l = r); a row outside the
  clip's rows is skipped, every other pixel is tested against the clip.
  Rows top and bottom: columns cL - w .. cL - 1 (k = x - cL), then
  cR .. cR + w (k = x - cR), each at its own coverage. Other rows: the edge
  pixel cL - w at the coverage of (w, l), cL - w + 1 .. cL - 1 and
  cR .. cR + w - 1 at 255, the edge pixel cR + w at the same coverage as the
  first.

The gradient (the drawer's entry): rect normalised; columns for
orientation 1, rows otherwise, over the gradient axis cut to the clip;
span = extent - 1, at least 1; the strip at offset i has t = (255 * i) //
span and the colour (to * t + from * (255 - t) + 127) // 255 in each byte,
and is filled as the drawer's FillRectangle fills (raster_ref.fill).

Records, little-endian: b"DCRRECT1", u32 record count, then each record:
  u32 kind (1 outline visits, 2 fill visits: the family member called
  directly; 3 outline, 4 fill, 5 gradient: the drawer's entry under op),
  i32 op (0 for the visit kinds), i32 params[12] (rect x1 y1 x2 y2, radius
  or orientation, clip x1 y1 x2 y2 as set through SetClipRect, bitmap width,
  height, 0), u8 colour[4], u8 second colour[4] (the gradient's end), u32
  flags (1: on its entry's contact sheet), the target (u32 width, u32
  height, RGBA bytes; 0 x 0 for the visit kinds), the expected target, u32
  visit count and the visits (x, y, coverage as 3 x i32) in drawing order.

The visit scenes: every size of WIDTHS x HEIGHTS (1 x 1 to 40 x 30) with
the radii -1 .. t + 2 (t the largest the size allows, at most 25) and 25
and 1000, each unclipped and under a seeded clip that cuts it; large radii
(46, 56, 65, and 3000 about centres outside the bitmap), clipped and not; one scene misses the clip and one has
an empty clip. The pixel scenes: a few for each
entry under all 26 operations over a 24 x 18 target whose columns 0-7 have
alpha 0, 8-15 a middle alpha and 16-23 alpha 255; the first of each entry
is its contact sheet (tiles in operation order, 7 to a row, 1 pixel apart on
transparent black), whose SHA-256 over the RGBA bytes the C++ test holds
its own sheets to (--sheets prints them) and whose PNG file lies beside this
script.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/roundrect_ref.py --output FILE
With --check nothing is written: the exit status says whether the bytes are
those whose SHA-256 is committed beside this script (roundrect_ref.sha256)
and whether the PNG sheets match. --digest writes the digest and the sheets.
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import paint_visits  # noqa: E402
from raster_ref import fill  # noqa: E402
from reference_support import (Numbers, banded_image, clip_of, counted, every_operation, image_bytes,  # noqa: E402
                               normalised, record_file, sheet, sqrt32)

SEED = 0x20D12EC

F = np.float32

OUTLINE_VISITS, FILL_VISITS, OUTLINE, FILL, GRADIENT = 1, 2, 3, 4, 5
ENTRIES = {OUTLINE: "RoundRectangle", FILL: "FillRoundRectangle", GRADIENT: "FillRectangleGradient"}

VW, VH = 64, 48          # the visit scenes' bitmap
OX, OY = 10, 8           # where their rectangles start
BW, BH = 150, 140        # the bitmap of the large ones
PW, PH = 24, 18          # the pixel scenes' target
WIDTHS = [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 21, 29, 40]
HEIGHTS = [1, 2, 3, 4, 5, 6, 7, 9, 11, 12, 17, 30]


# --- the outline -----------------------------------------------------------------

def outline_visits(rect, radius, clip):
    L, T, R, B = rect
    cl, ct, cr, cb = clip
    t = max(0, min(radius, (R - L) // 2, (B - T) // 2))
    xL, xR, yT, yB = L + t, R - t, T + t, B - t
    visits = []

    def plot(x, y, c):
        if cl <= x <= cr and ct <= y <= cb:
            visits.append((x, y, c))

    for y in (T, B):
        if ct <= y <= cb:
            visits += [(x, y, 255) for x in range(max(xL, cl), min(xR - 1, cr) + 1)]
    for x in (L, R):
        if cl <= x <= cr:
            visits += [(x, y, 255) for y in range(max(yT, ct), min(yB - 1, cb) + 1)]
    plot(xR, B, 255)
    plot(xR, T, 255)
    plot(R, yB, 255)
    plot(L, yB, 255)
    i = 1
    while True:
        f = t * t - i * i
        if f < 0:
            break
        s = sqrt32(f)
        e = int(s + F(1))
        c = int(F(255) - abs(F(e) - s) * F(255)) & 255
        outer = [(xR + i, yB + e), (xR + i, yT - e), (xL - i, yB + e), (xL - i, yT - e),
                 (xR + e, yB + i), (xR + e, yT - i), (xL - e, yB + i), (xL - e, yT - i)]
        if i + 1 >= e:
            if e == i + 1:
                for p in outer:
                    plot(*p, c)
                for p in [(xR + i, yB + i), (xR + i, yT - i), (xL - i, yB + i), (xL - i, yT - i)]:
                    plot(*p, 255 - c)
            else:
                for p in outer[:4]:
                    plot(*p, c)
            break
        n = e - 1
        inner = [(xR + i, yB + n), (xR + i, yT - n), (xL - i, yB + n), (xL - i, yT - n),
                 (xR + n, yB + i), (xR + n, yT - i), (xL - n, yB + i), (xL - n, yT - i)]
        for p in outer:
            plot(*p, c)
        for p in inner:
            plot(*p, 255 - c)
        i += 1
    return visits


# --- the fill --------------------------------------------------------------------

def coverage(r, k, l):
    d = sqrt32(k * k + l * l)
    v = (F(r) - d) + F(1)
    v = min(v, F(1))
    v = max(v, F(0))
    return int(np.rint(v * F(255)))


def half_span(r, l):
    a = F(abs(l)) - F(0.5)
    return int(sqrt32(F(r * r) - a * a) + F(0.99))


def fill_visits(rect, radius, clip):
    left, top, right, bottom = rect
    cl, ct, cr, cb = clip
    r = min(radius, (right - left) // 2, (bottom - top) // 2)
    visits = []

    def block(y1, y2, x1, x2):
        for y in range(max(y1, ct), min(y2, cb) + 1):
            visits.extend((x, y, 255) for x in range(max(x1, cl), min(x2, cr) + 1))

    if r <= 0:
        block(top, bottom, left, right)
        return visits
    cL, cR, cT, cB = left + r, right - r, top + r, bottom - r
    block(top, cT - 1, cL, cR - 1)
    block(cB, bottom, cL, cR - 1)
    block(cT, cB - 1, left, right)

    def plot(x, y, c):
        if cl <= x <= cr:
            visits.append((x, y, c))

    def outer_row(y):
        if not ct <= y <= cb:
            return
        w = half_span(r, r)
        for x in range(cL - w, cL):
            plot(x, y, coverage(r, x - cL, r))
        for x in range(cR, cR + w + 1):
            plot(x, y, coverage(r, x - cR, r))

    def corner_row(y, l):
        if not ct <= y <= cb:
            return
        w = half_span(r, l)
        c = coverage(r, w, l)
        plot(cL - w, y, c)
        for x in range(cL - w + 1, cL):
            plot(x, y, 255)
        for x in range(cR, cR + w):
            plot(x, y, 255)
        plot(cR + w, y, c)

    outer_row(top)
    for y in range(top + 1, cT):
        corner_row(y, y - cT)
    for y in range(cB, bottom):
        corner_row(y, y - cB)
    outer_row(bottom)
    return visits


# --- the gradient ----------------------------------------------------------------

def gradient(img, clip, rect, first, second, orientation, op):
    x1, y1, x2, y2 = normalised(rect)
    cl, ct, cr, cb = clip
    columns = orientation == 1
    lo, hi = (x1, x2) if columns else (y1, y2)
    span = max(hi - lo, 1)
    for at in range(max(lo, cl if columns else ct), min(hi, cr if columns else cb) + 1):
        t = (255 * (at - lo)) // span
        color = tuple((b * t + a * (255 - t) + 127) // 255 for a, b in zip(first, second))
        fill(img, clip, (at, y1, at, y2) if columns else (x1, at, x2, at), color, op)


# --- pixels ----------------------------------------------------------------------

def target_image(seed):
    img = banded_image(seed, PW, PH, 8, 16)
    img[4, 3, :3] = 0
    img[9, 11, :3] = 0
    img[2, 18, :3] = 255
    img[13, 6, :3] = 255
    return img


def drawn(kind, img, rect, value, clip, color, second, op):
    """The entry's effect on img."""
    ordered = normalised(rect)
    if kind == OUTLINE:
        paint_visits(img, outline_visits(ordered, value, clip), color, op)
    elif kind == FILL:
        w, h = ordered[2] - ordered[0] + 1, ordered[3] - ordered[1] + 1
        paint_visits(img, fill_visits(ordered, min(value, (min(w, h) - 1) // 2), clip), color, op)
    else:
        gradient(img, clip, rect, color, second, value, op)


# --- records ---------------------------------------------------------------------

def record(kind, op, rect, value, clip_set, size, color, second, flags, target, expected, visits):
    params = list(rect) + [value] + list(clip_set) + list(size) + [0]
    out = [struct.pack("<Ii", kind, op), struct.pack("<12i", *params), bytes(color), bytes(second),
           struct.pack("<I", flags), image_bytes(target), image_bytes(expected), counted("<3i", visits)]
    return b"".join(out)


NO_COLOR = (0, 0, 0, 0)


def visit_scenes(records):
    rng = Numbers(SEED)
    full = (0, 0, VW - 1, VH - 1)
    for w in WIDTHS:
        for h in HEIGHTS:
            rect = (OX, OY, OX + w - 1, OY + h - 1)
            t = min(25, (w - 1) // 2, (h - 1) // 2)
            for radius in sorted(set(range(-1, t + 3)) | {25, 1000}):
                cut = (rng.between(OX - 3, OX + w - 1), rng.between(OY - 3, OY + h - 1), 0, 0)
                cut = (cut[0], cut[1], rng.between(cut[0], OX + w + 2), rng.between(cut[1], OY + h + 2))
                for clip_set in (full, cut):
                    clip = clip_of(clip_set, VW, VH)
                    for kind, visits in ((OUTLINE_VISITS, outline_visits), (FILL_VISITS, fill_visits)):
                        records.append(record(kind, 0, rect, radius, clip_set, (VW, VH), NO_COLOR, NO_COLOR, 0,
                                              None, None, visits(rect, radius, clip)))
    # Radii at which a half-span falls within 0.01 above a whole number (46
    # at l = 10, 56 at l = 11, 65 at l = 20), where the 0.99 tells.
    big = (0, 0, BW - 1, BH - 1)
    # Radius 3000 about a corner centre far outside the bitmap: the arc
    # crosses it about its 45-degree point, or only in its steep part.
    for rect, radius in (((0, 0, 92, 92), 46), ((3, 2, 142, 115), 56), ((1, 1, 140, 131), 65),
                         ((-5050, -5050, 950, 950), 3000), ((-5910, -3710, 100, 2300), 3000)):
        for clip_set in (big, (20, 15, 120, 90)):
            clip = clip_of(clip_set, BW, BH)
            for kind, visits in ((OUTLINE_VISITS, outline_visits), (FILL_VISITS, fill_visits)):
                records.append(record(kind, 0, rect, radius, clip_set, (BW, BH), NO_COLOR, NO_COLOR, 0, None, None,
                                      visits(rect, radius, clip)))
    # A rectangle that misses the clip, and an empty clip.
    for rect, clip_set in (((OX, OY, OX + 20, OY + 15), (OX + 22, 0, VW - 1, VH - 1)),
                           ((OX, OY, OX + 20, OY + 15), (30, 20, 29, 40))):
        clip = clip_of(clip_set, VW, VH)
        for kind, visits in ((OUTLINE_VISITS, outline_visits), (FILL_VISITS, fill_visits)):
            records.append(record(kind, 0, rect, 6, clip_set, (VW, VH), NO_COLOR, NO_COLOR, 0, None, None,
                                  visits(rect, 6, clip)))


FULL = (0, 0, PW - 1, PH - 1)
PIXEL_SCENES = [
    # kind, rect, radius or orientation, clip, colour, second colour
    (OUTLINE, (2, 2, 21, 15), 5, FULL, (30, 220, 90, 128), NO_COLOR),
    (OUTLINE, (0, 0, 4, 3), 0, FULL, (200, 60, 120, 255), NO_COLOR),
    (OUTLINE, (3, 1, 20, 16), 7, (5, 4, 17, 12), (250, 200, 10, 254), NO_COLOR),
    (OUTLINE, (20, 15, 3, 2), 100, FULL, (90, 140, 250, 0), NO_COLOR),
    (OUTLINE, (5, 5, 5, 12), 3, FULL, (200, 60, 120, 160), NO_COLOR),
    (FILL, (2, 2, 21, 15), 5, FULL, (30, 220, 90, 128), NO_COLOR),
    (FILL, (0, 0, 10, 10), 4, FULL, (200, 60, 120, 255), NO_COLOR),
    (FILL, (-3, -2, 14, 12), 6, (2, 1, 20, 14), (250, 200, 10, 254), NO_COLOR),
    (FILL, (22, 16, 1, 1), 1000, FULL, (90, 140, 250, 77), NO_COLOR),
    (FILL, (4, 3, 12, 3), 2, FULL, (200, 60, 120, 160), NO_COLOR),
    (FILL, (1, 1, 18, 14), -4, (0, 3, 23, 9), (30, 220, 90, 200), NO_COLOR),
    (GRADIENT, (1, 1, 22, 16), 1, FULL, (200, 30, 60, 255), (20, 180, 250, 255)),
    (GRADIENT, (22, 16, 1, 1), 2, (3, 2, 19, 13), (200, 30, 60, 128), (20, 180, 250, 40)),
    (GRADIENT, (5, 0, 5, 17), 1, FULL, (10, 250, 130, 255), (250, 10, 130, 0)),
    (GRADIENT, (0, 0, 23, 17), 7, FULL, (255, 255, 255, 255), (0, 0, 0, 0)),
]


def pixel_scenes(records, sheets):
    for scene, op, on_sheet, before, after in every_operation(PIXEL_SCENES, SEED, target_image, sheets, ENTRIES.get):
        kind, rect, value, clip_set, color, second = scene
        drawn(kind, after, rect, value, clip_of(clip_set, PW, PH), color, second, op)
        records.append(record(kind, op, rect, value, clip_set, (PW, PH), color, second, 1 if on_sheet else 0,
                              before, after, []))


def build():
    records, tiles = [], {}
    visit_scenes(records)
    pixel_scenes(records, tiles)
    return record_file(b"DCRRECT1", records), {name: sheet(t) for name, t in tiles.items()}


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "rounded rectangle reference bytes", build, "roundrect_sheets"))

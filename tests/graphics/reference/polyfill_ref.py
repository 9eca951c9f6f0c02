#!/usr/bin/env python3
"""The expected pixels of the software drawer's polygon fills (FillTriangle,
FillPolygon, FillPolygonF), written from the edge builders' and the scan
fill's steps alone (never from the C++ code); the pixel formulas of the
colour operations are those of colorops.py.

Edge builders:
  positions   an integer point plus the origin (exact); a real point plus
              the origin in double, truncated toward zero (-0.5 gives 0).
  range       16.16 holds x from -32768 to 32767; y is kept within +-2^29.
              A polygon with a position outside (a real one: whose
              truncation falls outside) is first cut in double, each
              coordinate held to +-1e150, to x >= -32768, x <= 32767,
              y >= -2^29, y <= 2^29 in this order (Sutherland-Hodgman: a
              side crossing the border adds its crossing, computed from
              its end with the smaller (x, y): at x = X the point (X,
              a.y + (X - a.x) / (b.x - a.x) * (b.y - a.y)), at y = Y alike),
              and the cut points truncated. A NaN coordinate: no edges.
  edges       closing edge first (last point to first), then each point to
              the next; horizontal ones dropped; (x1, y1) the upper end,
              x = x1 * 65536, direction +1 when the outline runs down.
Scan fill:
  sort        stable by y1, x, x2, x1. The first line is the smallest y1;
              its edges start the active list in list order.
  lines       from the first line down, stopping after the clip's bottom
              row or when no edge is active; lines above the clip are
              walked without painting. On each painted line the spans:
              m = clip left; from edge h, s = max(m, ceil(x_h)); past the
              clip's right the line ends; the winding sum (an edge's
              direction once on its end lines, twice between) runs from
              h to the edge e where it is 0 again; t = floor(x_e); t left
              of the clip: m = s, nothing drawn; else pixels s ..
              max(s, min(t, right)), m = that + 1. Then edges with y2 <= y
              leave, the others get x = x1 * 65536 + ((x2 - x1)(y + 1 - y1)
              65536) / (y2 - y1) (truncated toward zero), those with
              y1 = y + 1 join at the end, and the list is sorted by x,
              stably.
  far above   where the first line lies more than 4096 lines above the
              clip's top, the walk starts at the clip's top instead: each
              edge with its x there, in the order the walk would have left
              them (by x on the latest line where two edges differ, back
              to the later of their first lines; then the earlier begun
              first, then list order).
Every pixel of a span is combined once at coverage 255.

The file (little-endian): b"DCPOLYF1", u32 width, u32 height, u32 scene
count, then each scene: u32 kind (1 FillTriangle, 2 FillPolygon, 3
FillPolygonF), u32 flags (1: the outline walked the other way round
paints the same pixels), i32 op, u8 colour[4], i32 origin x, y, i32 clip x1, y1, x2,
y2 (as handed to SetClipRect), u32 point count, the points (f64 x, y), the
target (u32 width, u32 height, RGBA bytes), the expected target and the
visit count of every pixel (one byte each, row by row).

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/polyfill_ref.py --output FILE
With --check nothing is written: the exit status says whether the bytes
are those whose SHA-256 is committed beside this script
(polyfill_ref.sha256); --digest writes that digest.
"""
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import paint_visits  # noqa: E402
from reference_support import Numbers, banded_image, clip_of, counted, image_bytes  # noqa: E402
from reference_support import int_div as tdiv  # noqa: E402

SEED = 0x9F111
W, H = 48, 40
TRIANGLE, POLYGON, POLYGON_F = 1, 2, 3
REVERSIBLE = 1
ADD, ALPHA_BLEND = 15, 1
XLOW, XHIGH, YLIMIT = -32768, 32767, 1 << 29
FAR = 1e150
FULL = (0, 0, W - 1, H - 1)
INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1


def wrap32(v):
    return ((v + (1 << 31)) % (1 << 32)) - (1 << 31)


# --- edge builders ----------------------------------------------------------------

def positions(kind, points, origin):
    """The vertex positions before the range check: ints for the integer
    forms, floats for the real one."""
    if kind == TRIANGLE:
        return [(int(x), int(y)) for x, y in points]
    if kind == POLYGON:
        return [(int(x) + origin[0], int(y) + origin[1]) for x, y in points]
    return [(float(origin[0]) + x, float(origin[1]) + y) for x, y in points]


def in_range(kind, p):
    x, y = p
    if kind == POLYGON_F:
        return XLOW - 1.0 < x < XHIGH + 1.0 and -YLIMIT - 1.0 < y < YLIMIT + 1.0
    return XLOW <= x <= XHIGH and -YLIMIT <= y <= YLIMIT


def crossing(a, b, at_x, value):
    if (b[0], b[1]) < (a[0], a[1]):
        a, b = b, a
    if at_x:
        return (value, a[1] + (value - a[0]) / (b[0] - a[0]) * (b[1] - a[1]))
    return (a[0] + (value - a[1]) / (b[1] - a[1]) * (b[0] - a[0]), value)


def cut(polygon, inside, at_x, value):
    out = []
    if not polygon:
        return out
    prev = polygon[-1]
    for cur in polygon:
        if inside(cur) != inside(prev):
            out.append(crossing(prev, cur, at_x, value))
        if inside(cur):
            out.append(cur)
        prev = cur
    return out


def vertices(kind, points, origin):
    """The integer vertices whose edges are built; None for a NaN."""
    pos = positions(kind, points, origin)
    if all(in_range(kind, p) for p in pos):
        return [(int(x), int(y)) for x, y in pos]
    poly = []
    for x, y in pos:
        x, y = float(x), float(y)
        if math.isnan(x) or math.isnan(y):
            return None
        poly.append((min(max(x, -FAR), FAR), min(max(y, -FAR), FAR)))
    poly = cut(poly, lambda p: p[0] >= XLOW, True, float(XLOW))
    poly = cut(poly, lambda p: p[0] <= XHIGH, True, float(XHIGH))
    poly = cut(poly, lambda p: p[1] >= -YLIMIT, False, float(-YLIMIT))
    poly = cut(poly, lambda p: p[1] <= YLIMIT, False, float(YLIMIT))
    return [(int(x), int(y)) for x, y in poly]


def edges_of(verts):
    """[x, x1, y1, x2, y2, direction] in building order."""
    if not verts:
        return []
    out = []
    prev = verts[-1]
    for cur in verts:
        (px, py), (qx, qy) = prev, cur
        if py < qy:
            out.append([px * 65536, px, py, qx, qy, 1])
        elif py > qy:
            out.append([qx * 65536, qx, qy, px, py, -1])
        prev = cur
    return out


# --- the scan fill ------------------------------------------------------------------

def x_at(e, line):
    return e[1] * 65536 + tdiv((e[3] - e[1]) * (line - e[2]) * 65536, e[4] - e[2])


def spans(active, y, clip):
    """The pixels of line y, left to right."""
    left, _, right, _ = clip
    out = []
    m = left
    h = 0
    n = len(active)

    def winding(e):
        return e[5] if y == e[2] or y == e[4] else 2 * e[5]

    while h < n:
        s = max(m, (active[h][0] + 0xFFFF) >> 16)
        if s > right:
            break
        total = winding(active[h])
        e = h
        while total != 0 and e + 1 < n:
            e += 1
            total += winding(active[e])
        t = active[e][0] >> 16
        if t < left:
            m = s
            h = e + 1
            continue
        end = max(s, min(t, right))
        out.extend(range(s, end + 1))
        m = end + 1
        h = e + 1
    return out


def order_key_walk(active, y):
    """The active list on line y as the line-by-line walk leaves it, for
    edges that all began at or above y (see the docstring)."""
    import functools

    def before(a, b):
        joined = max(a[2], b[2])
        line = y
        while line >= joined:
            xa, xb = x_at(a, line), x_at(b, line)
            if xa != xb:
                return -1 if xa < xb else 1
            line -= 1
        if a[2] != b[2]:
            return -1 if a[2] < b[2] else 1
        return 0

    return sorted(active, key=functools.cmp_to_key(before))


def scan_fill(edges, clip, jump=True):
    """The painted pixels (x, y) in painting order."""
    left, top, right, bottom = clip
    if not edges:
        return []
    edges = sorted(edges, key=lambda e: (e[2], e[0], e[3], e[1]))
    y = edges[0][2]
    if y > bottom:
        return []
    painted = []
    if jump and top - y > 4096:
        y = top
        active = []
        taken = 0
        while taken < len(edges) and edges[taken][2] <= y:
            e = list(edges[taken])
            taken += 1
            if e[4] >= y:
                e[0] = x_at(e, y)
                active.append(e)
        active = order_key_walk(active, y)
        if not active:
            return []
    else:
        active = [list(e) for e in edges if e[2] == y]
        taken = len(active)
    while True:
        if y >= top:
            painted.extend((x, y) for x in spans(active, y, clip))
        kept = []
        for e in active:
            if y < e[4]:
                e[0] = x_at(e, y + 1)
                kept.append(e)
        active = kept
        while taken < len(edges) and edges[taken][2] == y + 1:
            active.append(list(edges[taken]))
            taken += 1
        active.sort(key=lambda e: e[0])
        if y >= bottom:
            break
        y += 1
        if not active:
            break
    return painted


def fill(kind, points, origin, clip_set):
    clip = clip_of(clip_set, W, H)
    verts = vertices(kind, points, origin)
    if verts is None or clip[2] < clip[0] or clip[3] < clip[1]:
        return []
    return scan_fill(edges_of(verts), clip)


# --- scenes --------------------------------------------------------------------------

def target_image(seed):
    return banded_image(seed, W, H, 12, 30)


# A five-pointed star joining every second of five points on a circle of
# radius 16 about (20, 20) (written out, so that no sine of the platform
# enters the bytes).
STAR = [(20.0, 4.0), (29.405, 32.944), (4.783, 15.056), (35.217, 15.056), (10.595, 32.944)]


def fixed_scenes():
    inf, nan = float("inf"), float("nan")
    tri = [(0, 0), (10, 0), (0, 10)]
    square = [(0, 0), (10, 0), (10, 10), (0, 10)]
    ring = [(2, 2), (30, 2), (30, 30), (2, 30), (2, 2), (10, 10), (10, 22), (22, 22), (22, 10), (10, 10)]
    twice = square * 2
    bow = [(2, 2), (30, 20), (30, 2), (2, 20)]
    out = [
        (TRIANGLE, tri, (0, 0), FULL),
        (TRIANGLE, tri[::-1], (0, 0), FULL),
        (POLYGON, square, (3, 4), FULL),
        (POLYGON, [(0, 0), (4, 8)], (5, 3), FULL),
        (POLYGON, [(0, 0), (4, 8)], (5, -3), FULL),
        (POLYGON_F, [(-0.5, 2.9), (3.7, -1.2)], (0, 0), FULL),
        (POLYGON_F, [(-0.5, 2.9), (3.7, -1.2)], (3, 0), FULL),
        (POLYGON_F, [(-0.5, 2.9), (3.7, -1.2), (9.9, 8.5)], (3, 0), FULL),
        (POLYGON_F, [(float(x), float(y)) for x, y in square], (3, 4), FULL),
        (POLYGON_F, STAR, (0, 0), FULL),
        (POLYGON_F, STAR, (0, 0), (4, 7, 30, 25)),
        (POLYGON, bow, (0, 0), FULL),
        (POLYGON, twice, (12, 12), FULL),
        (POLYGON, ring, (0, 0), FULL),
        (POLYGON, ring[:5] + ring[5:][::-1], (0, 0), FULL),
        # Narrower than a pixel on every line, and a vertex alone on its
        # line.
        (POLYGON_F, [(5.2, 1.0), (5.6, 30.0), (5.3, 30.5)], (0, 0), FULL),
        (POLYGON_F, [(8.5, 3.25), (20.5, 3.75), (14.5, 3.5)], (0, 0), FULL),
        (POLYGON, [(10, 5), (25, 5), (10, 5)], (0, 0), FULL),
        (POLYGON, [], (0, 0), FULL),
        (POLYGON, [(5, 5)], (0, 0), FULL),
        (POLYGON, [(1, 7), (9, 7), (30, 7)], (0, 0), FULL),
        # Clips: cutting, one pixel, empty, above and below.
        (TRIANGLE, [(-5, -8), (50, 10), (3, 45)], (0, 0), (6, 5, 38, 30)),
        (TRIANGLE, [(-5, -8), (50, 10), (3, 45)], (0, 0), (12, 12, 12, 12)),
        (TRIANGLE, [(-5, -8), (50, 10), (3, 45)], (0, 0), (12, 12, 11, 30)),
        (TRIANGLE, [(2, 50), (40, 60), (20, 70)], (0, 0), FULL),
        (TRIANGLE, [(2, -50), (40, -60), (20, -70)], (0, 0), FULL),
        # Far above the clip: tall polygons whose tops lie hundreds and
        # thousands of lines up.
        (POLYGON, [(3, -900), (40, -700), (30, 35), (8, 20)], (0, 0), FULL),
        (POLYGON, [(3, -6000), (44, -6000), (30, 35), (24, -3000), (8, 20)], (0, 0), (0, 3, 47, 39)),
        (POLYGON, [(20, -9000), (20, 30), (21, -9000), (21, 30)], (0, 0), FULL),
        (POLYGON_F, [(10.5, -5000.25), (30.75, 38.5), (10.25, 30.0), (24.5, -2500.0)], (0, 0), FULL),
        # Two edges from one vertex whose x on the first visible line
        # agree to the 1/65536 pixel: ordered by looking back up the lines.
        (POLYGON, [(2, -9000), (40, 50000), (40, 50001)], (0, 0), FULL),
        (POLYGON, [(2, -9000), (40, 50001), (40, 50000), (12, 39), (12, 20)], (0, 0), FULL),
        # Far-off positions, cut to the 16.16 range.
        (POLYGON_F, [(5.0, 5.0), (1e12, 20.0), (5.0, 35.0)], (0, 0), FULL),
        (POLYGON_F, [(-1e9, 5.0), (40.0, 8.0), (30.0, 36.0)], (0, 0), FULL),
        (POLYGON_F, [(10.0, -1e9), (40.0, 30.0), (4.0, 30.0)], (0, 0), FULL),
        (POLYGON_F, [(10.0, 1e9), (40.0, 10.0), (4.0, 12.0)], (0, 0), FULL),
        (POLYGON_F, [(6.0, 10.0), (40.0, 10.0), (40.0, inf), (6.0, inf)], (0, 0), FULL),
        (POLYGON_F, [(6.0, 10.0), (40.0, 12.0), (-inf, 30.0)], (0, 0), FULL),
        (POLYGON_F, [(6.0, 10.0), (40.0, 12.0), (1e300, -1e300)], (0, 0), FULL),
        (POLYGON_F, [(6.0, 10.0), (40.0, 12.0), (nan, 30.0)], (0, 0), FULL),
        (POLYGON_F, [(6.0, 10.0), (40.0, 12.0), (20.0, nan)], (0, 0), FULL),
        (POLYGON, [(5, 5), (INT_MAX, 20), (5, 35)], (0, 0), FULL),
        (POLYGON, [(5, 5), (40, INT_MIN), (40, 35), (10, INT_MAX)], (0, 0), FULL),
        (POLYGON, [(INT_MAX - 10, 5), (INT_MAX - 40, 30), (INT_MAX - 2, 30)], (20, 0), FULL),
        (POLYGON, [(40000, 10), (-40000, 12), (20, 30)], (0, 0), FULL),
        (TRIANGLE, [(5, 5), (INT_MAX, 20), (5, 35)], (0, 0), FULL),
        (TRIANGLE, [(5, INT_MIN), (30, 20), (5, 35)], (0, 0), FULL),
    ]
    return out


def random_scenes(rng):
    out = []
    for i in range(160):
        kind = (TRIANGLE, POLYGON, POLYGON_F)[i % 3]
        n = 3 if kind == TRIANGLE else 3 + rng.below(9)
        top = -rng.below(400) if rng.below(4) == 0 else -8
        pts = []
        for _ in range(n):
            if kind == POLYGON_F:
                form = rng.below(3)
                x = -10.0 + 70.0 * rng.uniform()
                y = top + (58.0 - top) * rng.uniform()
                if form == 0:
                    x, y = float(int(x)), float(int(y))
                elif form == 1:
                    x, y = math.floor(x * 4) / 4, math.floor(y * 4) / 4
                pts.append((x, y))
            else:
                pts.append((rng.below(70) - 10, top + rng.below(66 - top)))
        origin = (0, 0) if kind == TRIANGLE else (rng.below(11) - 5, rng.below(11) - 5)
        form = rng.below(6)
        if form == 0:
            clip = FULL
        else:
            x1, y1 = rng.below(30) - 4, rng.below(24) - 4
            clip = (x1, y1, x1 + 4 + rng.below(40), y1 + 4 + rng.below(30))
        out.append((kind, pts, origin, clip))
    return out


def tied_scenes(rng):
    """Outlines through a few points, some of them several times, with
    points on the clip's top line and far above it: edges that meet on the
    first visible line in every order."""
    out = []
    spots = [(10, 6), (10, 6), (14, 6), (6, 6), (10, -60), (3, -60), (20, -90), (10, 30), (2, 20), (18, 25), (10, 7)]
    for i in range(48):
        n = 4 + rng.below(6)
        pts = [spots[rng.below(len(spots))] for _ in range(n)]
        clip = (0, 6, 30, 39) if i % 2 else (4, 6, 12, 30)
        out.append((POLYGON, pts, (0, 0), clip))
    return out


COLORS = {ALPHA_BLEND: (200, 60, 120, 150), ADD: (40, 90, 200, 180)}


def checks():
    """The worked numbers of the fills' description."""
    assert len(fill(TRIANGLE, [(0, 0), (10, 0), (0, 10)], (0, 0), FULL)) == 66
    assert len(fill(POLYGON, [(0, 0), (10, 0), (10, 10), (0, 10)], (0, 0), FULL)) == 121
    assert edges_of(vertices(TRIANGLE, [(0, 0), (10, 0), (0, 10)], (0, 0))) == [
        [0, 0, 0, 0, 10, -1], [655360, 10, 0, 0, 10, 1]]
    assert edges_of(vertices(POLYGON, [(0, 0), (4, 8)], (5, 3))) == [
        [327680, 5, 3, 9, 11, -1], [327680, 5, 3, 9, 11, 1]]
    one_per_row = fill(POLYGON, [(0, 0), (4, 8)], (5, 3), FULL)
    assert sorted(y for _, y in one_per_row) == list(range(3, 12))
    assert vertices(POLYGON_F, [(-0.5, 2.9), (3.7, -1.2)], (0, 0)) == [(0, 2), (3, -1)]
    assert vertices(POLYGON_F, [(-0.5, 2.9), (3.7, -1.2)], (3, 0)) == [(2, 2), (6, -1)]
    # The star's centre is filled; the ring's hole is not.
    assert (20, 20) in fill(POLYGON_F, STAR, (0, 0), FULL)
    ring = [(2, 2), (30, 2), (30, 30), (2, 30), (2, 2), (10, 10), (10, 22), (22, 22), (22, 10), (10, 10)]
    assert (16, 16) not in fill(POLYGON, ring, (0, 0), FULL)
    # The walk from far above gives what stepping every line gives.
    for pts in ([(3, -6000), (44, -6000), (30, 35), (24, -3000), (8, 20)],
                [(20, -9000), (20, 30), (21, -9000), (21, 30)]):
        edges = edges_of(vertices(POLYGON, pts, (0, 0)))
        clip = clip_of((0, 3, 47, 39), W, H)
        assert scan_fill(edges, clip) == scan_fill(edges, clip, jump=False)


def build():
    checks()
    rng = Numbers(SEED)
    scenes = []
    count = 0
    plain = fixed_scenes() + random_scenes(rng)
    geometry = plain + tied_scenes(rng)
    for i, (kind, pts, origin, clip) in enumerate(geometry):
        # Outlines that pass through one point several times may paint
        # other single pixels when walked the other way round (which of
        # the edges meeting there opens a span decides): the reversed
        # walk is checked for the others.
        flags = REVERSIBLE if i < len(plain) else 0
        ops = [ALPHA_BLEND, ADD] if i % 4 else [ALPHA_BLEND, ADD, 3 + i % 24]
        if i == 9:
            ops = list(range(1, 27))
        for op in ops:
            count += 1
            color = COLORS.get(op, (230, 120, 20, 200))
            pixels = fill(kind, pts, origin, clip)
            counts = np.zeros((H, W), dtype=np.int64)
            for x, y in pixels:
                counts[y, x] += 1
            assert counts.max(initial=0) <= 1
            if flags & REVERSIBLE:
                assert sorted(fill(kind, pts[::-1], origin, clip)) == sorted(pixels)
            before = target_image(SEED + count)
            after = before.copy()
            paint_visits(after, [(x, y, 255) for x, y in pixels], color, op)
            scenes.append((kind, flags, op, color, origin, clip, pts, before, after, counts))
    out = [b"DCPOLYF1", struct.pack("<3I", W, H, len(scenes))]
    for kind, flags, op, color, origin, clip, pts, before, after, counts in scenes:
        out.append(struct.pack("<IIi", kind, flags, op) + bytes(color) +
                   struct.pack("<2i4i", *origin, *clip) + counted("<2d", [(float(x), float(y)) for x, y in pts]))
        out.append(image_bytes(before))
        out.append(image_bytes(after))
        out.append(counts.astype(np.uint8).tobytes())
    return b"".join(out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "polygon fill reference bytes", build))

#!/usr/bin/env python3
"""The expected pixels of the stretched, one-axis stretched, rotated and arc
blits under the colour operations, written from the blits' steps with numpy
alone (never from the C++ code); the samplers are bitmap_ref.py's, the
operations' pixel formulas colorops.py's.

Sources are seeded images of 1 x 1 up to 40 x 30 pixels with areas of alpha
0, of middle alpha and of alpha 255; targets are seeded images whose left
columns have alpha 0, the middle ones a middle alpha and the right ones 255.
Every scene is drawn under operations 1 (AlphaBlend), 12 (Copy), 13
(Overlay) and 15 (Add), and one scene of each blit under all 26.

The steps ("f32": single precision, every operation rounded to f32 in the
order written; integer arithmetic elsewhere, shifts and divisions
truncating; the blit weight k = ((sample A + 1) * opacity) >> 8):
  axis(d1, d2, c1, c2, s1, s2, size)
                 step = (s2 - s1) / (d2 - d1), 0 when d2 = d1, inverse 1 /
                 step or 0; first = d1; if first < c1: s1 += (c1 - first) *
                 step, first = c1; if d2 > c2: s2 -= (d2 - c2) * step; if
                 s1 < 0: first -= trunc(s1 * inverse); s1 = max(s1, 0);
                 last = min(d2, c2), and if s2 >= size, last = min(last,
                 first + trunc((size - 1 - s1) * inverse)); the position of
                 pixel p is s1 + (p - first) * step, held to at most
                 size - 1 (no sample leaves the source).
  StretchBlt     nothing for an inverted destination or source rectangle;
                 both axes by axis(); nothing when either is empty; quality
                 0 for a source below 2 pixels, nothing for a quality
                 outside 0..2; the sample at (x, y) nearest (rounded, ties
                 to even), GetItemf or GetItemfCubic.
  StretchBltH    nothing for an inverted destination, source span or band;
                 x by axis(); rows max(y1, cy1) .. min(y2, cy2); the band
                 rb = max(sy1, 0), n = min(sy2, H - 1) - rb + 1, nothing
                 when n <= 0; row i samples source row rb + (i - y1) mod n
                 at the column positions, bilinearly (GetItemf at a whole
                 row), or the nearest column for a source below 2 pixels.
  StretchBltV    the transpose, the band of columns counted from x1.
  RotatedBlt     s, c = sin, cos (f32); the drawn area dest cut to the clip,
                 nothing when empty or dest is one column or row wide;
                 cx = (sx1 + sx2) / 2, u = (x - x1) * (sx2 - sx1) * (1 / w)
                 + (sx1 - cx), v likewise; X = u * c - v * s + cx, Y = u * s
                 + v * c + cy; drawn where X, Y lie in the source rectangle
                 cut to [0, W - 1] x [0, H - 1] (nothing when that is
                 empty); GetItemf(X, Y), or the nearest pixel for a source
                 below 2 pixels.
  StretchBltArc  both axes by axis(); positions truncated (nearest by
                 truncation); the angle of (x, y) about the centre of the
                 unclipped destination ((x1 + x2) / 2, (y1 + y2) / 2) in
                 double: a = 0 when |dx| and |dy| < 1e-10, else atan2(dy,
                 dx); t = a + 3 pi / 2, or a - pi / 2 when that passes 2 pi;
                 drawn when min(a1, a2) <= t <= max(a1, a2).
Every family visits rows outer, columns inner, both ascending; the
AlphaBlend records carry the visits (x, y) in order.

The file (little-endian): b"DCSTRCH1", u32 record count, then each record:
  u32 kind, i32 op, u32 flags (1: drawn through the drawer's slot, 2:
  visits follow), f64 params[18], the target, the source and the expected
  target (each u32 width, u32 height, RGBA bytes), u32 visit count and the
  visits (2 x i32 each). params: destination x1 y1 x2 y2, clip x1 y1 x2 y2
  (set on the target), source x1 y1 x2 y2 (floats; H's rows and V's columns
  whole), quality, opacity, angle (RotatedBlt: an f32) or first angle,
  second angle, and for RotatedBlt the f32 sine and cosine.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/stretch_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (stretch_ref.sha256); --digest
writes that digest.
"""
import math
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import colorops  # noqa: E402
import reference_support  # noqa: E402
from bitmap_ref import bicubic, bilinear, make_image, rint_int, sin_cos, trunc_clamped  # noqa: E402
from reference_support import banded_image, counted, image_bytes, record_file  # noqa: E402

SEED = 0x57E7C

f32 = np.float32
PI = math.pi

KIND = {"StretchBlt": 1, "StretchBltH": 2, "StretchBltV": 3, "RotatedBlt": 4, "StretchBltArc": 5}
VIA_DRAWER, HAS_VISITS = 1, 2
ALPHA_BLEND = 1
SOME_OPS = [1, 12, 13, 15]
ALL_OPS = list(range(1, 27))

# The sources, by name.
SOURCES = {name: make_image(SEED + 100 * i, w, h)
           for i, (name, w, h) in enumerate([("1x1", 1, 1), ("1x7", 1, 7), ("9x1", 9, 1), ("2x2", 2, 2),
                                             ("5x3", 5, 3), ("13x7", 13, 7), ("17x11", 17, 11), ("40x30", 40, 30),
                                             ("2210x3", 2210, 3)])}
# Their transposes, for the one-axis scenes turned a quarter.
SOURCES.update({"T" + name: img.transpose(1, 0, 2).copy() for name, img in list(SOURCES.items())})
# One turned half round: opaque at its top-left corner.
SOURCES["R13x7"] = SOURCES["13x7"][::-1, ::-1].copy()


def target_image(seed, w, h):
    return banded_image(seed, w, h, w // 3, 2 * w // 3)


# --- the pixel step -------------------------------------------------------------

def combine(img, ys, xs, samples, opacity, op):
    """Pixels (ys, xs) of img, all distinct, combined by operation op with
    the samples (n x 4) at their blit weights."""
    colorops.combine(img, ys, xs, samples[:, :3], ((samples[:, 3] + 1) * opacity) >> 8, op)


# --- the geometries ---------------------------------------------------------------

def axis(d1, d2, c1, c2, s1, s2, size):
    """(first, last, positions of first..last) of one stretched axis."""
    s1, s2 = f32(s1), f32(s2)
    step = f32(0) if d2 == d1 else f32(f32(s2 - s1) / f32(d2 - d1))
    inverse = f32(0) if step == f32(0) else f32(f32(1) / step)
    first = d1
    if first < c1:
        s1 = f32(s1 + f32(f32(c1 - first) * step))
        first = c1
    if d2 > c2:
        s2 = f32(s2 - f32(f32(d2 - c2) * step))
    if s1 < f32(0):
        first -= int(trunc_clamped(f32(s1 * inverse)))
    s1 = max(s1, f32(0))
    last = min(d2, c2)
    if s2 >= f32(size):
        last = min(last, first + int(trunc_clamped(f32(f32(f32(size - 1) - s1) * inverse))))
    count = max(last - first + 1, 0)
    positions = (s1 + np.arange(count).astype(f32) * step).astype(f32)
    return first, last, np.minimum(positions, f32(size - 1))


def nearest_index(p, size):
    return np.clip(rint_int(p), 0, size - 1)


def both_axes(source, dest, src, clip):
    """Both axes of a blit by axis(), or None when the rectangles are
    inverted or either axis is empty."""
    x1, y1, x2, y2 = dest
    sx1, sy1, sx2, sy2 = [f32(v) for v in src]
    if x2 < x1 or y2 < y1 or sx1 > sx2 or sy1 > sy2:
        return None
    h, w = source.shape[:2]
    fx, lx, px = axis(x1, x2, clip[0], clip[2], sx1, sx2, w)
    fy, ly, py = axis(y1, y2, clip[1], clip[3], sy1, sy2, h)
    if lx < fx or ly < fy:
        return None
    return w, h, (fx, lx, px), (fy, ly, py)


def stretch(img, source, dest, src, quality, opacity, clip, op):
    axes = both_axes(source, dest, src, clip)
    if axes is None:
        return []
    w, h, (fx, lx, px), (fy, ly, py) = axes
    if w < 2 or h < 2:
        quality = 0
    if quality not in (0, 1, 2):
        return []
    gx, gy = np.meshgrid(px, py)
    if quality == 0:
        samples = source[nearest_index(gy, h), nearest_index(gx, w)]
    elif quality == 1:
        samples = bilinear(source, gx, gy)
    else:
        samples = bicubic(source, gx, gy)
    ty, tx = np.mgrid[fy:ly + 1, fx:lx + 1]
    combine(img, ty.ravel(), tx.ravel(), samples.reshape(-1, 4), opacity, op)
    return list(zip(tx.ravel().tolist(), ty.ravel().tolist()))


def band(first, last, size):
    rb = max(first, 0)
    return rb, min(last, size - 1) - rb + 1


def stretch_h(img, source, dest, src, opacity, clip, op):
    x1, y1, x2, y2 = dest
    sx1, sy1, sx2, sy2 = f32(src[0]), int(src[1]), f32(src[2]), int(src[3])
    if x2 < x1 or y1 > y2 or sx1 > sx2 or sy1 > sy2:
        return []
    h, w = source.shape[:2]
    fx, lx, px = axis(x1, x2, clip[0], clip[2], sx1, sx2, w)
    fy, ly = max(y1, clip[1]), min(y2, clip[3])
    rb, n = band(sy1, sy2, h)
    if ly < fy or lx < fx or n <= 0:
        return []
    xs = np.arange(fx, lx + 1)
    visits = []
    for i in range(fy, ly + 1):
        r = rb + (i - y1) % n
        if w < 2 or h < 2:
            samples = source[r, nearest_index(px, w)]
        else:
            samples = bilinear(source, px, np.full(len(px), r, dtype=f32))
        combine(img, np.full(len(xs), i), xs, samples, opacity, op)
        visits += [(x, i) for x in xs.tolist()]
    return visits


def stretch_v(img, source, dest, src, opacity, clip, op):
    x1, y1, x2, y2 = dest
    sx1, sy1, sx2, sy2 = int(src[0]), f32(src[1]), int(src[2]), f32(src[3])
    if x1 > x2 or y2 < y1 or sx1 > sx2 or sy1 > sy2:
        return []
    h, w = source.shape[:2]
    fy, ly, py = axis(y1, y2, clip[1], clip[3], sy1, sy2, h)
    fx, lx = max(x1, clip[0]), min(x2, clip[2])
    cb, n = band(sx1, sx2, w)
    if lx < fx or ly < fy or n <= 0:
        return []
    xs = np.arange(fx, lx + 1)
    columns = cb + (xs - x1) % n
    visits = []
    for i, y in enumerate(range(fy, ly + 1)):
        if w < 2 or h < 2:
            samples = source[nearest_index(py[i], h), columns]
        else:
            samples = bilinear(source, columns.astype(f32), np.full(len(xs), py[i], dtype=f32))
        combine(img, np.full(len(xs), y), xs, samples, opacity, op)
        visits += [(x, y) for x in xs.tolist()]
    return visits


def rotated(img, source, dest, src, angle, opacity, clip, op):
    x1, y1, x2, y2 = dest
    ax1, ay1, ax2, ay2 = max(x1, clip[0]), max(y1, clip[1]), min(x2, clip[2]), min(y2, clip[3])
    if ax2 < ax1 or ay2 < ay1 or x2 == x1 or y2 == y1:
        return []
    h, w = source.shape[:2]
    sx1, sy1, sx2, sy2 = [f32(v) for v in src]
    in_x1, in_y1 = max(sx1, f32(0)), max(sy1, f32(0))
    in_x2, in_y2 = min(sx2, f32(w - 1)), min(sy2, f32(h - 1))
    if not (in_x1 <= in_x2 and in_y1 <= in_y2):
        return []
    s, c = sin_cos(angle)
    cx = f32(f32(sx1 + sx2) / f32(2))
    cy = f32(f32(sy1 + sy2) / f32(2))
    inv_w = f32(f32(1) / f32(x2 - x1))
    inv_h = f32(f32(1) / f32(y2 - y1))
    ty, tx = np.mgrid[ay1:ay2 + 1, ax1:ax2 + 1]
    u = (tx - x1).astype(f32) * f32(sx2 - sx1) * inv_w + f32(sx1 - cx)
    v = (ty - y1).astype(f32) * f32(sy2 - sy1) * inv_h + f32(sy1 - cy)
    X = u * c - v * s + cx
    Y = u * s + v * c + cy
    inside = (X >= in_x1) & (X <= in_x2) & (Y >= in_y1) & (Y <= in_y2)
    X, Y, tx, ty = X[inside], Y[inside], tx[inside], ty[inside]
    if w < 2 or h < 2:
        samples = source[nearest_index(Y, h), nearest_index(X, w)]
    else:
        samples = bilinear(source, X, Y)
    combine(img, ty, tx, samples.reshape(-1, 4), opacity, op)
    return list(zip(tx.tolist(), ty.tolist()))


def arc_angle(x, y, cx, cy):
    dx, dy = x - cx, y - cy
    a = 0.0 if abs(dy) < 1e-10 and abs(dx) < 1e-10 else math.atan2(dy, dx)
    t = a + 3 * PI / 2
    return a - PI / 2 if t > 2 * PI else t


def arc(img, source, dest, src, a1, a2, opacity, clip, op):
    axes = both_axes(source, dest, src, clip)
    if axes is None:
        return []
    w, h, (fx, lx, px), (fy, ly, py) = axes
    x1, y1, x2, y2 = dest
    low, high = min(a1, a2), max(a1, a2)
    cx, cy = (x1 + x2) / 2.0, (y1 + y2) / 2.0
    drawn = [(x, y) for y in range(fy, ly + 1) for x in range(fx, lx + 1)
             if low <= arc_angle(x, y, cx, cy) <= high]
    if drawn:
        xs = np.array([p[0] for p in drawn])
        ys = np.array([p[1] for p in drawn])
        cols = trunc_clamped(px[xs - fx])
        rows = trunc_clamped(py[ys - fy])
        combine(img, ys, xs, source[rows, cols], opacity, op)
    return drawn


# --- records --------------------------------------------------------------------

class Records:
    def __init__(self):
        self.out = []
        self.count = 0

    def add(self, kind, ops, size, clip, source, params, draw, via_drawer=False):
        """One record per operation; draw(img, clip, op) returns the
        visits. params: source corners, quality, opacity, angles."""
        w, h = size
        clip = clip or (0, 0, w - 1, h - 1)
        for op in ops:
            self.count += 1
            before = target_image(SEED + self.count, w, h)
            after = before.copy()
            visits = draw(after, clip, op)
            flags = (VIA_DRAWER if via_drawer else 0) | (HAS_VISITS if op == ALPHA_BLEND else 0)
            p = list(params["dest"]) + list(clip) + [float(f32(v)) for v in params["src"]]
            p += [params.get("quality", 1), params.get("opacity", 255)] + list(params.get("angles", (0.0, 0.0)))
            p += list(params.get("sincos", (0.0, 0.0)))
            assert len(p) == 18
            rec = [struct.pack("<IiI", KIND[kind], op, flags), struct.pack("<18d", *[float(v) for v in p]),
                   image_bytes(before), image_bytes(SOURCES[source]), image_bytes(after)]
            vis = visits if op == ALPHA_BLEND else []
            rec.append(counted("<2i", vis))
            self.out.append(b"".join(rec))


def whole(src):
    return all(float(v) == int(v) for v in src)


# (target size, clip or None, destination, source rectangle, source)
STRETCHES = [
    ((30, 24), None, (1, 2, 28, 21), (0, 0, 12, 6), "13x7"),              # enlarged
    ((16, 12), None, (1, 1, 14, 10), (0, 0, 39, 29), "40x30"),            # reduced
    ((24, 20), None, (0, 0, 23, 19), (0.5, 0.25, 11.75, 6.5), "13x7"),    # fractional corners
    ((24, 20), (3, 2, 19, 15), (-5, -4, 28, 23), (0, 0, 16, 10), "17x11"),  # clipped on four sides
    ((20, 16), None, (0, 0, 19, 15), (-3.5, -2.25, 8, 6), "13x7"),        # source start before 0
    ((20, 16), None, (0, 0, 19, 15), (2, 1, 20, 12), "13x7"),             # source end past the source
    ((20, 16), None, (0, 0, 19, 15), (-3, -2, 15, 9), "13x7"),            # both, whole corners
    ((12, 12), None, (0, 0, 11, 11), (12, 0, 0, 6), "13x7"),              # mirrored source corners
    ((12, 12), None, (11, 0, 0, 11), (0, 0, 12, 6), "13x7"),              # mirrored destination corners
    ((12, 12), None, (4, 0, 4, 11), (3, 0, 9, 6), "13x7"),                # one column: step 0
    ((10, 10), None, (1, 1, 8, 8), (0, 0, 0, 0), "1x1"),                  # one source pixel
    ((12, 12), None, (0, 0, 11, 11), (0, 0, 0, 6), "1x7"),                # one source column
    ((12, 6), None, (0, 0, 11, 5), (0, 0, 8, 0), "9x1"),                  # one source row
    ((16, 12), None, (2, 2, 14, 8), (0, 0, 12, 6), "13x7"),               # the same size
    ((8, 8), None, (-40, -40, 47, 47), (0, 0, 39, 29), "40x30"),          # destination far outside
    ((14, 10), None, (0, 0, 13, 9), (0, 0, 1, 1), "2x2"),                 # 2 x 2 enlarged
    ((2100, 3), (5, 0, 2094, 2), (-3, -1, 2102, 3), (0, 2, 39, 27), "40x30"),  # wider than a sampler piece
    ((20, 12), (2, 1, 17, 10), (0, 0, 19, 11), (3, 2, 22, 13), "40x30"),  # the same size, clipped, moved
    ((16, 12), None, (2, 3, 14, 10), (5, 4, 17, 11), "40x30"),            # the same size, part opacity
    ((12, 10), None, (1, 1, 10, 8), (0, 0, 36, 21), "40x30"),             # every 4th column, 3rd row
    ((10, 8), (1, 1, 8, 6), (-2, -1, 10, 9), (1, 0, 25, 20), "40x30"),    # every 2nd, clipped
    ((10, 6), None, (0, 0, 9, 5), (0, 0, 18, 10), "13x7"),                # every 2nd, past the source
    ((2200, 3), (3, 0, 2196, 2), (-2, 0, 2201, 2), (4, 0, 2207, 2), "2210x3"),  # the same size, pieces
    ((1110, 3), None, (0, 0, 1104, 2), (0, 0, 2208, 2), "2210x3"),        # every 2nd, pieces
    ((13, 9), (0, 2, 12, 8), (0, 1, 12, 7), (0, 0, 12, 6), "13x7"),       # whole rows of both
]
# Scenes drawn under all 26 operations, and at opacity 160.
EVERY_OP = {0, 17}
PART_OPACITY = {3, 18}


def stretch_records(r):
    for n, (size, clip, dest, src, name) in enumerate(STRETCHES):
        for quality in (0, 1, 2):
            ops = ALL_OPS if n in EVERY_OP else SOME_OPS
            opacity = 160 if n in PART_OPACITY else 255
            params = {"dest": dest, "src": src, "quality": quality, "opacity": opacity}

            def draw(img, c, op, dest=dest, src=src, quality=quality, opacity=opacity, name=name):
                return stretch(img, SOURCES[name], dest, src, quality, opacity, c, op)
            r.add("StretchBlt", ops, size, clip, name, params, draw, via_drawer=quality == 1 and whole(src))
    # A quality outside 0..2 draws nothing.
    r.add("StretchBlt", [1], (10, 10), None, "13x7", {"dest": (0, 0, 9, 9), "src": (0, 0, 12, 6), "quality": 3},
          lambda img, c, op: [])


# (target size, clip or None, destination, source rectangle (whole rows for
# H, whole columns for V), source)
ONE_AXIS = [
    ((24, 18), None, (1, 1, 22, 16), (0, 0, 12, 6), "13x7"),              # enlarged, whole band
    ((20, 12), None, (0, 0, 19, 11), (0, 3, 12, 3), "13x7"),              # band of one
    ((20, 16), (2, 3, 17, 12), (-3, -2, 22, 18), (1, 1, 11, 4), "13x7"),  # clipped, phase from the top
    ((16, 12), None, (0, 0, 15, 11), (0, 4, 12, 20), "13x7"),             # band past the source
    ((16, 12), None, (0, 0, 15, 11), (0, 7, 12, 9), "13x7"),              # band below the source
    ((16, 12), None, (0, 0, 15, 11), (0, -5, 12, -1), "13x7"),            # band above the source
    ((20, 6), None, (0, 0, 19, 5), (0, 0, 8, 0), "9x1"),                  # one source row
    ((10, 10), None, (0, 0, 9, 9), (0, 0, 0, 6), "1x7"),                  # one source column
    ((20, 14), None, (0, 0, 19, 13), (-3, 1, 15, 5), "13x7"),             # span before and past the source
    ((16, 12), None, (0, 0, 15, 11), (0, 5, 39, 9), "40x30"),             # reduced
    ((12, 12), None, (0, 0, 11, 11), (9, 0, 2, 6), "13x7"),               # mirrored span
    ((2100, 4), (5, 0, 2094, 3), (-3, -1, 2102, 4), (0, 2, 39, 27), "40x30"),  # wider than a sampler piece
]


def transposed(src):
    return (src[1], src[0], src[3], src[2])


def one_axis_records(r):
    for n, (size, clip, dest, src, name) in enumerate(ONE_AXIS):
        ops = ALL_OPS if n == 0 else SOME_OPS

        def draw_h(img, c, op, dest=dest, src=src, name=name):
            return stretch_h(img, SOURCES[name], dest, src, 255, c, op)
        r.add("StretchBltH", ops, size, clip, name, {"dest": dest, "src": src}, draw_h, via_drawer=whole(src))
        # V: the same scene turned a quarter (source, rectangles and
        # target size transposed).
        tsize = (size[1], size[0])
        tclip = None if clip is None else transposed(clip)
        tdest = transposed(dest)
        tsrc = transposed(src)
        tname = "T" + name

        def draw_v(img, c, op, dest=tdest, src=tsrc, name=tname):
            return stretch_v(img, SOURCES[name], dest, src, 255, c, op)
        r.add("StretchBltV", ops, tsize, tclip, tname, {"dest": tdest, "src": tsrc}, draw_v, via_drawer=whole(tsrc))
    # A fractional stretched span (the templates take floats there).
    r.add("StretchBltH", SOME_OPS, (20, 10), None, "13x7", {"dest": (0, 0, 19, 9), "src": (0.5, 1, 10.25, 4)},
          lambda img, c, op: stretch_h(img, SOURCES["13x7"], (0, 0, 19, 9), (0.5, 1, 10.25, 4), 255, c, op))
    r.add("StretchBltV", SOME_OPS, (10, 20), None, "13x7", {"dest": (0, 0, 9, 19), "src": (1, 0.5, 9, 6.75)},
          lambda img, c, op: stretch_v(img, SOURCES["13x7"], (0, 0, 9, 19), (1, 0.5, 9, 6.75), 255, c, op))


# (target size, clip or None, destination, source rectangle, angle, source)
ROTATIONS = [
    ((24, 24), None, (1, 1, 22, 22), (0, 0, 12, 6), 0.5, "13x7"),
    ((20, 20), None, (0, 0, 19, 19), (0, 0, 12, 6), 0.0, "13x7"),
    ((16, 16), None, (0, 0, 15, 15), (0, 0, 12, 6), PI / 2, "13x7"),
    ((16, 16), None, (0, 0, 15, 15), (0, 0, 12, 6), -PI / 2, "13x7"),
    ((24, 18), (4, 3, 17, 12), (2, 1, 21, 16), (1, 1, 15, 9), 2.5, "17x11"),
    ((20, 20), None, (0, 0, 19, 19), (-3, -2, 16, 10), 0.7, "13x7"),       # rectangle past the source
    ((12, 12), None, (0, 0, 11, 11), (0, 0, 0, 6), 0.0, "1x7"),            # one source column
    ((12, 12), None, (0, 0, 11, 11), (0, 0, 8, 0), 0.0, "9x1"),            # one source row
    ((12, 12), None, (1, 1, 10, 10), (0, 0, 1, 1), 0.3, "2x2"),
    ((12, 12), None, (5, 0, 5, 11), (0, 0, 12, 6), 0.4, "13x7"),           # one destination column
    ((12, 12), None, (0, 0, 11, 11), (12, 0, 0, 6), 0.4, "13x7"),          # mirrored source corners
    ((12, 12), None, (0, 0, 11, 11), (14, 8, 20, 12), 0.4, "13x7"),        # rectangle beside the source
    ((30, 30), None, (1, 2, 28, 27), (0, 0, 39, 29), 3.9, "40x30"),
    ((20, 16), None, (0, 0, 19, 15), (0.5, 0.5, 11.5, 5.5), 1.1, "13x7"),  # fractional corners
    # 8 x 8 from 13 x 7: (x - x1) * 12 * (1 / 7) passes 12 at the last
    # column, which that order of the products leaves undrawn.
    ((10, 10), None, (1, 1, 8, 8), (0, 0, 12, 6), 0.0, "13x7"),
    ((20, 20), None, (0, 0, 19, 19), (0, 0, 12, 6), 0.9, "R13x7"),
]


def rotation_records(r):
    for n, (size, clip, dest, src, angle, name) in enumerate(ROTATIONS):
        ops = ALL_OPS if n == 0 else SOME_OPS
        a = float(f32(angle))
        params = {"dest": dest, "src": src, "angles": (a, 0.0), "sincos": sin_cos(a)}

        def draw(img, c, op, dest=dest, src=src, a=a, name=name):
            return rotated(img, SOURCES[name], dest, src, a, 255, c, op)
        r.add("RotatedBlt", ops, size, clip, name, params, draw, via_drawer=whole(src))


# (target size, clip or None, destination, source rectangle, angles, source)
ARCS = [
    ((24, 20), None, (1, 1, 22, 18), (0, 0, 12, 6), (0.0, 2 * PI), "13x7"),
    ((24, 20), None, (1, 1, 22, 18), (0, 0, 12, 6), (0.0, PI), "13x7"),          # the left half
    ((24, 20), None, (1, 1, 22, 18), (0, 0, 12, 6), (PI, 2 * PI), "13x7"),       # the right half
    ((21, 17), None, (0, 0, 20, 16), (0, 0, 12, 6), (PI / 2, PI), "13x7"),       # the top-left quarter
    ((21, 17), None, (0, 0, 20, 16), (0, 0, 12, 6), (PI, PI / 2), "13x7"),       # the same, swapped
    ((21, 17), None, (0, 0, 20, 16), (0, 0, 12, 6), (0.0, PI), "13x7"),          # straight down is 2 pi
    ((21, 17), None, (0, 0, 20, 16), (0, 0, 12, 6), (3 * PI / 2, 2 * PI), "13x7"),  # the bottom-right quarter
    ((24, 24), (5, 4, 16, 13), (-2, -3, 21, 20), (0, 0, 16, 10), (1.0, 4.0), "17x11"),  # clipped
    ((20, 16), None, (0, 0, 19, 15), (-3, -2, 16, 10), (0.0, 2 * PI), "13x7"),   # rectangle past the source
    ((15, 11), None, (0, 0, 14, 10), (0, 0, 12, 6), (3 * PI / 2, 3 * PI / 2), "13x7"),  # width 0: the right ray
    ((15, 11), None, (0, 0, 14, 10), (0, 0, 12, 6), (PI / 2, PI / 2), "13x7"),   # width 0: the left ray
    ((10, 10), None, (0, 0, 9, 9), (0, 0, 0, 0), (0.0, PI), "1x1"),
    ((16, 12), None, (0, 0, 15, 11), (0, 0, 39, 29), (2.0, 5.0), "40x30"),
    ((20, 16), None, (0, 0, 19, 15), (0.5, 0.25, 11.75, 6.5), (0.5, 5.5), "13x7"),  # fractional corners
    ((12, 12), None, (0, 0, 11, 11), (12, 0, 0, 6), (0.0, 2 * PI), "13x7"),     # mirrored source corners
]


def arc_records(r):
    for n, (size, clip, dest, src, (a1, a2), name) in enumerate(ARCS):
        ops = ALL_OPS if n == 0 else SOME_OPS
        params = {"dest": dest, "src": src, "angles": (a1, a2)}

        def draw(img, c, op, dest=dest, src=src, a1=a1, a2=a2, name=name):
            return arc(img, SOURCES[name], dest, src, a1, a2, 255, c, op)
        r.add("StretchBltArc", ops, size, clip, name, params, draw, via_drawer=whole(src))


def reference_bytes():
    r = Records()
    stretch_records(r)
    one_axis_records(r)
    rotation_records(r)
    arc_records(r)
    return record_file(b"DCSTRCH1", r.out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "stretch reference bytes", reference_bytes))

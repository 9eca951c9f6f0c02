#!/usr/bin/env python3
"""The expected pixel visits and pixels of the software drawer's one-pixel
anti-aliased lines, written from the lines' steps alone (never from the C++
code); the pixel formulas of the colour operations are those of
colorops.py.

Integer lines (Line, LineTo):
  clip      32-bit integer arithmetic, each quotient truncated toward zero
            after its product (Python integers: the exact values). Region
            code bits: 1 x < left, 2 x > right, 4 y < top, 8 y > bottom.
            Nothing for an inverted rectangle; the ends exchanged when
            A.x > B.x; nothing when the codes share a bit; A.x < left:
            A.y += (B.y - A.y)(left - A.x) / (B.x - A.x), A.x = left;
            B.x > right: B.y -= (B.y - A.y)(B.x - right) / (B.x - A.x),
            B.x = right; codes again, nothing when they share a bit; bit 4
            in either: A.y < top moves A to the top row along the segment,
            otherwise B; then bit 8 alike for the bottom row.
  walk      dx, dy, steps sx, sy (+1 for 0); |dx| > |dy|: e = -|dx|, while
            x != E.x: w = ((|dx| + e) 256) / (2|dx|) truncated, main pixel
            255 - |w|, the neighbour y + sy (w > 0) or y - sy (w < 0) |w|;
            e += 2|dy|, e >= 0: y += sy, e -= 2|dx|; x += sx. Else, for
            dy != 0, the same with the axes exchanged. Last pixel 255.
            Pixels outside the clip are skipped.
Real lines (LineF, LineToF):
  clip      in doubles: nothing when right <= left + 1e-10 or
            bottom <= top + 1e-10; ends exchanged when A.x > B.x; nothing
            when the codes share a bit; bit 1: A.y += (B.y - A.y)(left -
            A.x) / (B.x - A.x), A.x = left; bit 2: B.y = (A.y - B.y)(B.x -
            right) / (B.x - A.x) + B.y, B.x = right; codes again; bit 4: A
            above: A.x = (top - A.y)(B.x - A.x) / (B.y - A.y) + A.x, else
            B.x = (B.x - A.x)(top - B.y) / (B.y - A.y) + B.x; bit 8: A
            below: A.x = (A.x - B.x)(A.y - bottom) / (B.y - A.y) + A.x,
            else B.x = (A.x - B.x)(B.y - bottom) / (B.y - A.y) + B.x.
  walk      d = E - S, L = sqrt(d.x^2 + d.y^2), g = d * (1 / L) or (1, 0);
            |g.x| >= 0.001: samples S, S + g, ... while x <= E.x + eps;
            else from the end with the smaller y, y += |g.y| and x moved
            by |g.x| toward the other end, while y <= end y + eps; eps the
            single-precision 1.2e-38.
  sample    ix, iy, fx = trunc(255 (x - ix)), fy alike; (ix+1, iy+1)
            ((fx+1) fy) >> 8, (ix+1, iy) ((fx+1)(255-fy)) >> 8, (ix, iy+1)
            ((256-fx) fy) >> 8, (ix, iy) ((256-fx)(255-fy)) >> 8 in this
            order; weight 0 and pixels outside the clip skipped.
Painting a visit combines the pixel with the line colour at the weight
k = ((A + 1) w) >> 8, one visit after the other.

The file (little-endian): b"DCLINES1", u32 width, u32 height of every
target, u32 walk count, then each walk: u32 kind (1 integer, 2 real), u32
flags (1: a case the lines' description lists), f64 x1, y1, x2, y2, i32 clip
x1, y1, x2, y2 as handed to SetClipRect, u32 visit count, the visits (i32 x,
y, weight each, in painting order). Then u32 scene count and each scene:
u32 kind, i32 op, u8 colour[4], i32 clip[4], u32 segment count, the
segments (f64 x1, y1, x2, y2), the target (u32 width, u32 height, RGBA
bytes) and the expected target after the segments were drawn in order.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/lines_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With
--check nothing is written: the exit status says whether the bytes are those
whose SHA-256 is committed beside this script (lines_ref.sha256); --digest
writes that digest.
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from colorops import paint_visits  # noqa: E402
from reference_support import Numbers, banded_image, clip_of, counted, image_bytes  # noqa: E402
from reference_support import int_div as tdiv  # noqa: E402

SEED = 0x11E5
W, H = 64, 48
INTEGER, REAL = 1, 2
LISTED = 1
EPS = struct.unpack("<f", struct.pack("<f", 1.2e-38))[0]
ADD, ALPHA_BLEND = 15, 1


def code(clip, x, y):
    left, top, right, bottom = clip
    return (1 if x < left else 0) | (2 if x > right else 0) | (4 if y < top else 0) | (8 if y > bottom else 0)


# --- integer lines -----------------------------------------------------------

def clip_int(clip, a, b):
    left, top, right, bottom = clip
    if right < left or bottom < top:
        return None
    (ax, ay), (bx, by) = a, b
    if ax > bx:
        ax, ay, bx, by = bx, by, ax, ay
    if code(clip, ax, ay) & code(clip, bx, by):
        return None
    if ax < left:
        ay = ay + tdiv((by - ay) * (left - ax), bx - ax)
        ax = left
    if bx > right:
        by = by - tdiv((by - ay) * (bx - right), bx - ax)
        bx = right
    ca, cb = code(clip, ax, ay), code(clip, bx, by)
    if ca & cb:
        return None
    if (ca | cb) & 4:
        if ay < top:
            ax, ay = ax + tdiv((top - ay) * (bx - ax), by - ay), top
        else:
            bx, by = bx + tdiv((bx - ax) * (top - by), by - ay), top
    if (ca | cb) & 8:
        if ay > bottom:
            ax, ay = ax - tdiv((bx - ax) * (ay - bottom), by - ay), bottom
        else:
            bx, by = bx - tdiv((bx - ax) * (by - bottom), by - ay), bottom
    return (ax, ay), (bx, by)


def inside(clip, x, y):
    left, top, right, bottom = clip
    return left <= x <= right and top <= y <= bottom


def walk_int(clip, s, e):
    """The visits (x, y, coverage) of the integer line."""
    clipped = clip_int(clip, s, e)
    if clipped is None:
        return []
    (x, y), (ex, ey) = clipped
    out = []

    def paint(px, py, c):
        if inside(clip, px, py):
            out.append((px, py, c))

    dx, dy = ex - x, ey - y
    adx, ady = abs(dx), abs(dy)
    sx, sy = (-1 if dx < 0 else 1), (-1 if dy < 0 else 1)
    if adx > ady:
        e = -adx
        while x != ex:
            w = tdiv((adx + e) * 256, 2 * adx)
            paint(x, y, 255 - abs(w))
            if w != 0:
                paint(x, y + (sy if w > 0 else -sy), abs(w))
            e += 2 * ady
            if e >= 0:
                y += sy
                e -= 2 * adx
            x += sx
    elif ady > 0:
        e = -ady
        while y != ey:
            w = tdiv((ady + e) * 256, 2 * ady)
            paint(x, y, 255 - abs(w))
            if w != 0:
                paint(x + (sx if w > 0 else -sx), y, abs(w))
            e += 2 * adx
            if e >= 0:
                x += sx
                e -= 2 * ady
            y += sy
    paint(x, y, 255)
    return out


# --- real lines ----------------------------------------------------------------

def clip_real(clip, a, b):
    left, top, right, bottom = (float(v) for v in clip)
    if right <= left + 1e-10 or bottom <= top + 1e-10:
        return None
    (ax, ay), (bx, by) = a, b
    if ax > bx:
        ax, ay, bx, by = bx, by, ax, ay
    fclip = (left, top, right, bottom)
    ca, cb = code(fclip, ax, ay), code(fclip, bx, by)
    if ca & cb:
        return None
    if (ca | cb) & 1:
        ay = ay + (by - ay) * (left - ax) / (bx - ax)
        ax = left
    if (ca | cb) & 2:
        by = (ay - by) * (bx - right) / (bx - ax) + by
        bx = right
    ca, cb = code(fclip, ax, ay), code(fclip, bx, by)
    if ca & cb:
        return None
    if (ca | cb) & 4:
        if ay < top:
            ax, ay = (top - ay) * (bx - ax) / (by - ay) + ax, top
        else:
            bx, by = (bx - ax) * (top - by) / (by - ay) + bx, top
    if (ca | cb) & 8:
        if ay > bottom:
            ax, ay = (ax - bx) * (ay - bottom) / (by - ay) + ax, bottom
        else:
            bx, by = (ax - bx) * (by - bottom) / (by - ay) + bx, bottom
    return (ax, ay), (bx, by)


def samples_real(clip, s, e):
    """The sample positions of the real line."""
    clipped = clip_real(clip, s, e)
    if clipped is None:
        return []
    (sx, sy), (ex, ey) = clipped
    dx, dy = ex - sx, ey - sy
    length = math.sqrt(dx * dx + dy * dy)
    if length != 0:
        inv = 1.0 / length
        gx, gy = dx * inv, dy * inv
    else:
        gx, gy = 1.0, 0.0
    out = []
    if abs(gx) >= 0.001:
        if sx > ex + EPS:
            return out
        x, y = sx, sy
        while x <= ex + EPS:
            out.append((x, y))
            x += gx
            y += gy
    else:
        (fx0, fy0), (tx, ty) = ((sx, sy), (ex, ey)) if sy <= ey else ((ex, ey), (sx, sy))
        step_x = abs(gx) if tx >= fx0 else -abs(gx)
        x, y = fx0, fy0
        while y <= ty + EPS:
            out.append((x, y))
            y += abs(gy)
            x += step_x
    return out


def walk_real(clip, s, e):
    """The visits (x, y, weight) of the real line."""
    out = []
    for x, y in samples_real(clip, s, e):
        ix, iy = int(x), int(y)
        fx, fy = int((x - ix) * 255), int((y - iy) * 255)
        for px, py, w in ((ix + 1, iy + 1, ((fx + 1) * fy) >> 8), (ix + 1, iy, ((fx + 1) * (255 - fy)) >> 8),
                          (ix, iy + 1, ((256 - fx) * fy) >> 8), (ix, iy, ((256 - fx) * (255 - fy)) >> 8)):
            if w != 0 and inside(clip, px, py):
                out.append((px, py, w))
    return out


def walk(kind, clip_set, seg):
    clip = clip_of(clip_set, W, H)
    x1, y1, x2, y2 = seg
    if kind == INTEGER:
        return walk_int(clip, (int(x1), int(y1)), (int(x2), int(y2)))
    return walk_real(clip, (x1, y1), (x2, y2))


# --- the cases the lines' description lists -----------------------------------

FULL = (0, 0, W - 1, H - 1)

# (kind, segment, clip, expected visits or None when only the stated
# property is checked below)
LISTED_CASES = [
    (INTEGER, (2, 2, 2, 2), FULL, [(2, 2, 255)]),
    (INTEGER, (0, 0, 4, 1), FULL,
     [(0, 0, 255), (1, 0, 191), (1, 1, 64), (2, 1, 127), (2, 0, 128), (3, 1, 191), (3, 0, 64), (4, 1, 255)]),
    (INTEGER, (4, 1, 0, 0), FULL,
     [(0, 0, 255), (1, 0, 191), (1, 1, 64), (2, 1, 127), (2, 0, 128), (3, 1, 191), (3, 0, 64), (4, 1, 255)]),
    (INTEGER, (0, 0, 3, 1), FULL, [(0, 0, 255), (1, 0, 170), (1, 1, 85), (2, 1, 170), (2, 0, 85), (3, 1, 255)]),
    (INTEGER, (0, 0, 2, 5), FULL,
     [(0, 0, 255), (0, 1, 153), (1, 1, 102), (1, 2, 204), (0, 2, 51), (1, 3, 204), (2, 3, 51), (2, 4, 153),
      (1, 4, 102), (2, 5, 255)]),
    (INTEGER, (3, 1, 9, 1), FULL, [(x, 1, 255) for x in range(3, 10)]),
    (INTEGER, (5, 9, 5, 2), FULL, [(5, y, 255) for y in range(9, 1, -1)]),
    (INTEGER, (1, 1, 6, 6), FULL, [(i, i, 255) for i in range(1, 7)]),
    (INTEGER, (6, 1, 1, 6), FULL, [(1 + i, 6 - i, 255) for i in range(6)]),
    (INTEGER, (0, 0, 10, 10), (5, 5, 5, 5), [(5, 5, 255)]),
    (INTEGER, (0, 0, 4, 1), (0, 0, 9, 0), [(0, 0, 255)]),
    (INTEGER, (-4, -1, 4, 1), (0, 0, 9, 9),
     [(0, 0, 255), (1, 0, 191), (1, 1, 64), (2, 1, 127), (2, 0, 128), (3, 1, 191), (3, 0, 64), (4, 1, 255)]),
    (INTEGER, (0, 0, 10, 10), (5, 5, 4, 9), []),
    (REAL, (0, 0, 3, 0), FULL, [(x, 0, 255) for x in range(4)]),
    (REAL, (0, 0.5, 2, 0.5), FULL, [v for x in range(3) for v in ((x, 1, 127), (x, 0, 128))]),
    (REAL, (0.5, 0, 2.5, 0), FULL, [(1, 0, 127), (0, 0, 128), (2, 0, 127), (1, 0, 128), (3, 0, 127), (2, 0, 128)]),
    (REAL, (1.25, 1.75, 1.25, 1.75), FULL, [(2, 2, 47), (2, 1, 16), (1, 2, 143), (1, 1, 48)]),
    (REAL, (0, 0, 0.5, 0), FULL, [(0, 0, 255)]),
    (REAL, (0, 0, 3.5, 0), FULL, [(x, 0, 255) for x in range(4)]),
    (REAL, (0, 0, 4, 3), FULL, None),
    (REAL, (0, 0, 3, 4), FULL, None),
    (REAL, (3, 4, 0, 0), FULL, None),
    (REAL, (10.25, 0, 10.25, 5), FULL, [v for y in range(6) for v in ((11, y, 63), (10, y, 192))]),
    (REAL, (10.25, 5, 10.25, 0), FULL, [v for y in range(6) for v in ((11, y, 63), (10, y, 192))]),
    (REAL, (-5, 2, 5, 2), (0, 0, 9, 9), [(x, 2, 255) for x in range(6)]),
    (REAL, (2, -3, 2, 20), (0, 0, 9, 9), [(2, y, 255) for y in range(10)]),
    (REAL, (0, 0, 10, 10), (5, 0, 5, 20), []),
    (REAL, (0, 3, 10, 3), (0, 3, 20, 3), []),
    (INTEGER, (0, 3, 10, 3), (0, 3, 20, 3), [(x, 3, 255) for x in range(11)]),
]


def check_listed():
    for kind, seg, clip_set, expected in LISTED_CASES:
        got = walk(kind, clip_set, seg)
        if expected is not None:
            assert got == expected, (kind, seg, clip_set, got)
    # (0, 0)-(4, 3) gives six samples, the last at the end point; (0, 0)-
    # (3, 4) five, its sixth position a rounding error past the end.
    six = samples_real(FULL, (0.0, 0.0), (4.0, 3.0))
    assert len(six) == 6 and walk_real(FULL, (0.0, 0.0), (4.0, 3.0))[-1] == (4, 3, 255), six
    five = samples_real(FULL, (0.0, 0.0), (3.0, 4.0))
    assert len(five) == 5 and five[-1][0] + 3 * (1 / 5) > 3.0, five
    assert samples_real(FULL, (3.0, 4.0), (0.0, 0.0)) == five


# --- seeded segments -------------------------------------------------------------

def segment(rng, kind):
    """End points in [-40, 80]; a fifth of them axis-parallel, diagonal,
    near-vertical, short or of zero length."""
    def coordinate():
        if kind == INTEGER:
            return rng.below(121) - 40
        form = rng.below(4)
        if form == 0:
            return float(rng.below(121) - 40)
        if form == 1:
            return (rng.below(121 * 4) - 160) / 4.0
        return -40.0 + 120.0 * rng.uniform()

    x1, y1, x2, y2 = coordinate(), coordinate(), coordinate(), coordinate()
    shape = rng.below(20)
    if shape == 0:
        y2 = y1
    elif shape == 1:
        x2 = x1
    elif shape == 2:
        y2 = y1 + (x2 - x1) * (1 if rng.below(2) else -1)
    elif shape == 3:
        x2, y2 = x1, y1
    elif shape in (4, 6) and kind == REAL:
        x2 = x1 + (rng.uniform() - 0.5) * 0.02
    elif shape == 5 and kind == REAL:
        x2, y2 = x1 + rng.uniform() * 0.9, y1 + rng.uniform() * 0.4
    return (float(x1), float(y1), float(x2), float(y2))


def clip_rect(rng):
    """Clip rectangles that cut the segments: mostly random ones, some
    reaching outside the target, with the whole target, one column or row
    and inverted ones among them."""
    form = rng.below(20)
    if form < 3:
        return FULL
    x1, y1 = rng.below(36) - 6, rng.below(30) - 6
    if form < 5:
        return (x1, y1, x1, y1 + rng.below(30))
    if form < 7:
        return (x1, y1, x1 + rng.below(40), y1)
    if form < 8:
        return (x1, y1, x1 - 1 - rng.below(3), y1 + 10)
    return (x1, y1, x1 + 10 + rng.below(50), y1 + 8 + rng.below(40))


# --- scenes on bitmaps ------------------------------------------------------------

def target_image(seed):
    """Random R, G, B; columns 0-15 alpha 0, 16-39 middle, 40-63 alpha 255."""
    return banded_image(seed, W, H, 16, 40)


SCENE_COLORS = {ALPHA_BLEND: (200, 60, 120, 150), ADD: (40, 90, 200, 180)}


def build():
    check_listed()
    walks = []
    for kind, seg, clip_set, _ in LISTED_CASES:
        walks.append((kind, LISTED, seg, clip_set, walk(kind, clip_set, seg)))
    rng = Numbers(SEED)
    for i in range(2000):
        kind = INTEGER if i % 2 == 0 else REAL
        seg = segment(rng, kind)
        clip_set = clip_rect(rng)
        walks.append((kind, 0, seg, clip_set, walk(kind, clip_set, seg)))
    out = [b"DCLINES1", struct.pack("<3I", W, H, len(walks))]
    for kind, flags, seg, clip_set, visits in walks:
        out.append(struct.pack("<2I4d4i", kind, flags, *seg, *clip_set) + counted("<3i", visits))

    scenes = []
    count = 0
    for kind in (INTEGER, REAL):
        plan = [(op, 20) for op in (ALPHA_BLEND, ADD)] + [(op, 1) for op in range(1, 27)]
        for op, repeats in plan:
            for _ in range(repeats):
                count += 1
                color = SCENE_COLORS.get(op, (230, 120, 20, 200))
                clip_set = clip_rect(rng) if count % 3 else FULL
                segs = [segment(rng, kind) for _ in range(25)]
                before = target_image(SEED + count)
                after = before.copy()
                for seg in segs:
                    paint_visits(after, walk(kind, clip_set, seg), color, op)
                scenes.append((kind, op, color, clip_set, segs, before, after))
    out.append(struct.pack("<I", len(scenes)))
    for kind, op, color, clip_set, segs, before, after in scenes:
        out.append(struct.pack("<Ii", kind, op) + bytes(color) + struct.pack("<4i", *clip_set) + counted("<4d", segs))
        out.append(image_bytes(before))
        out.append(image_bytes(after))
    return b"".join(out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "lines reference bytes", build))

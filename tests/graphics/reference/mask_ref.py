#!/usr/bin/env python3
"""The expected bytes of the alpha-mask drawing members FillCircle (Set and
Add), FillRoundRectangle (Set) and the Set stretch, written from the
members' steps with numpy alone (never from the C++ code), over masks of
seeded random bytes, unclipped and cut by a clip rectangle.

The rules, as the steps state them (integer arithmetic unless said; shifts
and divisions truncate, the signed ones toward zero; "f32" is single
precision, every operation rounded to f32 in the order written; sqrt is the
IEEE f32 square root, 0 for an argument below 1.1754944e-38):
  amount(c)     (c * (v + 1)) >> 8 for strength v; Set stores it, Add
                stores min(255, d + amount).
  edge(r, d2)   C = f32(r + 1) - sqrt(f32(d2)), limited to 0..1; e = C * 255
                rounded to nearest (ties to even); amount(e).
  FillCircle    nothing for r <= 0 or a circle beside the clip; rows j from
                max(-r, clip top - cy) to min(r, clip bottom - cy); u =
                f32(r * r - (|j| - 0.5)^2) (the difference in double); half
                width B = trunc(sqrt(u) + 0.5); span k from max(-B, clip
                left - cx) to min(B, clip right - cx). The first row (when
                below 0) and the last row are edge rows: every pixel gets
                edge(r, k^2 + j^2). Other rows: the span's first and last
                pixels get their edge value, the ones between amount(255).
  FillRoundRect R = min(radius, (r - l) / 2, (b - t) / 2). R = 0: the
                rectangle in the clip gets amount(255). Otherwise three bands
                get amount(255) (rows t .. t+R-1 and b-R .. b over columns
                l+R .. r-R-1; rows t+R .. b-R-1 over l .. r), and the corners
                with H(m) = trunc(sqrt(f32(R)^2 - (f32(|m|) - 0.5)^2) + 0.99),
                all f32: rows t and b with h = H(R): columns l+R+k for k = -h
                .. -1 and r-R+k for k = 0 .. h get edge(R, k^2 + R^2); rows
                t+R+m for m = 1-R .. -1 and b-R+m for m = 0 .. R-1 with h =
                H(m): columns l+R-h and r-R+h get edge(R, h^2 + m^2), columns
                l+R-h+1 .. l+R-1 and r-R .. r-R+h-1 amount(255). Every corner
                pixel is tested against the clip alone.
  Stretch       f32 steps mx = (x2 - x1) / (R - L), my likewise (0 for a
                destination 1 wide or high), their inverses (0 for a 0
                step); the clip cut moves the source edges by the cut times
                the step; a negative x1 moves L by -trunc(x1 / mx) and
                becomes 0 (rows alike); W <= x2 sets R = L + trunc((W - 1 -
                x1) / mx) (rows alike). A source below 2 pixels either way
                samples nearest. Positions u = x1 + j * mx, w = y1 + i * my;
                nearest rounds (ties to even); bilinear: cx = trunc(u) in 0
                .. W-2, fx = u - cx, top = trunc(s(cx+1, cy) * fx + s(cx, cy)
                * (1 - fx)) and bottom likewise (row cy + 1, cy = trunc(w) in
                0 .. H-2), c = trunc((bottom - top) * fy + top), each kept to
                its low 8 bits. The byte written is ((c + 1) * v) >> 8.

The file (little-endian): b"DCMASKR1", u32 record count, then each record:
  u32 kind, f64 params[16], u32 image count, the images (u32 width, u32
  height, width * height bytes), and the expected mask. Kinds, params and
  images are listed with KIND below.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/mask_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (mask_ref.sha256).
"""
import os
import struct
import sys

import numpy as np

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reference_support  # noqa: E402
from reference_support import Numbers, image_bytes, random_bytes, record_file, sqrt32  # noqa: E402
from reference_support import int_div as tdiv  # noqa: E402

SEED = 0x3A5C

f32 = np.float32

KIND = {
    # params: op (0 Set, 1 Add), value, cx, cy, radius, clip x1 y1 x2 y2;
    # images: the mask before; expected: the mask after
    "FillCircle": 1,
    # params: value, rect l t r b, radius, clip x1 y1 x2 y2; images and
    # expected as for FillCircle
    "FillRoundRectangle": 2,
    # params: value, dest L T R B, source x1 y1 x2 y2 (f32 values),
    # quality, clip x1 y1 x2 y2; images: the target before, the source;
    # expected: the target after
    "Stretch": 3,
}


def trunc(x):
    return int(np.trunc(np.float64(x)))


def amount(c, v):
    return (c * (v + 1)) >> 8


def edge(r, d2, v):
    c = f32(r + 1) - sqrt32(f32(d2))
    c = min(max(c, f32(0.0)), f32(1.0))
    e = int(np.rint(f32(c * f32(255.0))))
    return amount(e, v)


class Target:
    """A mask with its clip; put() combines one amount into one byte."""

    def __init__(self, mask, clip, op):
        self.m = mask
        self.clip = clip
        self.op = op

    def put(self, x, y, a):
        if self.op == 0:
            self.m[y, x] = a
        else:
            self.m[y, x] = min(255, int(self.m[y, x]) + a)

    def inside(self, x, y):
        cl, ct, cr, cb = self.clip
        return cl <= x <= cr and ct <= y <= cb


def fill_circle(t, cx, cy, r, v):
    if r <= 0:
        return
    cl, ct, cr, cb = t.clip
    if cx - r > cr or cx + r < cl or cy - r > cb or cy + r < ct:
        return
    full = amount(255, v)
    jtop, jbottom = max(-r, ct - cy), min(r, cb - cy)
    for j in range(jtop, jbottom + 1):
        u = f32(float(r * r) - (abs(j) - 0.5) ** 2)
        b = trunc(f32(sqrt32(u) + f32(0.5)))
        k0, k1 = max(-b, cl - cx), min(b, cr - cx)
        if k1 < k0:
            continue
        y = cy + j
        if (j == jtop and jtop < 0) or j == jbottom:
            for k in range(k0, k1 + 1):
                t.put(cx + k, y, edge(r, k * k + j * j, v))
            continue
        t.put(cx + k0, y, edge(r, k0 * k0 + j * j, v))
        for k in range(k0 + 1, k1):
            t.put(cx + k, y, full)
        if k1 > k0:
            t.put(cx + k1, y, edge(r, k1 * k1 + j * j, v))


def fill_round_rectangle(t, l, top, r, b, radius, v):
    if r < l or b < top:
        return
    cl, ct, cr, cb = t.clip
    R = min(max(radius, 0), tdiv(r - l, 2), tdiv(b - top, 2))
    full = amount(255, v)

    def block(x1, y1, x2, y2):
        for y in range(max(y1, ct), min(y2, cb) + 1):
            for x in range(max(x1, cl), min(x2, cr) + 1):
                t.put(x, y, full)

    if R == 0:
        block(l, top, r, b)
        return
    block(l + R, top, r - R - 1, top + R - 1)
    block(l + R, b - R, r - R - 1, b)
    block(l, top + R, r, b - R - 1)

    def H(m):
        a = f32(f32(abs(m)) - f32(0.5))
        return trunc(f32(sqrt32(f32(f32(R) * f32(R)) - f32(a * a)) + f32(0.99)))

    def at(x, y, a):
        if t.inside(x, y):
            t.put(x, y, a)

    for y in (top, b):
        if not ct <= y <= cb:
            continue
        h = H(R)
        for k in range(-h, 0):
            at(l + R + k, y, edge(R, k * k + R * R, v))
        for k in range(0, h + 1):
            at(r - R + k, y, edge(R, k * k + R * R, v))
    rows = [(top + R + m, m) for m in range(1 - R, 0)] + [(b - R + m, m) for m in range(0, R)]
    for y, m in rows:
        if not ct <= y <= cb:
            continue
        h = H(m)
        at(l + R - h, y, edge(R, h * h + m * m, v))
        at(r - R + h, y, edge(R, h * h + m * m, v))
        for x in range(l + R - h + 1, l + R):
            at(x, y, full)
        for x in range(r - R, r - R + h):
            at(x, y, full)


def stretch(t, src, L, T, R, B, x1, y1, x2, y2, v, quality):
    H_, W = src.shape
    x1, y1, x2, y2 = f32(x1), f32(y1), f32(x2), f32(y2)
    if R < L or B < T or x1 > x2 or y1 > y2:
        return
    mx = f32(0.0) if R == L else f32((x2 - x1) / f32(R - L))
    my = f32(0.0) if B == T else f32((y2 - y1) / f32(B - T))
    ix = f32(0.0) if mx == 0 else f32(f32(1.0) / mx)
    iy = f32(0.0) if my == 0 else f32(f32(1.0) / my)
    cl, ct, cr, cb = t.clip
    if L < cl:
        x1 = f32(x1 + f32(f32(cl - L) * mx))
        L = cl
    if T < ct:
        y1 = f32(y1 + f32(f32(ct - T) * my))
        T = ct
    if R > cr:
        x2 = f32(x2 - f32(f32(R - cr) * mx))
        R = cr
    if B > cb:
        y2 = f32(y2 - f32(f32(B - cb) * my))
        B = cb
    if R < L or B < T:
        return
    if x1 < 0:
        L += -trunc(f32(x1 * ix))
        x1 = f32(0.0)
    if y1 < 0:
        T += -trunc(f32(y1 * iy))
        y1 = f32(0.0)
    if f32(W) <= x2:
        R = L + trunc(f32(f32(f32(W - 1) - x1) * ix))
    if f32(H_) <= y2:
        B = T + trunc(f32(f32(f32(H_ - 1) - y1) * iy))
    if R < L or B < T:
        return
    if W < 2 or H_ < 2:
        quality = 0
    if quality not in (0, 1, 2):
        return
    for i in range(B - T + 1):
        w = f32(y1 + f32(f32(i) * my))
        for j in range(R - L + 1):
            u = f32(x1 + f32(f32(j) * mx))
            if quality == 0:
                sx = min(max(int(np.rint(u)), 0), W - 1)
                sy = min(max(int(np.rint(w)), 0), H_ - 1)
                c = int(src[sy, sx])
            else:
                cx = min(max(trunc(u), 0), W - 2)
                fx = f32(u - f32(cx))
                gx = f32(f32(1.0) - fx)
                cy = min(max(trunc(w), 0), H_ - 2)
                fy = f32(w - f32(cy))
                top = trunc(f32(f32(f32(src[cy, cx + 1]) * fx) + f32(f32(src[cy, cx]) * gx))) & 255
                bottom = trunc(f32(f32(f32(src[cy + 1, cx + 1]) * fx) + f32(f32(src[cy + 1, cx]) * gx))) & 255
                c = trunc(f32(f32(f32(bottom - top) * fy) + f32(top))) & 255
            t.m[T + i, L + j] = ((c + 1) * v) >> 8


# --- records --------------------------------------------------------------------

def record(kind, params, images, expected):
    p = list(params) + [0.0] * (16 - len(params))
    out = [struct.pack("<I", KIND[kind]), struct.pack("<16d", *[float(x) for x in p]),
           struct.pack("<I", len(images))]
    out += [image_bytes(i) for i in images]
    out.append(image_bytes(expected))
    return b"".join(out)


def random_mask(seed, w, h):
    return random_bytes(seed, w * h, 1).reshape(h, w)


def circle_records(out):
    n = 0
    for r in range(0, 41):
        for v in (255, 100):
            for clipped in (0, 1, 2):
                for op in (0, 1):
                    n += 1
                    side = 2 * r + 5
                    mask = random_mask(SEED + n, side, side)
                    cx = cy = r + 2
                    if clipped == 1:
                        # A clip that cuts the circle on every side it can,
                        # and a centre off the mask's middle.
                        cx, cy = r + 2 - r // 3, r + 2 + r // 4
                        clip = (r // 2 + 1, r // 3, side - 1 - r // 5 - 1, side - 1 - r // 2)
                    elif clipped == 2:
                        # Clip rows from below the centre only, starting
                        # where a row's inner pixels lie beyond r.
                        clip = (0, cy + 4 * r // 5, side - 1, side - 1)
                    else:
                        clip = (0, 0, side - 1, side - 1)
                    after = mask.copy()
                    fill_circle(Target(after, clip, op), cx, cy, r, v)
                    out.append(record("FillCircle", [op, v, cx, cy, r, *clip], [mask], after))


def round_rectangle_records(out):
    numbers = Numbers(SEED + 1)
    rects = [(0, 0, 9, 9), (2, 3, 30, 20), (1, 1, 2, 12), (4, 2, 5, 3), (0, 5, 33, 6)]
    while len(rects) < 20:
        l, t = numbers.between(-3, 12), numbers.between(-3, 12)
        rects.append((l, t, l + numbers.between(0, 26), t + numbers.between(0, 22)))
    side = 36
    for index, (l, t, r, b) in enumerate(rects):
        for radius in range(0, 13):
            for v in (255, 100):
                for clipped in (0, 1):
                    mask = random_mask(SEED + 1000 + index * 100 + radius * 4 + v % 7 + clipped, side, side)
                    if clipped:
                        clip = (l + 1 + radius // 3, t + radius // 2, r - 1 - radius // 4, b - 2)
                        clip = (max(clip[0], 0), max(clip[1], 0), min(clip[2], side - 1), min(clip[3], side - 1))
                    else:
                        clip = (0, 0, side - 1, side - 1)
                    after = mask.copy()
                    fill_round_rectangle(Target(after, clip, 0), l, t, r, b, radius, v)
                    out.append(record("FillRoundRectangle", [v, l, t, r, b, radius, *clip], [mask], after))


def stretch_records(out):
    numbers = Numbers(SEED + 2)
    sizes = [(2, 2), (5, 4), (9, 7), (16, 11), (1, 6), (7, 1), (3, 13), (24, 24)]
    for n in range(160):
        sw, sh = sizes[n % len(sizes)]
        source = random_mask(SEED + 5000 + n, sw, sh)
        tw, th = numbers.between(1, 30), numbers.between(1, 30)
        target = random_mask(SEED + 7000 + n, tw, th)
        L, T = numbers.between(-6, tw - 1), numbers.between(-6, th - 1)
        R, B = L + numbers.between(0, 34), T + numbers.between(0, 34)
        # Source corners in quarter pixels, some before 0 and past the edge.
        x1 = numbers.between(-8, 4 * sw) / 4.0
        y1 = numbers.between(-8, 4 * sh) / 4.0
        x2 = x1 + numbers.between(0, 4 * sw + 8) / 4.0
        y2 = y1 + numbers.between(0, 4 * sh + 8) / 4.0
        if n % 9 == 0:
            x1, y1, x2, y2 = 0.0, 0.0, float(sw - 1), float(sh - 1)
        quality = n % 4
        v = 255 if n % 3 else 100
        if n % 2:
            clip = (numbers.between(0, tw - 1), numbers.between(0, th - 1), 0, 0)
            clip = (clip[0], clip[1], numbers.between(clip[0], tw - 1), numbers.between(clip[1], th - 1))
        else:
            clip = (0, 0, tw - 1, th - 1)
        after = target.copy()
        stretch(Target(after, clip, 0), source, L, T, R, B, x1, y1, x2, y2, v, quality)
        out.append(record("Stretch", [v, L, T, R, B, x1, y1, x2, y2, quality, *clip], [target, source], after))


def reference_bytes():
    out = []
    circle_records(out)
    round_rectangle_records(out)
    stretch_records(out)
    return record_file(b"DCMASKR1", out)


if __name__ == "__main__":
    sys.exit(reference_support.main(__file__, "mask reference bytes", reference_bytes))

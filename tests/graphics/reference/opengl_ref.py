#!/usr/bin/env python3
"""The ideal pictures of the OpenGL drawer's lines, shapes and graphs, for
the scene script that the drawer paints on Mesa: each scene is one shape in
one colour, alpha-blended onto an opaque background, and its ideal picture
is the exact area of the shape in every pixel (8 x 8 samples a pixel) mixed
with the background, written with numpy alone (never from the C++ code).

The shapes, as the drawer is to draw them (drawing coordinates: an integer
is a pixel centre, pixel (i, j) covers [i - 0.5, i + 0.5] x [j - 0.5,
j + 0.5]):
  LINE, LINEF, LINETO  a band of the line's width centred on each segment,
                       no caps (GL's wide smooth lines)
  RECTANGLE            the one-pixel band on the loop through the corners
  ROUNDRECT            the one-pixel band on the rounded outline through
                       the corner pixels with corner radius r
  CIRCLE               the one-pixel ring of radius r
  FILLCIRCLE           the disc of radius r + 0.5 up to radius 64 (the
                       cached disc mask reaches half a pixel beyond r), of
                       radius r above (the rim fades from r - 0.5 to r + 0.5)
  FILLROUNDRECT        the rectangle's pixels with corners of radius r cut
                       from its outer edges (x1 - 0.5 ... x2 + 0.5)
  TRIANGLE             the triangle with each corner moved by half the
                       difference of its two unit edge directions
  POLYGON, POLYGONF    the convex polygon of the points
  POLYLINEF            a band of the width centred on each segment
  HPOLYLINE            the vertical band of the curve's width round a curve
                       sampled at every pixel, each sample's band first
                       widened by its neighbours' (width - 1 passes,
                       alternately from the right and from the left), then
                       half a pixel of fringe above and below
  GRAPH                the area between the curve and the baseline
  INTERVAL             the area between the upper and the lower curve
  GRADIENT             a rectangle whose colour and alpha run linearly from
                       the left (top) edge to the right (bottom) edge,
                       taken at the pixel centres

The file (little-endian): b"DCGLREF1", u32 scene count, then each scene:
u32 kind, u8 colour[4], u8 second colour[4] (the gradient's end), u8
background[4], u32 width, u32 height, u32 parameter count, f64 parameters,
f32 coverage[height][width] (the shape's area in each pixel), f32
expected[height][width][3] (R, G, B of the ideal picture). The parameters
of each kind are listed with KINDS below.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/graphics/reference/opengl_ref.py --output FILE
The build writes the file into the build tree for the C++ test. With --check
nothing is written: the exit status says whether the bytes are those whose
SHA-256 is committed beside this script (opengl_ref.sha256). --digest
writes the digest.
"""
import hashlib
import math
import os
import struct
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DIGEST = os.path.join(HERE, "opengl_ref.sha256")

# kind: (code, parameters)
KINDS = {
    "LINE": (1, "x1 y1 x2 y2 width"),
    "LINEF": (2, "x1 y1 x2 y2 width"),
    "LINETO": (3, "width, then x y of each point"),
    "RECTANGLE": (4, "x1 y1 x2 y2"),
    "ROUNDRECT": (5, "x1 y1 x2 y2 radius"),
    "CIRCLE": (6, "cx cy radius"),
    "FILLCIRCLE": (7, "cx cy radius"),
    "FILLROUNDRECT": (8, "x1 y1 x2 y2 radius"),
    "TRIANGLE": (9, "ax ay bx by cx cy"),
    "POLYGON": (10, "x y of each point (integers)"),
    "POLYGONF": (11, "x y of each point"),
    "POLYLINEF": (12, "width, then x y of each point"),
    "HPOLYLINE": (13, "width, then x y of each point"),
    "GRAPH": (14, "baseline, then x y of each point"),
    "INTERVAL": (15, "n, then x y of n upper points, then x y of n lower points"),
    "GRADIENT": (16, "x1 y1 x2 y2 orientation (1 horizontal, 2 vertical)"),
}

S = 8  # samples a pixel along each axis

BACKGROUND = (30, 40, 60, 255)
YELLOW = (240, 210, 60, 255)
PALE = (250, 120, 200, 170)


def samples(w, h):
    """The sample points of a w x h canvas, shape (h * S, w * S)."""
    offsets = (np.arange(S) + 0.5) / S - 0.5
    xs = (np.arange(w)[:, None] + offsets[None, :]).reshape(-1)
    ys = (np.arange(h)[:, None] + offsets[None, :]).reshape(-1)
    return np.meshgrid(xs, ys)


def coverage(inside, w, h):
    """The mean of a boolean sample grid over each pixel."""
    return inside.reshape(h, S, w, S).mean(axis=(1, 3))


def segment_band(px, py, a, b, half):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    along = (px - ax) * ux + (py - ay) * uy
    across = -(px - ax) * uy + (py - ay) * ux
    return (along >= 0) & (along <= length) & (np.abs(across) <= half)


def polyline_band(px, py, points, half, closed=False):
    inside = np.zeros(px.shape, bool)
    pairs = list(zip(points[:-1], points[1:]))
    if closed:
        pairs.append((points[-1], points[0]))
    for a, b in pairs:
        inside |= segment_band(px, py, a, b, half)
    return inside


def in_convex(px, py, points):
    """Inside a convex polygon of either winding."""
    n = len(points)
    signs = []
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        signs.append((bx - ax) * (py - ay) - (by - ay) * (px - ax))
    pos = np.all([s >= 0 for s in signs], axis=0)
    neg = np.all([s <= 0 for s in signs], axis=0)
    return pos | neg


def rounded_rect_sdf(px, py, left, top, right, bottom, r):
    cx, cy = (left + right) / 2, (top + bottom) / 2
    bx, by = (right - left) / 2 - r, (bottom - top) / 2 - r
    qx, qy = np.abs(px - cx) - bx, np.abs(py - cy) - by
    outside = np.hypot(np.maximum(qx, 0), np.maximum(qy, 0))
    return outside + np.minimum(np.maximum(qx, qy), 0) - r


def curve_at(px, xs, ys):
    return np.interp(px, xs, ys)


def joined_band(xs, ys, width):
    """The band ends of each sample after the joining passes."""
    u = width * 0.5 - 0.5
    top = [y - u for y in ys]
    bottom = [y + u for y in ys]
    n = len(ys)
    if xs[1] == xs[0] + 1:
        for j in range(2, width + 1):
            if j % 2 == 0:
                for i in range(n - 2, -1, -1):
                    t, b = top[i], bottom[i]
                    top[i + 1] = min(t, b, top[i + 1])
                    bottom[i + 1] = max(t, b, bottom[i + 1])
            else:
                for i in range(n - 1):
                    t, b = top[i + 1], bottom[i + 1]
                    top[i] = min(t, b, top[i])
                    bottom[i] = max(t, b, bottom[i])
    return np.array(top) - 0.5, np.array(bottom) + 0.5


def pairs(values):
    return [(values[i], values[i + 1]) for i in range(0, len(values), 2)]


def shape(kind, params, px, py):
    p = params
    if kind in ("LINE", "LINEF"):
        return segment_band(px, py, (p[0], p[1]), (p[2], p[3]), p[4] / 2)
    if kind == "LINETO":
        return polyline_band(px, py, pairs(p[1:]), p[0] / 2)
    if kind == "RECTANGLE":
        corners = [(p[0], p[1]), (p[2], p[1]), (p[2], p[3]), (p[0], p[3])]
        return polyline_band(px, py, corners, 0.5, closed=True)
    if kind == "ROUNDRECT":
        return np.abs(rounded_rect_sdf(px, py, p[0], p[1], p[2], p[3], p[4])) <= 0.5
    if kind == "CIRCLE":
        return np.abs(np.hypot(px - p[0], py - p[1]) - p[2]) <= 0.5
    if kind == "FILLCIRCLE":
        radius = p[2] + 0.5 if p[2] <= 64 else p[2]
        return np.hypot(px - p[0], py - p[1]) <= radius
    if kind == "FILLROUNDRECT":
        return rounded_rect_sdf(px, py, p[0] - 0.5, p[1] - 0.5, p[2] + 0.5, p[3] + 0.5, p[4]) <= 0
    if kind == "TRIANGLE":
        a, b, c = np.array(p[0:2]), np.array(p[2:4]), np.array(p[4:6])

        def unit(v):
            n = math.hypot(v[0], v[1])
            return v / n if n > 0 else v * 0

        e1, e2, e3 = unit(b - a), unit(c - b), unit(a - c)
        moved = [a + 0.5 * (e3 - e1), b + 0.5 * (e1 - e2), c + 0.5 * (e2 - e3)]
        return in_convex(px, py, [tuple(m) for m in moved])
    if kind in ("POLYGON", "POLYGONF"):
        return in_convex(px, py, pairs(p))
    if kind == "POLYLINEF":
        return polyline_band(px, py, pairs(p[1:]), p[0] / 2)
    if kind == "HPOLYLINE":
        pts = pairs(p[1:])
        xs = [q[0] for q in pts]
        ys = [q[1] for q in pts]
        top, bottom = joined_band(xs, ys, int(p[0]))
        span = (px >= xs[0]) & (px <= xs[-1])
        return span & (py >= curve_at(px, xs, top)) & (py <= curve_at(px, xs, bottom))
    if kind == "GRAPH":
        pts = pairs(p[1:])
        xs = [q[0] for q in pts]
        y = curve_at(px, xs, [q[1] for q in pts])
        span = (px >= xs[0]) & (px <= xs[-1])
        return span & (py >= np.minimum(y, p[0])) & (py <= np.maximum(y, p[0]))
    if kind == "INTERVAL":
        n = int(p[0])
        upper = pairs(p[1 : 1 + 2 * n])
        lower = pairs(p[1 + 2 * n :])
        xs = [q[0] for q in upper]
        yu = curve_at(px, xs, [q[1] for q in upper])
        yl = curve_at(px, xs, [q[1] for q in lower])
        span = (px >= xs[0]) & (px <= xs[-1])
        return span & (py >= np.minimum(yu, yl)) & (py <= np.maximum(yu, yl))
    raise ValueError(kind)


def gradient_picture(params, colour, second, w, h):
    x1, y1, x2, y2, orientation = params
    expected = np.zeros((h, w, 3))
    cov = np.zeros((h, w))
    bg = np.array(BACKGROUND[:3], float)
    c1 = np.array(colour, float)
    c2 = np.array(second, float)
    for y in range(h):
        for x in range(w):
            if x1 <= x <= x2 and y1 <= y <= y2:
                if orientation == 1:
                    t = (x - (x1 - 0.5)) / (x2 - x1 + 1)
                else:
                    t = (y - (y1 - 0.5)) / (y2 - y1 + 1)
                c = c1 + (c2 - c1) * t
                a = c[3] / 255
                expected[y, x] = bg + (c[:3] - bg) * a
                cov[y, x] = 1
            else:
                expected[y, x] = bg
    return cov, expected


def sine(x0, x1, step, base, amplitude, period, phase=0.0):
    out = []
    x = x0
    while x <= x1:
        out += [float(x), base + amplitude * math.sin(x / period + phase)]
        x += step
    return out


def scenes():
    """(kind, params, colour, second colour, width, height)."""
    s = []
    s.append(("LINE", [8, 8, 56, 30, 1], YELLOW, YELLOW, 64, 40))
    s.append(("LINE", [8, 20, 56, 20, 1], YELLOW, YELLOW, 64, 40))
    s.append(("LINE", [10, 5, 30, 35, 3], PALE, PALE, 40, 40))
    s.append(("LINEF", [6.3, 9.7, 50.2, 27.1, 1], YELLOW, YELLOW, 64, 40))
    s.append(("LINETO", [1, 6, 30, 20, 8, 43, 27, 58, 9], YELLOW, YELLOW, 64, 40))
    s.append(("RECTANGLE", [6, 5, 50, 30], YELLOW, YELLOW, 64, 40))
    s.append(("ROUNDRECT", [6, 5, 56, 34, 8], YELLOW, YELLOW, 64, 40))
    s.append(("CIRCLE", [32, 32, 16], YELLOW, YELLOW, 64, 64))
    s.append(("CIRCLE", [32, 32, 10], PALE, PALE, 64, 64))
    s.append(("CIRCLE", [40, 40, 30], PALE, PALE, 80, 80))
    s.append(("FILLCIRCLE", [32, 32, 20], YELLOW, YELLOW, 64, 64))
    s.append(("FILLCIRCLE", [80, 80, 70], PALE, PALE, 160, 160))
    s.append(("FILLROUNDRECT", [4, 4, 155, 145, 66], YELLOW, YELLOW, 160, 150))
    s.append(("TRIANGLE", [6, 6, 58, 14, 20, 40], YELLOW, YELLOW, 64, 48))
    s.append(("POLYGON", [10, 4, 50, 10, 56, 34, 20, 38, 6, 20], PALE, PALE, 64, 44))
    s.append(("POLYGONF", [10.5, 4.25, 50.3, 10.1, 55.7, 33.6, 6.2, 20.4], YELLOW, YELLOW, 64, 44))
    s.append(("POLYLINEF", [1, 4.5, 30.5, 20.2, 8.3, 38.7, 26.9, 60.1, 12.4], YELLOW, YELLOW, 64, 40))
    s.append(("POLYLINEF", [4, 4, 20, 20, 14, 40, 24, 60, 18], PALE, PALE, 64, 40))
    s.append(("HPOLYLINE", [3] + sine(4, 60, 1, 20.0, 6.0, 9.0), YELLOW, YELLOW, 64, 40))
    s.append(("GRAPH", [36] + sine(4, 60, 2, 14.0, 8.0, 8.0), YELLOW, YELLOW, 64, 40))
    upper = sine(4, 60, 1, 10.0, 4.0, 7.0)
    lower = sine(4, 60, 1, 30.0, 3.0, 6.0, 1.0)
    s.append(("INTERVAL", [len(upper) // 2] + upper + lower, PALE, PALE, 64, 40))
    s.append(("GRADIENT", [4, 4, 59, 27, 1], (20, 200, 40, 255), (220, 40, 180, 255), 64, 32))
    s.append(("GRADIENT", [4, 4, 59, 27, 2], (20, 200, 40, 255), (220, 40, 180, 60), 64, 32))
    return s


def reference_bytes():
    out = bytearray(b"DCGLREF1")
    all_scenes = scenes()
    out += struct.pack("<I", len(all_scenes))
    bg = np.array(BACKGROUND[:3], float)
    for kind, params, colour, second, w, h in all_scenes:
        if kind == "GRADIENT":
            cov, expected = gradient_picture(params, colour, second, w, h)
        else:
            px, py = samples(w, h)
            cov = coverage(shape(kind, params, px, py), w, h)
            c = np.array(colour[:3], float)
            a = colour[3] / 255
            expected = bg[None, None, :] + (c - bg)[None, None, :] * (a * cov)[:, :, None]
        out += struct.pack("<I", KINDS[kind][0])
        out += bytes(colour) + bytes(second) + bytes(BACKGROUND)
        out += struct.pack("<III", w, h, len(params))
        out += struct.pack("<%dd" % len(params), *[float(v) for v in params])
        out += cov.astype("<f4").tobytes()
        out += expected.astype("<f4").tobytes()
    return bytes(out)


def main():
    data = reference_bytes()
    digest = hashlib.sha256(data).hexdigest()
    if "--check" in sys.argv[1:]:
        with open(DIGEST) as f:
            committed = f.read().split()[0]
        same = committed == digest
        print("reference matches its digest" if same else "reference bytes differ from opengl_ref.sha256: " + digest)
        return 0 if same else 1
    if "--digest" in sys.argv[1:]:
        with open(DIGEST, "w") as f:
            f.write(digest + "  OpenGL drawer reference bytes\n")
        return 0
    path = sys.argv[sys.argv.index("--output") + 1]
    with open(path + ".part", "wb") as f:
        f.write(data)
    os.replace(path + ".part", path)
    return 0


if __name__ == "__main__":
    sys.exit(main())

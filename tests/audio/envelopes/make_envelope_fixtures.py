#!/usr/bin/env python3
"""Writes fixtures/envelope_curves.txt: reference curves of compiled envelopes.

Every curve is worked out here from the shapes as they are defined on the unit
square or in their natural parameter (the power curve in t = (x - x0) / L, the
Bezier curve solved for its parameter, the smooth segments and roundings as
Hermite cubics, the repeating kinds as phases of the segment), not from the
expanded coefficients the evaluator keeps. Slopes are one-sided fourth-order
differences (numpy finds the Bezier parameters); the output is deterministic:
    python3 tests/audio/envelopes/make_envelope_fixtures.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.

Layout, one case after another ('#' lines are comments):
  n count start step silentFrom tolerance
  n point lines:  x y type curvature curvatureX flags smoothX1 smoothX2 smoothingType
  count lines:    position value check   (position = start + k * step; check 0 marks
                  a position next to a jump, where only the exact rules hold)
"""

import math
import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "envelope_curves.txt")

FAR = 1.7e308
EPS = 1e-10

MODE1, MODE2, MODE3, FREE1, DOUBLE1, DOUBLE2, SMOOTH1, SMOOTH2 = range(8)
STAIRS, PULSES, SAW, TRIANGLES, SINES = range(8, 13)

FIXED_X, FIXED_Y, SYM_SMOOTH, SYM_LIMITS, WHOLE = 0x01, 0x02, 0x04, 0x08, 0x80
DEFAULT_FLAGS = SYM_SMOOTH | SYM_LIMITS | WHOLE


def point(x, y, kind=MODE2, c=0.0, cx=0.0, flags=DEFAULT_FLAGS, s1=0.0, s2=0.0, rounding=0):
    return dict(x=x, y=y, type=kind, c=c, cx=cx, flags=flags, s1=s1, s2=s2, rounding=rounding)


# --- shapes on their own terms ------------------------------------------------


def unit_fourth(c):
    """The ease of the unit square: c u^4 + (1 - c) u for c > 0, its point
    reflection through (1/2, 1/2) for c < 0."""
    if c > 0:
        return lambda u: c * u**4 + (1 - c) * u
    k = -c
    return lambda u: 1 - (k * (1 - u) ** 4 + (1 - k) * (1 - u))


def power_curve(x0, y0, x1, y1, p, q):
    def f(x):
        t = (x - x0) / (x1 - x0)
        return y0 + (y1 - y0) * (1 - max(0.0, 1 - t**p) ** q)

    return f


def bezier(p0, p1, p2):
    """y over x of the quadratic Bezier curve, its parameter found from x."""

    def f(x):
        # x(t) = (1 - t)^2 x0 + 2 (1 - t) t x1 + t^2 x2 = x, the root in [0, 1].
        a = p0[0] - 2 * p1[0] + p2[0]
        b = 2 * (p1[0] - p0[0])
        c = p0[0] - x
        if abs(a) < 1e-12:
            t = -c / b
        else:
            roots = np.roots([a, b, c])
            roots = roots.real[np.abs(roots.imag) < 1e-9] if np.any(np.abs(roots.imag) < 1e-9) else roots.real
            t = float(min(roots, key=lambda r: 0 if -1e-9 <= r <= 1 + 1e-9 else abs(r - 0.5)))
        return (1 - t) ** 2 * p0[1] + 2 * (1 - t) * t * p1[1] + t * t * p2[1]

    return f


def hermite(p0, s0, p1, s1):
    def f(x):
        h = p1[0] - p0[0]
        t = (x - p0[0]) / h
        h00 = 2 * t**3 - 3 * t**2 + 1
        h10 = t**3 - 2 * t**2 + t
        h01 = -2 * t**3 + 3 * t**2
        h11 = t**3 - t**2
        return h00 * p0[1] + h10 * h * s0 + h01 * p1[1] + h11 * h * s1

    return f


def slope_right(f, x, h=1e-4):
    """Fourth-order one-sided difference: exact for the polynomial shapes."""
    w = np.array([-25.0, 48.0, -36.0, 16.0, -3.0]) / (12 * h)
    return float(sum(wk * f(x + k * h) for k, wk in enumerate(w)))


def slope_left(f, x, h=1e-4):
    return slope_right(f, x, -h)


def repetitions(p):
    n = p["c"] ** 2 * 64
    return max(math.floor(n + 0.5), 1) if p["flags"] & WHOLE else max(n, 0.5)


def segment(p, q):
    """The segment from p to q as a function of x, or None for a smooth kind
    (resolved later), following the rules in their order."""
    x0, y0, x1, y1 = p["x"], p["y"], q["x"], q["y"]
    L, D, c, kind = x1 - x0, y1 - y0, p["c"], p["type"]
    const = lambda v: (lambda x: v)
    if abs(x1 - x0) <= 1e-8:
        return const(y0)
    if STAIRS <= kind <= SINES:
        n = repetitions(p)
        s, e = (y1, y0) if c < -EPS else (y0, y1)
        u = lambda x: (x - x0) / L
        if kind == STAIRS:
            return const(y0) if n <= 1 else (lambda x: y0 + D / n * math.floor(n * u(x)))
        if kind == PULSES:
            a, b = (y1, y0) if c > EPS else (y0, y1)
            return lambda x: a if math.floor(2 * n * u(x)) % 2 == 0 else b
        if kind == SAW:
            return lambda x: s + (e - s) * ((n * u(x)) % 1.0)
        if kind == TRIANGLES:
            return lambda x: s + (e - s) * (1 - abs(2 * (((n - 0.5) * u(x)) % 1.0) - 1))
        return lambda x: s + (e - s) * (1 - math.cos(math.pi * (2 * n - 1) * u(x))) / 2
    if kind in (SMOOTH1, SMOOTH2):
        return None
    if abs(y0 - y1) < EPS:
        return const(y0)
    free = kind == FREE1 and abs(p["cx"]) >= EPS
    if not free and abs(c) < EPS:
        return lambda x: y0 + D * (x - x0) / L
    if kind == MODE1:
        s = D * (1 - c) / L
        a = c * D / L**2
        return lambda x: a * (x - x0) ** 2 + s * (x - x0) + y0
    if kind == MODE2:
        g = unit_fourth(c)
        return lambda x: y0 + D * g((x - x0) / L)
    if kind == MODE3:
        pw = math.exp(3 * c)
        return power_curve(x0, y0, x1, y1, pw, 1 / pw)
    if kind == FREE1:
        control = (x0 + (p["cx"] / 2 + 0.5) * L, y0 + (c + 1) / 2 * D)
        return bezier((x0, y0), control, (x1, y1))
    xm, ym = (x0 + x1) / 2, (y0 + y1) / 2
    if kind == DOUBLE1:
        g1, g2 = unit_fourth(c), unit_fourth(-c)
        return lambda x: (y0 + (ym - y0) * g1((x - x0) / (xm - x0))) if x < xm else (ym + (y1 - ym) * g2((x - xm) / (x1 - xm)))
    if kind == DOUBLE2:
        p1 = math.log(2) / math.log(1 / max(c / 2 + 0.5, 1e-10))
        p2 = math.log(2) / math.log(1 / max(0.5 - c / 2, 1e-10))
        first = power_curve(x0, y0, xm, ym, p1, 1 / p1)
        second = power_curve(xm, ym, x1, y1, p2, 1 / p2)
        return lambda x: first(x) if x < xm else second(x)
    raise ValueError("unknown kind")


def neighbour_slope(a, b, c):
    if abs(b[0] - a[0]) >= 1e-6 and abs(c[0] - b[0]) >= 1e-6 and min(a[1], c[1]) < b[1] - EPS:
        return 0.5 * ((c[1] - b[1]) / (c[0] - b[0]) + (b[1] - a[1]) / (b[0] - a[0]))
    return 0.0


def width_extremes(pts, i):
    n, x = len(pts), pts[i]["x"]
    if pts[i]["flags"] & SYM_LIMITS:
        r = FAR
        if i > 0:
            r = min(r, (x - pts[i - 1]["x"]) / 2)
        if i < n - 1:
            r = min(r, (pts[i + 1]["x"] - x) / 2)
        return x - r, x + r
    left = (pts[i - 1]["x"] + x) / 2 if i > 0 else None
    right = (x + pts[i + 1]["x"]) / 2 if i < n - 1 else None
    if i == 0:
        left = 2 * x - right
    if i == n - 1:
        right = 2 * x - left
    return left, right


def compile_curve(pts):
    """The pieces (function, end) and the position from which the curve is silent."""
    n = len(pts)
    pieces = [[lambda x, v=pts[0]["y"]: v, pts[0]["x"]]]
    pending = []
    for i in range(1, n):
        p, q = pts[i - 1], pts[i]
        f = segment(p, q)
        if f is None:
            pending.append((len(pieces), p["type"], pts[max(i - 2, 0)], p, q, pts[min(i + 1, n - 1)]))
            pieces.append([None, -FAR])
        else:
            pieces.append([f, q["x"]])
    pieces.append([lambda x, v=pts[-1]["y"]: v, FAR])
    for index, kind, a, b, c, d in pending:
        A, B, C, D = [(t["x"], t["y"]) for t in (a, b, c, d)]
        if kind == SMOOTH2:
            s0, s1 = neighbour_slope(A, B, C), neighbour_slope(B, C, D)
        else:
            before, after = pieces[index - 1], pieces[index + 1]
            s0 = slope_left(before[0], B[0])
            s1 = 0.0 if after[1] == -FAR else slope_right(after[0], C[0])
        pieces[index] = [hermite(B, s0, C, s1), C[0]]

    silent, seen = FAR, False
    for k in range(n - 1, -1, -1):
        pt = pts[k]
        if (k > 0 and abs(pt["x"] - pts[k - 1]["x"]) <= 1e-8) or (k < n - 1 and abs(pts[k + 1]["x"] - pt["x"]) <= 1e-8):
            continue
        if not seen and abs(pt["y"]) < EPS:
            silent = pt["x"]
        else:
            seen = True
        if abs(pt["s1"]) < 1e-5 and abs(pt["s2"]) < 1e-5:
            continue
        left, right = width_extremes(pts, k)
        w2 = pt["s1"] if pt["flags"] & SYM_SMOOTH else pt["s2"]
        L = pt["x"] + (left - pt["x"]) * pt["s1"]
        R = pt["x"] + (right - pt["x"]) * w2
        yl, yr = pieces[k][0](L), pieces[k + 1][0](R)
        if abs(yl - yr) < EPS and abs(yl - pt["y"]) < EPS:
            continue
        dl, dr = slope_left(pieces[k][0], L), slope_right(pieces[k + 1][0], R)
        f = None
        if pt["rounding"] == 0:
            W = R - L
            u = FAR if abs(dl - dr) < EPS else (dr * W + yl - yr) / (dr - dl)
            if not (u < EPS or u > W - EPS):
                f = bezier((L, yl), (L + u, yl + dl * u), (R, yr))
        if f is None:
            f = hermite((L, yl), dl, (R, yr), dr)
        pieces.insert(k + 1, [f, R])
        pieces[k][1] = L
        if not seen and abs(yr) < EPS:
            silent = R
        else:
            seen = True
    return pieces, silent


def evaluate(pieces, x):
    for f, end in pieces:
        if x < end:
            return f(x)
    return pieces[-1][0](x)


# --- the cases -------------------------------------------------------------------

P = point
CASES = [
    ("straight line", [P(0, 0), P(1, 1)], 1e-12),
    ("mode 1 curvatures", [P(0.1, 0.2, MODE1, 1.0), P(0.4, 0.9, MODE1, -1.0), P(0.8, 0.3, MODE1, 0.4), P(1.0, 0.35)], 1e-11),
    ("mode 2 both ways", [P(0.2, 1.0, MODE2, 0.6), P(0.6, 0.1, MODE2, -0.6), P(0.9, 0.8)], 1e-11),
    ("mode 3 both ways", [P(0.0, 0.0, MODE3, 0.5), P(0.5, 1.0, MODE3, -0.5), P(1.0, 0.25)], 1e-11),
    ("free 1 and its middle control", [P(0.0, 0.0, FREE1, -0.4, 0.6), P(0.5, 1.0, FREE1, 0.5, 0.0), P(1.0, 0.2)], 1e-11),
    ("double 1", [P(0.0, 0.1, DOUBLE1, 0.7), P(0.6, 0.9, DOUBLE1, -0.3), P(1.0, 0.0)], 1e-11),
    ("double 2", [P(0.0, 0.0, DOUBLE2, 0.3), P(0.4, 1.0, DOUBLE2, 0.0), P(0.7, 0.5, DOUBLE2, -0.8), P(1.0, 0.0)], 1e-11),
    ("smooth 2 through a peak", [P(0.0, 0.0, SMOOTH2), P(0.3, 0.8, SMOOTH2), P(0.6, 1.0, SMOOTH2), P(0.8, 0.2, SMOOTH2), P(1.0, 0.5)], 1e-11),
    ("smooth 1 between shaped neighbours",
     [P(0.0, 0.0, MODE1, 0.5), P(0.3, 0.6, SMOOTH1), P(0.5, 0.2, SMOOTH1), P(0.7, 0.9, MODE2, 0.4), P(1.0, 0.4)], 1e-11),
    ("stairs whole and fractional",
     [P(0.0, 0.0, STAIRS, 0.25), P(0.5, 1.0, STAIRS, 0.3, flags=SYM_SMOOTH | SYM_LIMITS), P(1.0, 0.2)], 1e-12),
    ("pulses both ways", [P(0.0, 0.0, PULSES, 0.25), P(0.5, 1.0, PULSES, -0.4), P(1.0, 0.3)], 1e-12),
    ("saw both ways", [P(0.0, 0.0, SAW, 0.25), P(0.5, 1.0, SAW, -0.5, flags=SYM_SMOOTH | SYM_LIMITS), P(1.0, 0.1)], 1e-12),
    ("triangles", [P(0.0, 0.2, TRIANGLES, 0.5), P(0.6, 0.8, TRIANGLES, -0.2, flags=SYM_SMOOTH | SYM_LIMITS), P(1.0, 0.0)], 1e-12),
    ("sines", [P(0.0, 0.0, SINES, 0.125), P(0.5, 1.0, SINES, 0.9), P(1.0, 0.5)], 1e-11),
    ("vertical jump", [P(0.0, 0.2), P(0.5, 0.2), P(0.5, 0.9), P(1.0, 0.4)], 1e-12),
    ("fillet and cubic roundings",
     [P(0.0, 0.0), P(0.3, 1.0, s1=0.8), P(0.6, 0.2, s1=0.5, rounding=1), P(1.0, 0.7)], 1e-11),
    ("asymmetric rounding widths",
     [P(0.0, 1.0, MODE1, 0.5), P(0.4, 0.0, MODE3, -0.4, flags=WHOLE, s1=0.3, s2=0.9), P(1.0, 0.6, s1=0.5)], 1e-7),
    ("silence after a rounded fall",
     [P(0.0, 1.0), P(0.5, 0.0, s1=0.5), P(0.8, 0.0), P(1.0, 0.0)], 1e-11),
    ("range beyond the unit square",
     [P(2.0, -3.0, MODE1, 0.3, s1=0.6), P(3.5, 4.0, MODE2, -0.7, s1=0.4), P(4.0, 1.0, SINES, 0.6), P(5.0, -2.0)], 1e-10),
]


def grid(pts):
    lo, hi = pts[0]["x"], pts[-1]["x"]
    span = hi - lo
    count = 241
    start = lo - 0.05 * span
    step = 1.1 * span / (count - 1)
    return start, step, count


def write(out):
    out.write("# Reference curves of compiled envelopes; written by make_envelope_fixtures.py\n")
    for name, pts, tolerance in CASES:
        pieces, silent = compile_curve(pts)
        start, step, count = grid(pts)
        out.write("# %s\n" % name)
        out.write("%d %d %r %r %r %r\n" % (len(pts), count, start, step, silent, tolerance))
        for p in pts:
            out.write("%r %r %d %r %r %d %r %r %d\n" % (
                float(p["x"]), float(p["y"]), p["type"], float(p["c"]), float(p["cx"]), p["flags"],
                float(p["s1"]), float(p["s2"]), p["rounding"]))
        for k in range(count):
            x = start + k * step
            v = evaluate(pieces, x)
            d = 2e-6 * max(1.0, abs(x))
            check = 0 if abs(evaluate(pieces, x + d) - evaluate(pieces, x - d)) > 0.005 else 1
            out.write("%r %r %d\n" % (x, float(v), check))


def main():
    import io

    buffer = io.StringIO()
    write(buffer)
    text = buffer.getvalue()
    return write_or_check(FIXTURE, text)


if __name__ == "__main__":
    sys.exit(main())

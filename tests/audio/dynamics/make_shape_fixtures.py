#!/usr/bin/env python3
"""Writes fixtures/shape_curves.txt: the static curves of the dynamics gain
computer for a table of threshold/ratio items and gates, and the gains those
curves give in each interpolation domain.

The curve is worked out here in decibels from its rules, independently of the
C++ code:

  - a start point at -140 dB (1:1 below it), one point per item at its
    threshold and an end point at topDb, stably sorted by x (x values within
    1e-10 count as equal);
  - a walk over neighbouring pairs P, C that sets C.y from P's slope 1/P.b
    and edits the list as it goes: an above item (ratio r, applied above its
    threshold) ends its ratio after its range with a point that returns to
    the slope before it; a below item (ratio r, applied below its threshold)
    draws its expansion line back from the threshold down to the knee point
    K (the end of its range, or half way to the previous point) and shifts
    the curve before it down so that the segment before K meets it, or, when
    the line reaches -140 dB first, replaces every point before it by the
    point where it crosses -140 dB;
  - the floor: the point before the first one at or above -140 dB moves
    along its segment to -140 dB and every earlier point lies at -140 dB
    (when no point reaches -140 dB the whole curve lies at -140 dB);
  - the gate: from xl = threshold - size at the bottom level up to the curve
    at the threshold, replacing the points between;
  - the points as linear amplitudes (0 at or below -140 dB), after a point at
    (0, 0), with an extension to +64 dB when asked for, sorted, repeated
    points removed.

A ratio of exactly 20 means infinite. The gains are g = t / L with
L = max(level, 1e-15) + 1e-15 (the level given as the detector) and t the curve read by linear interpolation on the
amplitudes ("Linear"), on their square roots ("Squared", t = curve(sqrt L)^2)
or on their natural logarithms ("Logarithmic", t = exp(curve(ln L))); the
curve is flat before its first and after its last point.

Layout ('#' lines are comments):
  case <name> <topDb> <extend> <itemCount> <hasGate>
  item <threshold> <ratio> <knee> <range> <above>          (itemCount lines)
  gate <threshold> <knee> <size> <bottom>                  (when hasGate)
  result <returned lowest threshold>
  atone <the curve at input 1.0>
  points <n> then n triplets X Y smoothing
  gains <mode> <n> then n pairs level gain                 (modes 0, 1, 2)

    /usr/bin/python3 tests/audio/dynamics/make_shape_fixtures.py
With --check nothing is written: the exit status says whether the committed
fixture is what the script writes.
"""

import math
import os
import sys

import numpy as np
sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "shape_curves.txt")

FLOOR = -140.0
UNLIMITED = 96.0
INFINITE = 1.7e308
EPS = 1e-10


def db(amplitude):
    return 20.0 * math.log10(amplitude)


def amplitude(decibels):
    return 0.0 if decibels <= -139.9999999999 else 10.0 ** (decibels / 20.0)


class Point:
    def __init__(self, x, a, b, c, d, y=0.0):
        self.x, self.a, self.b, self.c, self.d, self.y = x, a, b, c, d, y


def shape_points(items, gate, top_db):
    """The curve's points in decibels."""
    pts = [Point(FLOOR, -1.0, 1.0, 0.0, UNLIMITED, FLOOR)]
    for threshold, ratio, knee, rng, above in items:
        x = db(threshold)
        r = INFINITE if abs(ratio - 20.0) < EPS else ratio
        if above:
            pts.append(Point(x, -1.0, r, knee, rng))
        else:
            pts.append(Point(x, r, 1.0, knee, rng))
    pts.append(Point(top_db, -1.0, 1.0, 0.0, UNLIMITED, 0.0))
    # Stable insertion sort; x values within 1e-10 count as equal.
    for i in range(1, len(pts)):
        j = i
        while j > 0 and pts[j - 1].x > pts[j].x + EPS:
            pts[j - 1], pts[j] = pts[j], pts[j - 1]
            j -= 1

    l = 1
    while l < len(pts):
        p, c = pts[l - 1], pts[l]
        c.y = p.y + (c.x - p.x) / p.b
        if c.a <= 0.0:
            if c.b > 0.0 and l != len(pts) - 1 and c.x + c.d < pts[l + 1].x - EPS:
                pts.insert(l + 1, Point(c.x + c.d, -1.0, p.b, c.c, UNLIMITED))
            l += 1
            continue
        reach = c.x - c.d if abs(c.d - UNLIMITED) >= EPS else FLOOR
        if reach > p.x + EPS or abs(p.b - 1.0) >= EPS:
            k = max(reach, (p.x + c.x) / 2.0)
            yk = c.y + (k - c.x) * c.a
            if yk > FLOOR:
                c.b = p.b
                shift = min(yk - p.y - (c.x - p.x) / (2.0 * p.b), 0.0)
                for q in pts[:l]:
                    q.y += shift
                pts.insert(l, Point(k, c.a, c.a, c.c, UNLIMITED, yk))
                l += 2
            else:
                crossing = Point(c.x + (FLOOR - c.y) / c.a, c.a, c.b, c.c, UNLIMITED, FLOOR)
                del pts[1:l]
                pts.insert(1, crossing)
                l = 3
        else:
            yp = c.y - (c.x - p.x) * c.a
            if yp >= FLOOR:
                for q in pts[:l]:
                    q.y += yp - p.y
                l += 1
            else:
                crossing = Point(c.x + (FLOOR - c.y) / c.a, c.a, c.a, c.c, c.d, FLOOR)
                pts.insert(l, crossing)
                del pts[1:l]
                l = 3

    first = next((i for i, q in enumerate(pts) if q.y + EPS >= FLOOR), None)
    if first is None:
        for q in pts:
            q.y = FLOOR
    elif first > 0:
        q, r = pts[first - 1], pts[first]
        q.x += (FLOOR - q.y) * (r.x - q.x) / (r.y - q.y)
        for s in pts[:first]:
            s.y = FLOOR

    if gate is not None:
        threshold, knee, size, bottom = gate
        xg = db(threshold)
        xl = xg - size
        yl = db(max(bottom, 1e-40))
        j = len(pts) - 1
        for i in range(1, len(pts) - 1):
            if pts[i].x + EPS >= xg:
                j = i
                break
        p, q = pts[j - 1], pts[j]
        yg = q.y if q.x == p.x else p.y + (xg - p.x) * (q.y - p.y) / (q.x - p.x)
        del pts[1:j]
        pts.insert(1, Point(xl, -1.0, 1.0, knee, UNLIMITED, yl))
        pts.insert(2, Point(xg, -1.0, 1.0, knee, UNLIMITED, yg))
        pts[0].y = min(pts[0].y, yl)
    return pts


def create_shape(items, gate, top_db, extend):
    """The curve as amplitude points (X, Y, smoothing) and the return value."""
    pts = shape_points(items, gate, top_db)
    out = [(0.0, 0.0, 0.0)]
    for q in pts:
        out.append((amplitude(q.x), amplitude(q.y), q.c))
    if extend and abs(pts[-1].x - pts[-2].x) >= EPS:
        last, prev = pts[-1], pts[-2]
        y64 = last.y + (64.0 - last.x) * (last.y - prev.y) / (last.x - prev.x)
        out.append((1584.893192461113, 10.0 ** (y64 / 20.0), 0.0))
    out.sort(key=lambda t: t[0])  # stable; the C++ list tolerates 1e-10 too
    kept = [out[0]]
    for t in out[1:]:
        if abs(t[0] - kept[-1][0]) < EPS and abs(t[1] - kept[-1][1]) < EPS:
            continue
        kept.append(t)
    lowest = min((t[0] for t in items), default=INFINITE)
    return kept, lowest


def interpolate(xs, ys, x):
    if x <= xs[0]:
        return ys[0]
    if x >= xs[-1]:
        return ys[-1]
    i = int(np.searchsorted(xs, x, side="right")) - 1
    if xs[i + 1] - xs[i] <= 1e-8:
        return ys[i]
    return ys[i] + (x - xs[i]) * (ys[i + 1] - ys[i]) / (xs[i + 1] - xs[i])


def gains(points, mode, levels):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    if mode == 1:
        xs, ys = [math.sqrt(v) for v in xs], [math.sqrt(v) for v in ys]
    elif mode == 2:
        xs, ys = [math.log(max(v, 1e-30)) for v in xs], [math.log(max(v, 1e-30)) for v in ys]
    result = []
    for level in levels:
        # Levels fed as the detector (no follower) are raised to 1e-15 first.
        big_l = float(np.float32(max(np.float32(level), np.float32(1e-15)) + np.float32(1e-15)))
        if mode == 0:
            t = interpolate(xs, ys, big_l)
        elif mode == 1:
            t = interpolate(xs, ys, math.sqrt(big_l)) ** 2
        else:
            t = math.exp(interpolate(xs, ys, math.log(big_l)))
        result.append(t / big_l)
    return result


def above(threshold_db, ratio, rng=UNLIMITED, knee=0.0):
    return (10.0 ** (threshold_db / 20.0), ratio, knee, rng, True)


def below(threshold_db, ratio, rng=UNLIMITED, knee=0.0):
    return (10.0 ** (threshold_db / 20.0), ratio, knee, rng, False)


def gate(threshold_db, size, bottom, knee=0.0):
    return (10.0 ** (threshold_db / 20.0), knee, size, bottom)


# name, items, gate, topDb, extend
CASES = [
    ("no_items", [], None, 0.0, False),
    ("no_items_top20", [], None, 20.0, False),
    ("above_m20_4to1", [above(-20, 4)], None, 0.0, False),
    ("above_m30_2to1_range10", [above(-30, 2, rng=10)], None, 0.0, False),
    ("above_m20_infinite", [above(-20, 20)], None, 0.0, False),
    ("above_m20_4to1_top20", [above(-20, 4)], None, 20.0, False),
    ("above_m20_4to1_extend", [above(-20, 4)], None, 0.0, True),
    ("above_knee", [above(-24, 3, knee=0.4)], None, 0.0, False),
    ("below_m40_infinite", [below(-40, 20)], None, 0.0, False),
    ("below_m40_3to1", [below(-40, 3)], None, 0.0, False),
    ("below_m60_half", [below(-60, 0.5)], None, 0.0, False),
    ("below_m30_2to1_range20", [below(-30, 2, rng=20)], None, 0.0, False),
    ("below_m30_2to1_range30", [below(-30, 2, rng=30)], None, 0.0, False),
    ("below_m30_3to1_range40", [below(-30, 3, rng=40)], None, 0.0, False),
    ("below_after_above", [above(-40, 2), below(-20, 2)], None, 0.0, False),
    ("below_and_above", [below(-50, 2), above(-20, 4)], None, 20.0, True),
    ("gate_bottom_zero", [above(-20, 4)], gate(-50, 20, 0.0), 0.0, False),
    ("gate_bottom_m60", [above(-20, 4)], gate(-50, 20, 0.001), 0.0, False),
    ("gate_above_every_point", [above(-60, 2)], gate(-10, 6, 0.0), 0.0, False),
    ("gate_alone", [], gate(-45, 15, 0.01, knee=0.2), 0.0, True),
]

LEVELS = [0.0, 1e-4, 0.001, 0.003, 0.0105, 0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 0.7, 1.0, 1.5, 3.0]


def number(v):
    return repr(float(v))


def main():
    # The closed forms the rules must give.
    pts, _ = create_shape([above(-20, 4)], None, 0.0, False)
    assert [(round(db(x), 9) if x > 0 else None, round(db(y), 9) if y > 0 else None) for x, y, _ in pts[1:]] == \
        [(-20.0, -20.0), (0.0, -15.0)], pts
    pts, _ = create_shape([above(-30, 2, rng=10)], None, 0.0, False)
    assert abs(db(pts[2][1]) - (-25.0)) < 1e-9 and abs(db(pts[3][1]) - (-5.0)) < 1e-9, pts

    lines = ["# Static curves of the dynamics gain computer (make_shape_fixtures.py)."]
    for name, items, gate_settings, top_db, extend in CASES:
        pts, lowest = create_shape(items, gate_settings, top_db, extend)
        lines.append("case %s %s %d %d %d" % (name, number(top_db), int(extend), len(items),
                                              int(gate_settings is not None)))
        for threshold, ratio, knee, rng, is_above in items:
            lines.append("item %s %s %s %s %d" % (number(threshold), number(ratio), number(knee), number(rng),
                                                   int(is_above)))
        if gate_settings is not None:
            lines.append("gate " + " ".join(number(v) for v in gate_settings))
        lines.append("result " + number(lowest))
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        lines.append("atone " + number(interpolate(xs, ys, 1.0)))
        lines.append("points %d %s" % (len(pts), " ".join("%s %s %s" % (number(x), number(y), number(c))
                                                           for x, y, c in pts)))
        if all(c == 0.0 for _, _, c in pts):
            for mode in range(3):
                g = gains(pts, mode, LEVELS)
                lines.append("gains %d %d %s" % (mode, len(LEVELS), " ".join("%s %s" % (number(v), number(w))
                                                                             for v, w in zip(LEVELS, g))))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

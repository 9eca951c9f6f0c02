#!/usr/bin/env python3
"""Writes the corner positions and weights of an XY pad in corner mode,
evaluated with numpy from the pad's formulas and independently of the C++
code:

  fixtures/xy_pad_corners.txt   n <TAB> x <TAB> y <TAB> weights <TAB> positions
                                (positions as x0 y0 x1 y1 ...)

Corners in ratio space (x right, y down): four corners are the square's
(0, 0), (1, 0), (0, 1), (1, 1); any other count sits at t = i * 2pi / n on
the inscribed circle, x = (cos t + 1) / 2, y = (sin t + 1) / 2. Weights:
bilinear for four; otherwise inverse distance, v = d**e with e = 4 below five
corners and 3 from five, v and the sum of 1 / v floored at 1e-10. Values with
17 significant digits; the random points come from a fixed seed. With
--check nothing is written: the exit status says whether the committed
fixture is what the script writes. Other scripts import corner_positions
and corner_weights from here.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
FIXTURE = os.path.join(HERE, "fixtures", "xy_pad_corners.txt")
FLOOR = 1e-10


def corner_positions(n):
    if n == 4:
        return np.array([[0.0, 0.0], [1.0, 0.0], [0.0, 1.0], [1.0, 1.0]])
    step = 2.0 * np.pi / n
    if abs(step) < 1e-10:
        step = 0.0
    t = np.arange(n) * step
    return np.stack([(np.cos(t) + 1.0) / 2.0, (np.sin(t) + 1.0) / 2.0], axis=1)


def corner_weights(n, x, y):
    if n == 4:
        return np.array([(1 - x) * (1 - y), x * (1 - y), (1 - x) * y, x * y])
    c = corner_positions(n)
    d = np.hypot(c[:, 0] - x, c[:, 1] - y)
    e = 4.0 if n < 5 else 3.0
    v = np.maximum(d**e, FLOOR)
    u = 1.0 / v
    return u / max(u.sum(), FLOOR)


def points():
    """The named points of the tests, then random ones for n = 3..16."""
    yield 4, 0.25, 0.75
    corner1 = corner_positions(3)[1]
    yield 3, corner1[0], corner1[1]
    yield 6, 0.5, 0.5
    yield 5, 0.5, 0.5
    rng = np.random.default_rng(173)
    for n in range(3, 17):
        for _ in range(3):
            x, y = rng.random(2)
            yield n, float(x), float(y)
    # Far corners of the square and its outside (no clamping).
    for n in (3, 4, 7, 16, 128):
        yield n, 0.0, 1.0
        yield n, 1.0, 0.0


def render():
    lines = []
    for n, x, y in points():
        w = corner_weights(n, x, y)
        c = corner_positions(n).reshape(-1)
        lines.append(
            "\t".join(
                [
                    str(n),
                    "%.17g" % x,
                    "%.17g" % y,
                    " ".join("%.17g" % v for v in w),
                    " ".join("%.17g" % v for v in c),
                ]
            )
        )
    return "\n".join(lines) + "\n"


def main():
    text = render()
    if "--check" in sys.argv[1:]:
        try:
            with open(FIXTURE, encoding="utf-8", newline="") as existing:
                same = existing.read() == text
        except OSError:
            same = False
        if not same:
            print("stale: " + FIXTURE)
            return 1
        return 0
    with open(FIXTURE, "w", encoding="utf-8", newline="\n") as out:
        out.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Vertices and dot centres of the segment kinds' 48 x 48 icons (numpy,
independent of the C++ code).

Each icon is one poly-line from (3, 45); a value v is drawn at row
45 - 42 v. Stairs and Pulses are fixed poly-lines; the other kinds are
sampled at the columns x = 4..44 with t = (x - 3) / 42 in closed form:

  0 t^2                          1 t^4
  2 1 - max(0, 1 - t^p)^(1/p), p = e^2.7, then on to (45, 3)
  3 the Bezier (0,0)-(1,0.6)-(1,1) as y(x): s = 1 - sqrt(1 - t),
    y = -0.2 s^2 + 1.2 s, and a dot at (45, 37)
  4 0.5 (0.9 u^4 + 0.1 u), u = 2t, below t = 0.5; else
    0.5 + 0.5 (-0.9 u^4 + 3.6 u^3 - 5.4 u^2 + 3.7 u), u = 2t - 1
  5 s = 2t: below 0.5, 0.5 - 0.5 max(0, 1 - s^q)^(1/q), q = 6.578813478960581;
    else 1 - 0.5 max(0, 1 - (s - 1)^log10 2)^log2 10
  6, 7 3t^3 - 4t^2 + 2t
  10 frac((x - 3) / 14)   11 1 - |2 frac((x - 3) 5 / 84) - 1|
  12 0.5 + 0.5 sin((x - 3) 5 pi / 42 - pi / 2)

Kinds 0, 1, 2, 4 and 5 get a dot at column 24 on the row of the curve
there, truncated.

Output, per kind: "type k", then "v x y" per vertex and "dot x y" per dot.
"""

import argparse
import math

import numpy as np

STAIRS = [(3, 45), (13.5, 45), (13.5, 31.14), (24, 31.14), (24, 17.28), (34.5, 17.28), (34.5, 3), (45, 3)]
PULSES = [(3, 45), (3, 3), (13.5, 3), (13.5, 45), (24, 45), (24, 3), (34.5, 3), (34.5, 45), (45, 45), (45, 3)]


def shape(kind, t):
    c = t * 42.0
    if kind == 0:
        return t**2
    if kind == 1:
        return t**4
    if kind == 2:
        p = math.exp(2.7)
        return 1.0 - np.maximum(0.0, 1.0 - t**p) ** (1.0 / p)
    if kind == 3:
        s = 1.0 - np.sqrt(1.0 - t)
        return -0.2 * s**2 + 1.2 * s
    if kind == 4:
        u = 2 * t
        low = 0.5 * (0.9 * u**4 + 0.1 * u)
        u = 2 * t - 1
        high = 0.5 + 0.5 * (-0.9 * u**4 + 3.6 * u**3 - 5.4 * u**2 + 3.7 * u)
        return np.where(t < 0.5, low, high)
    if kind == 5:
        s = 2 * t
        q = 6.578813478960581
        low = 0.5 - 0.5 * np.maximum(0.0, 1.0 - np.minimum(s, 1.0) ** q) ** (1.0 / q)
        high = 1.0 - 0.5 * np.maximum(0.0, 1.0 - np.maximum(s - 1.0, 0.0) ** math.log10(2)) ** math.log2(10)
        return np.where(t < 0.5, low, high)
    if kind in (6, 7):
        return 3 * t**3 - 4 * t**2 + 2 * t
    if kind == 10:
        v = c / 14.0
        return v - np.floor(v)
    if kind == 11:
        v = c * 5.0 / 84.0
        return 1.0 - np.abs(2.0 * (v - np.floor(v)) - 1.0)
    if kind == 12:
        return 0.5 + 0.5 * np.sin(c * 5.0 * math.pi / 42.0 - math.pi / 2.0)
    raise ValueError(kind)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w", encoding="ascii") as out:
        for kind in range(13):
            out.write(f"type {kind}\n")
            dots = []
            if kind == 8:
                vertices = STAIRS
            elif kind == 9:
                vertices = PULSES
            else:
                xs = np.arange(4, 45, dtype=float)
                ys = 45.0 - 42.0 * shape(kind, (xs - 3.0) / 42.0)
                vertices = [(3.0, 45.0)] + list(zip(xs, ys))
                if kind == 2 and vertices[-1] != (45.0, 3.0):
                    vertices.append((45.0, 3.0))
                if kind in (0, 1, 2, 4, 5):
                    row = 45.0 - 42.0 * float(shape(kind, np.array(21.0 / 42.0)))
                    dots.append((24, int(row)))
                if kind == 3:
                    dots.append((45, 37))
            for x, y in vertices:
                out.write(f"v {float(x):.9f} {float(y):.9f}\n")
            for x, y in dots:
                out.write(f"dot {x} {y}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Expected pixels of the envelope graph's painted scenes (numpy,
independent of the C++ code), on a field of 101 x 101 pixels whose value
(x, y) in 0..1 lands on column x1 + round(100 x) and row y2 - round(100 y),
one standard unit being one pixel:

  scene 0: five points of straight segments (Mode 1, curvature 0) with the
    area filled down to the base level 0; point 1 selected, point 2 locked,
    point 3 with a smoothing width of 0.3 on both sides.
  scene 1: the same in drawing mode (fill and curve only).
  scene 2: the single point of scene 0's point 1, not selected.

Probes, as offsets from (x1, y2) with the colour (red, green, blue; the
picture keeps its own alpha) expected there or a word:
  green / red: the dot colours (0 255 0) and (255 0 0) at the dot
    centres of the selected and the locked point (radius 3);
  clear: untouched (0 0 0): above the curve away from dots, rods and
    handles, and outside the frame;
  drawn: anything but clear: on a rod 6 pixels right of a point (bar 3
    high), on a cap of the widened rod (3 wide, 10 high), on a handle
    centre, and in the fill one row above the base row across the field.
Output lines: scene dx dy word.
"""

import argparse

import numpy as np

X = np.array([0.0, 0.25, 0.5, 0.75, 1.0])
Y = np.array([0.3, 0.7, 0.4, 0.8, 0.5])


def col(x):
    return int(np.floor(100 * x + 0.5))


def row(y):
    return -int(np.floor(100 * y + 0.5))


def curve(x):
    return float(np.interp(x, X, Y))


def probes():
    out = []
    for scene in (0, 1):
        editable = scene == 0
        # Dot centres.
        out.append((scene, col(X[1]), row(Y[1]), "green" if editable else "drawn"))
        out.append((scene, col(X[2]), row(Y[2]), "red" if editable else "drawn"))
        # A rod pixel right of point 1, above the falling curve there.
        x = X[1] + 0.06
        assert curve(x) < Y[1] - 0.05
        out.append((scene, col(x), row(Y[1]), "drawn" if editable else "clear"))
        # The left cap of point 3's rod, widened to 8 pixels (10 high),
        # above the curve there.
        assert curve(0.67) < Y[3] - 0.05
        out.append((scene, col(X[3]) - 8, row(Y[3]) - 4, "drawn" if editable else "clear"))
        # Handles of straight segments: on the curve at the segment middle.
        for i in range(4):
            xm = (X[i] + X[i + 1]) / 2
            out.append((scene, col(xm), row(curve(xm)), "drawn"))
        # Well above the curve, away from everything.
        for xv in (0.1, 0.4, 0.6, 0.9):
            out.append((scene, col(xv), row(min(curve(xv) + 0.15, 0.98)), "clear"))
        # The fill one row above the base level, over the whole field.
        for c in range(0, 101, 5):
            out.append((scene, c, -1, "drawn"))
        # Outside the frame (grown by 2).
        out.append((scene, -5, -20, "clear"))
        out.append((scene, 105, -20, "clear"))
    # One point: its dot in the drawing colour, fill down to 0, no rod.
    out.append((2, col(X[1]), row(Y[1]), "drawn"))
    out.append((2, col(X[1]) + 6, row(Y[1]) - 3, "clear"))
    out.append((2, col(X[1]) + 8, row(Y[1]) - 4, "clear"))
    for c in range(0, 101, 10):
        out.append((2, c, -1, "drawn"))
    out.append((2, 50, row(0.9), "clear"))
    return out


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as f:
        for scene, dx, dy, word in probes():
            f.write(f"{scene} {dx} {dy} {word}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Expected curve rows of an envelope preset's picture (numpy, independent
of the C++ code).

The preset holds the straight segments (0, 0.2), (0.5, 0.8), (1, 0.4)
saved from the X range 0..1; it is pictured for an envelope of X range
0..10 and Y range 0..1, so loading maps x to 10 x. The picture is
W x H = 48 x 48 pixels: N = W - 2 positions x_k = k (10 / N), k = 0..N-1,
the value v_k of the piecewise linear curve there, and the point
(k + 1, (H - 2) + (0 - v_k) (H - 2) / (1 - 0)).

Output lines:
  size W H
  column row      (one per k: k + 1 and the row as a decimal)
"""

import argparse

import numpy as np

W, H = 48, 48
XS = np.array([0.0, 0.5, 1.0]) * 10.0
YS = np.array([0.2, 0.8, 0.4])


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    n = W - 2
    step = 10.0 / n
    x = np.arange(n) * step
    v = np.interp(x, XS, YS)
    rows = (H - 2) + (0.0 - v) * (H - 2) / 1.0
    with open(args.output, "w", encoding="ascii") as out:
        out.write(f"size {W} {H}\n")
        for k in range(n):
            out.write(f"{k + 1} {rows[k]:.6f}\n")


if __name__ == "__main__":
    main()

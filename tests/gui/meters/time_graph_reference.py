#!/usr/bin/env python3
"""Expected pixels of time graphs painted by the software drawer, from the
time graphs' drawing rules (numpy, independent of the C++ code):

  field      W = 120 by H = 61 pixels on opaque black, no grid; one value
             per pixel column, x = i; value v lands on row
             (H - 1) - v (H - 1) from the field's top (values are multiples
             of 1 / (H - 1), so rows are whole); an interval's upper curve
             2 rows higher.
  buffers    steps of flat runs of 10 values (single: 0.5, 0.25, 0.75, ...;
             interval: lower and upper runs), so that every run's middle is
             far from the slopes between runs.
  colour     the standard colour "shape" S opaque, graph alpha 0.5: the
             graph colour S at alpha a = int(0.5 * 255) = 127; the fill at
             int(a * fill alpha), the line at int(a * line alpha).
  fill       single: the pixels strictly between the curve and the base
             line (value 0, the bottom row), interval: strictly between the
             curves, both at least 2 rows away from every neighbouring
             curve point, take the fill colour; the pixels at least 2 rows
             above every curve point nearby stay black.
  line       (fill alpha 0) a one-pixel line along each flat run: the run's
             middle pixels on the curve's row take the line colour. The
             poly-line is drawn segment by segment, each with both its end
             pixels, so the pixel of an inner point (every pixel of a run,
             at one point per pixel) is blended twice.
  blending   AlphaBlend of alpha A over d: k = ((A + 1) 255) >> 8, then
             (d (255 - k) + x k) >> 8.

Output lines (pixels relative to the field's top-left corner):
  scene kind fill line        kind single or interval; fill and line alphas
  values v ...                the lower (or only) curve's W values
  upper v ...                 the upper curve (interval scenes)
  pixel x y r g b             one expected pixel of that scene
  end
"""

import argparse

import numpy as np

W, H = 120, 61
SHAPE = np.array([40, 200, 120])


def blend(d, x, a):
    k = ((a + 1) * 255) >> 8
    return (np.asarray(d, dtype=np.int64) * (255 - k) + np.asarray(x, dtype=np.int64) * k) >> 8


def runs(levels):
    steps = np.repeat(np.array(levels, dtype=np.int64), 10)[:W]
    return steps  # in rows of H - 1


def rows_of(steps):
    return (H - 1) - steps


def scene(out, kind, fill_alpha, line_alpha, lower_steps, upper_steps=None):
    a = int(0.5 * 255)
    fill_a = int(a * fill_alpha)
    line_a = int(a * line_alpha)
    black = np.zeros(3, dtype=np.int64)
    fill_colour = blend(black, SHAPE, fill_a)
    line_colour = blend(blend(black, SHAPE, line_a), SHAPE, line_a)
    out.append(f"scene {kind} {fill_alpha} {line_alpha}")
    out.append("values " + " ".join(repr(float(s) / (H - 1)) for s in lower_steps))
    lower_rows = rows_of(lower_steps)
    if upper_steps is not None:
        out.append("upper " + " ".join(repr(float(s) / (H - 1)) for s in upper_steps))
        upper_rows = rows_of(upper_steps) - 2
    pixels = []
    for x in range(1, W - 1):
        near = slice(max(0, x - 1), min(W, x + 2))
        if upper_steps is None:
            top = lower_rows[near].max()
            above = lower_rows[near].min()
            bottom = H - 1
        else:
            top = upper_rows[near].max()
            above = upper_rows[near].min()
            bottom = lower_rows[near].min()
        for y in range(0, H):
            if fill_alpha > 0 and top + 2 <= y <= bottom - 2:
                pixels.append((x, y, fill_colour))
            elif y <= above - 2:
                pixels.append((x, y, black))
    if line_alpha > 0 and fill_alpha == 0:
        curves = [lower_rows] if upper_steps is None else [lower_rows, upper_rows]
        for rows in curves:
            for start in range(0, W, 10):
                for x in range(start + 3, min(start + 7, W - 1)):
                    pixels.append((x, int(rows[x]), line_colour))
    seen = {}
    for x, y, c in pixels:
        seen[(x, y)] = c  # the line wins over "stays black"
    for (x, y), c in sorted(seen.items()):
        if (x, y) in seen:
            out.append(f"pixel {x} {y} {c[0]} {c[1]} {c[2]}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    single = runs([30, 15, 45, 20, 50, 10, 40, 25, 35, 30, 20, 45])
    lower = runs([10, 5, 20, 15, 25, 0, 12, 30, 8, 18, 22, 4])
    upper = lower + runs([20, 30, 15, 25, 12, 40, 20, 10, 30, 16, 18, 28])
    out = []
    scene(out, "single", 0.5, 0.0, single)
    scene(out, "single", 0.0, 1.0, single)
    scene(out, "interval", 0.8, 0.0, lower, upper)
    scene(out, "interval", 0.0, 1.0, lower, upper)
    out.append("end")
    with open(args.output, "w", encoding="ascii") as f:
        f.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""Expected drawing of bar meters, written from the segment rules.

For a 60 x 12 horizontal and a 12 x 60 vertical client area and pitches
1 to 5, a meter over 0..1 paints its background (the "shape" colour at
alpha 32) and one two-colour range from 0 to 0.7 split at 0.5 (colour 1
"shape", colour 2 "red"). No style: the bar-meter metrics are 0. Each
output line is one call: case, kind, rectangle, colour and, for
gradients, the end colour.
"""
import argparse

import numpy as np

SHAPE = (100, 150, 200, 255)
RED = (250, 20, 10, 255)


def shade(c):
    r, g, b, a = c
    top = max(r, g, b)
    if top == 0:
        return (32, 32, 32, a)
    k = top - 32 if top >= 128 else min(top, 223) + 32
    return (r * k // top, g * k // top, b * k // top, a)


def nearest(v):
    return int(np.rint(v))


def lines(client, horizontal, g, lo, hi, colour, out):
    if not lo <= hi - 1e-6:
        return
    f, e = lo, hi
    if f - 1e-10 > 1 or e <= 1e-10:
        return
    f, e = max(min(f, 1.0), 0.0), max(min(e, 1.0), 0.0)
    r, gg, b, a = colour
    if g == 1:
        a = ((a + 1) * 200) >> 8
    c = (r, gg, b, a)
    s = shade(c)
    left, top, right, bottom = client
    if horizontal:
        n = (right - left) // g
        i0, i1 = nearest(f * n), nearest(e * n)
        x0, x1 = left + g * i0, left + g * i1
        if g == 1:
            out.append(("fill", (x0, top, x1, bottom), c))
        elif i1 >= i0 and g == 2:
            for x in range(x0, x1 + 1, 2):
                out.append(("fill", (x, top, x, bottom), c))
        elif i1 >= i0:
            k = i0
            while left + k * g <= x1:
                out.append(("gradient", (left + k * g, top, left + (k + 1) * g - 2, bottom), c, s, 1))
                k += 1
        return
    n = (bottom - top) // g
    i0, i1 = nearest(f * n), nearest(e * n)
    y0, y1 = bottom - g * i0, bottom - g * i1
    if g == 1:
        out.append(("fill", (left, y1, right, y0), c))
    elif i1 >= i0 and g == 2:
        for y in range(y1, y0 + 1, 2):
            out.append(("fill", (left, y, right, y), c))
    elif i1 >= i0 and g == 4:
        for y in range(y1, y0 + 1, 4):
            out.append(("fill", (left, y - 2, right, y - 2), s))
            out.append(("fill", (left, y - 1, right, y - 1), c))
            out.append(("fill", (left, y, right, y), s))
    elif i1 >= i0:
        for j in range(i1, i0 - 1, -1):
            out.append(("gradient", (left, bottom - (j + 1) * g + 2, right, bottom - j * g), c, s, 2))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    rows = []
    for name, client, horizontal in (("h", (0, 0, 59, 11), True), ("v", (0, 0, 11, 59), False)):
        for g in range(1, 6):
            out = []
            background = SHAPE[:3] + ((((SHAPE[3] + 1) >> 3) & 63),)
            lines(client, horizontal, g, 0.0, 1.0, background, out)
            lines(client, horizontal, g, 0.0, 0.5, SHAPE, out)
            lines(client, horizontal, g, 0.5, 0.7, RED, out)
            for call in out:
                words = [f"{name}{g}", call[0]] + [str(v) for v in call[1]] + [str(v) for v in call[2]]
                if call[0] == "gradient":
                    words += [str(v) for v in call[3]] + [str(call[4])]
                rows.append(" ".join(words))
    with open(args.output, "w") as f:
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()

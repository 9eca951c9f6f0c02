#!/usr/bin/env python3
"""Writes MResizeFixtures.inc: linear resampling of stored histories.

For each (old length, new length) case a history of pseudo-random float32
values is resampled from a copy of the original: output i reads position
a = i * (old - 1) / (new - 1) (as i * (old - 1) * (1 / (new - 1)) in double),
interpolates linearly between the neighbours in double precision and rounds
to float32; the first value stays, the last becomes the old last value.
Values are written as exact hexadecimal float literals.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/audio/interpolation/make_resize_fixtures.py
"""
import os

import numpy as np

CASES = [(2, 5), (5, 2), (4, 7), (7, 4), (1, 6), (3, 3), (6, 1), (13, 100), (100, 13), (300, 301),
         (301, 300), (37, 2), (2, 64), (129, 1031)]


def resize(values, new):
    old = len(values)
    src = [float(v) for v in values]
    if new < 2 or old == new or old == 0:
        return list(values)
    if old == 1:
        return [values[0]] * new
    out = np.zeros(new, dtype=np.float32)
    m = new - 1
    inverse = 1.0 / m
    out[0] = values[0]
    for i in range(1, m):
        a = float(i * (old - 1)) * inverse
        k = int(a)
        out[i] = np.float32(src[k] + (src[k + 1] - src[k]) * (a - k))
    out[m] = values[old - 1]
    return list(out)


def literal(v):
    return float(np.float32(v)).hex() + "f"


def main():
    rng = np.random.default_rng(20240611)
    lines = ["// Written by make_resize_fixtures.py; do not edit.", "// old length, new length, input, expected output"]
    arrays = []
    for n, (old, new) in enumerate(CASES):
        values = rng.uniform(-1.0, 1.0, old).astype(np.float32)
        expected = resize(list(values), new)
        lines.append("static const float ResizeInput%d[] = {%s};" % (n, ", ".join(literal(v) for v in values)))
        lines.append("static const float ResizeExpected%d[] = {%s};" % (n, ", ".join(literal(v) for v in expected)))
        arrays.append("    {%d, %d, ResizeInput%d, ResizeExpected%d, %d}," % (old, new, n, n, len(expected)))
    lines.append("static const ResizeFixture ResizeFixtures[] = {")
    lines += arrays
    lines.append("};")
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "MResizeFixtures.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

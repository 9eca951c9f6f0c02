#!/usr/bin/env python3
"""Writes MRatioFixtures.inc: the side weight a(x) and the main weight b(x)
of the ratio modules' eight crossfade laws, from the laws' definitions alone
(never from the C++ code), in double precision:

    0 Squared         x^2                                (1 - x)^2
    1 Linear          x                                  1 - x
    2 Constant power  sin(x pi/2)                        cos(x pi/2)
    3 Transition      min(2x, 1)                         min(2 - 2x, 1)
    4 Fade            sin(min(pi x, pi/2))               sin(min(pi - pi x, pi/2))
    5 Fade smooth     .5 + .5 sin(min(2pi x - pi/2, pi/2)) .5 + .5 sin(min(3pi/2 - 2pi x, pi/2))
    6 Cut             sin(min(2pi x, pi/2))              sin(min(2pi - 2pi x, pi/2))
    7 Cut smooth      .5 + .5 sin(min(4pi x - pi/2, pi/2)) .5 + .5 sin(min(3.5pi - 4pi x, pi/2))

The points are the ratios 0, 0.25, 0.5, 0.75 and 1 of every law, and a ramp:
a block of RAMP_LENGTH samples whose ratio moves from RAMP_FROM to RAMP_TO
takes x_i = from + i (to - from) / n at sample i; the file holds the weights
at every RAMP_STRIDE-th sample and at the last one.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/effects/utility/make_ratio_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import os
import sys

import numpy as np

sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "MRatioFixtures.inc")
POINTS = [0.0, 0.25, 0.5, 0.75, 1.0]
RAMP_FROM = 0.0
RAMP_TO = 1.0
# Longer than the modules' weight chunks, so that the ramp crosses one.
RAMP_LENGTH = 300
RAMP_STRIDE = 13


def laws(mode, x):
    p = np.pi
    h = p / 2
    if mode == 0:
        return x * x, (1 - x) * (1 - x)
    if mode == 1:
        return x, 1 - x
    if mode == 2:
        return np.sin(x * h), np.cos(x * h)
    if mode == 3:
        return np.minimum(2 * x, 1), np.minimum(2 - 2 * x, 1)
    if mode == 4:
        return np.sin(np.minimum(p * x, h)), np.sin(np.minimum(p - p * x, h))
    if mode == 5:
        return (0.5 + 0.5 * np.sin(np.minimum(2 * p * x - h, h)),
                0.5 + 0.5 * np.sin(np.minimum(1.5 * p - 2 * p * x, h)))
    if mode == 6:
        return np.sin(np.minimum(2 * p * x, h)), np.sin(np.minimum(2 * p - 2 * p * x, h))
    if mode == 7:
        return (0.5 + 0.5 * np.sin(np.minimum(4 * p * x - h, h)),
                0.5 + 0.5 * np.sin(np.minimum(3.5 * p - 4 * p * x, h)))
    raise ValueError(mode)


def number(v):
    return repr(float(v))


def main():
    lines = [
        "// Written by make_ratio_fixtures.py from the crossfade laws' definitions; do not edit.",
        "",
        "struct RatioLawPoint",
        "{",
        "    int mode;",
        "    double x;",
        "    double side;",
        "    double main;",
        "};",
        "",
        "constexpr RatioLawPoint RatioLawPoints[] = {",
    ]
    for mode in range(8):
        x = np.array(POINTS)
        a, b = laws(mode, x)
        for xi, ai, bi in zip(x, a, b):
            lines.append("    {%d, %s, %s, %s}," % (mode, number(xi), number(ai), number(bi)))
    lines.append("};")
    lines.append("")
    indices = list(range(0, RAMP_LENGTH, RAMP_STRIDE))
    if indices[-1] != RAMP_LENGTH - 1:
        indices.append(RAMP_LENGTH - 1)
    i = np.array(indices, dtype=float)
    x = RAMP_FROM + i * (RAMP_TO - RAMP_FROM) / RAMP_LENGTH
    lines.append("constexpr double RatioRampFrom = %s;" % number(RAMP_FROM))
    lines.append("constexpr double RatioRampTo = %s;" % number(RAMP_TO))
    lines.append("constexpr int RatioRampLength = %d;" % RAMP_LENGTH)
    lines.append("constexpr int RatioRampSamples = %d;" % len(indices))
    lines.append("constexpr int RatioRampIndices[RatioRampSamples] = {%s};" % ", ".join(str(k) for k in indices))
    for name, which in (("RatioRampSide", 0), ("RatioRampMain", 1)):
        lines.append("constexpr double %s[8][RatioRampSamples] = {" % name)
        for mode in range(8):
            w = laws(mode, x)[which]
            lines.append("    {" + ", ".join(number(v) for v in w) + "},")
        lines.append("};")
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

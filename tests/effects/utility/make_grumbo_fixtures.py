#!/usr/bin/env python3
"""Writes MGrumboFixtures.inc: the phat dynamics module's restoring gain from
its definition alone (never from the C++ code), in single precision as the
module computes it. With r the reference level and p the processed level
(both already held at 1e-10 or above), h = exp(-ln(10)/20 Range) and
H = exp(+ln(10)/20 Range) rounded to single precision:

    Matching             g = r / p
    Matching (no boost)  g = min(r / p, 1)
    Ducking              g = max(min(h / r, 1), h)

then g = max(min(g, H), h) and g = g D + (1 - D) with D = Dynamics in single
precision (the product and the sum each rounded to single precision).

The table holds the cases the module's definition names (both levels silent,
Range 0, Dynamics 0 and 0.5, the ducking ladder at Range 40, the bound of
Matching at 100, Matching (no boost) never above 1) and a seeded spread of
levels, ranges and amounts in every mode.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/effects/utility/make_grumbo_fixtures.py
With --check nothing is written: the exit status says whether the committed
file is what the script writes.
"""
import math
import os
import sys

import numpy as np

sys.dont_write_bytecode = True  # the source tree stays free of byte code
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
OUTPUT = os.path.join(HERE, "MGrumboFixtures.inc")

f32 = np.float32
K = 0.11512925464970228  # ln(10) / 20
MATCHING, NO_BOOST, DUCKING = 0, 1, 2


def gain(mode, range_db, dynamics, r, p):
    r = f32(r)
    p = f32(p)
    low = f32(math.exp(-K * range_db))
    high = f32(math.exp(K * range_db))
    if mode == DUCKING:
        g = max(min(f32(low / r), f32(1)), low)
    elif mode == NO_BOOST:
        g = min(f32(r / p), f32(1))
    else:
        g = f32(r / p)
    g = max(min(g, high), low)
    d = f32(dynamics)
    return f32(f32(g * d) + f32(f32(1) - d))


def cases():
    named = [
        # both silent
        (MATCHING, 40.0, 1.0, 1e-10, 1e-10),
        (NO_BOOST, 40.0, 1.0, 1e-10, 1e-10),
        # Range 0: 1 whatever the mode
        (MATCHING, 0.0, 1.0, 0.5, 0.01),
        (NO_BOOST, 0.0, 1.0, 0.01, 0.5),
        (DUCKING, 0.0, 1.0, 0.9, 0.1),
        # Dynamics 0 and 0.5
        (MATCHING, 40.0, 0.0, 0.5, 0.05),
        (MATCHING, 40.0, 0.5, 0.5, 0.05),
        (NO_BOOST, 40.0, 0.5, 0.05, 0.5),
        # the ducking ladder at Range 40
        (DUCKING, 40.0, 1.0, 0.005, 0.3),
        (DUCKING, 40.0, 1.0, 0.1, 0.3),
        (DUCKING, 40.0, 1.0, 1.0, 0.3),
        (DUCKING, 40.0, 1.0, 10.0, 0.3),
        # Matching bounded at 100, no boost never above 1
        (MATCHING, 40.0, 1.0, 1.0, 0.001),
        (NO_BOOST, 40.0, 1.0, 1.0, 0.001),
        (NO_BOOST, 40.0, 1.0, 0.001, 1.0),
    ]
    rng = np.random.default_rng(110)
    spread = []
    for mode in (MATCHING, NO_BOOST, DUCKING):
        for _ in range(12):
            r = float(f32(10 ** rng.uniform(-10, 1)))
            p = float(f32(10 ** rng.uniform(-10, 1)))
            range_db = float(rng.choice([0.0, 6.0, 20.0, 30.0, 40.0, 60.0]))
            dynamics = float(f32(rng.choice([0.0, 0.25, 0.5, 1.0, rng.uniform(0, 1)])))
            spread.append((mode, range_db, dynamics, r, p))
    return named + spread


def number(v):
    return repr(float(v))


def main():
    rows = cases()
    lines = [
        "// Written by make_grumbo_fixtures.py from the restoring gain's definition; do not edit.",
        "",
        "struct GrumboGainCase",
        "{",
        "    int mode;",
        "    double range;",
        "    double dynamics;",
        "    float reference;",
        "    float processed;",
        "    float gain;",
        "};",
        "",
        "constexpr GrumboGainCase GrumboGainCases[] = {",
    ]
    for mode, range_db, dynamics, r, p in rows:
        g = gain(mode, range_db, dynamics, r, p)
        lines.append("    {%d, %s, %s, %sf, %sf, %sf}," % (mode, number(range_db), number(dynamics),
                                                        number(f32(r)), number(f32(p)), number(g)))
    lines.append("};")
    return write_or_check(OUTPUT, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""The envelope context window's Randomize for seeded generators.

The envelope: Y range -1..3, points at X 0, 0.3, 0.6, 1, all at Y 1, the
first one fixed in Y. Every point without the fixed-Y flag, in list order,
takes one draw u of the shared generator (all ones counting as 0) and moves
by (3 - (-1)) 0.1 (u 2^-31 (1 + 2^-32) - 1). One seed makes the first draw
all ones.

Output (text, one line per case): "randomize <seed> y0 y1 y2 y3", the Y
values as repr doubles."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from shared_generator import Generator, seed_before  # noqa: E402

MIN_Y, MAX_Y = -1.0, 3.0
FIXED_Y = [True, False, False, False]
SEEDS = [1, 0x123456789ABC, 2**47 + 5, seed_before(0xFFFFFFFF)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    scale = 2.0**-31 * (1.0 + 2.0**-32)
    with open(args.output, "w") as out:
        for seed in SEEDS:
            g = Generator(seed)
            ys = []
            for fixed in FIXED_Y:
                y = 1.0
                if not fixed:
                    u = g.draw_all_ones_as_zero()
                    y += (MAX_Y - MIN_Y) * 0.1 * (u * scale - 1.0)
                ys.append(y)
            out.write(f"randomize {seed} " + " ".join(repr(v) for v in ys) + "\n")


if __name__ == "__main__":
    main()

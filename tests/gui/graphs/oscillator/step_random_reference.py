#!/usr/bin/env python3
"""The step sequencer window's randomisers for seeded generators, 16 steps.

"Random values": per step one draw r of the shared generator, all ones
counting as 0; f = r / (2^32 - 1); the value is 2f - 1, or with a
quantization q of 2 or more 2k / (q - 1) - 1 with k = f (q - 1) rounded to
the nearest integer (ties to even). "Random shapes": per step a plain draw
modulo 37.

Output (text, one line per case): "values <seed> <q> v0 .. v15" with the
values as repr doubles, or "shapes <seed> <q> s0 .. s15"."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from shared_generator import Generator  # noqa: E402

STEPS = 16
VALUE_CASES = [(1, 1), (12345, 1), (987654321, 5), (2**47 + 5, 3), (424242, 100)]
SHAPE_CASES = [(7, 1), (2**40 + 123, 1)]


def value(r, q):
    f = r / 4294967295.0
    if q <= 1:
        return 2.0 * f - 1.0
    return 2.0 * round(f * (q - 1)) / (q - 1) - 1.0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as out:
        for seed, q in VALUE_CASES:
            g = Generator(seed)
            values = [value(g.draw_all_ones_as_zero(), q) for _ in range(STEPS)]
            out.write(f"values {seed} {q} " + " ".join(repr(v) for v in values) + "\n")
        for seed, q in SHAPE_CASES:
            g = Generator(seed)
            out.write(f"shapes {seed} {q} " + " ".join(str(g.draw() % 37) for _ in range(STEPS)) + "\n")


if __name__ == "__main__":
    main()

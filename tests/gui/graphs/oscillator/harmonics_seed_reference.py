#!/usr/bin/env python3
"""The harmonics generator window's "Random seed" for seeded generators.

One draw of the shared generator becomes the signal generator's seed, an
output of all ones counting as 0. The cases include the state whose next
output is all ones and the one whose next output is 0.

Output (text, one line per case): "<state> <seed>"."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "support"))
from shared_generator import Generator, seed_before  # noqa: E402

CASES = [1, 12345, 2**47 + 5, seed_before(0xFFFFFFFF), seed_before(0, 7), seed_before(0xFFFFFFFE, 0xFFFF)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as out:
        for state in CASES:
            out.write(f"{state} {Generator(state).draw_all_ones_as_zero()}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The rows the file selector's Random button picks: one draw of the shared
generator from a seed, taken modulo the number of rows (the current row
is not excluded).

Output (text, one line per case): "<seed> <rows> <row>"."""
import argparse
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from shared_generator import Generator  # noqa: E402

CASES = [(1, 3), (12345, 3), (987654321, 5), (2**47 + 5, 7), (424242, 2)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    with open(args.output, "w") as out:
        for seed, rows in CASES:
            out.write(f"{seed} {rows} {Generator(seed).draw() % rows}\n")


if __name__ == "__main__":
    main()

#!/usr/bin/env python3
"""The generator curve of the step graph: 16 flat steps (shape 0) of the
values ((7 i) mod 16) / 7.5 - 1 in single precision, rendered into 8192
samples (step i covers the samples i 8192 / 16 up to (i + 1) 8192 / 16),
painted across a field of 101 columns and 101 rows with the whole view.

Column x (0 .. 100 from the field's left) reads up to sample
j = trunc(x 8192 / 101): its sample is sample j for the first column and
the largest sample after the previous column's j up to j for the others,
limited to -1 .. 1; its point lies at row 100 (y0 - (1 + s) / 2) / (y1 - y0)
below the field's bottom (negative: above it).

Output (text): "zero <row offset>", then one line "<x> <y offset>" per
column, offsets from the field's bottom."""
import argparse

import numpy as np

COUNT = 16
SIZE = 8192
COLUMNS = 101
HEIGHT = 100


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    values = np.array([((7 * i) % 16) / 7.5 - 1.0 for i in range(COUNT)], dtype=np.float32)
    samples = np.empty(SIZE, dtype=np.float32)
    for i in range(COUNT):
        samples[i * SIZE // COUNT:(i + 1) * SIZE // COUNT] = values[i]
    y0, y1 = 0.0, 1.0
    with open(args.output, "w") as out:
        out.write(f"zero {int(np.floor(HEIGHT * (y0 - 0.5) / (y1 - y0) + 0.5))}\n")
        previous = -1
        for x in range(COLUMNS):
            j = min(x * SIZE // COLUMNS, SIZE - 1)
            s = samples[j] if previous < 0 or j <= previous else samples[previous + 1:j + 1].max()
            previous = j
            s = float(np.clip(s, -1.0, 1.0))
            out.write(f"{x} {HEIGHT * (y0 - (1.0 + s) / 2.0) / (y1 - y0)!r}\n")


if __name__ == "__main__":
    main()

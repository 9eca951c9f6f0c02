#!/usr/bin/env python3
"""The shape menu's pictures of the sine (shape 5) and the saw (shape 13).

The built-in tables, 8192 single-precision values: the sine is
sin(2 pi j / 8192) built from its first quarter (odd symmetry), the saw
1 - j / 4096. A picture of W x H pixels has the amplitude B = (H with bit 0
cleared) / 2 and the centre row C = H // 2; column x reads the table at
k = x * 8192 / W rounded half away from zero (modulo 8192), its curve point
is y = C - T[k] B and its filled column runs from min(C, r) to max(C, r),
r = y rounded half away from zero. The curve starts at (0, C - T[8191] B)
and ends at (W, C - T[0] B).

Output (text): per picture a line "picture <shape> <W> <H> <start y> <end y>",
then one line per column "<x> <y> <r>" (y as a repr double)."""
import argparse

import numpy as np

SIZE = 8192
SIZES = [(61, 41)]


def sine_table():
    table = np.zeros(SIZE, dtype=np.float32)
    quarter = SIZE // 4
    i = np.arange(1, quarter + 1)
    v = np.sin(np.pi * (i / quarter) / 2.0).astype(np.float32)
    table[i] = v
    table[SIZE // 2 - i] = v
    table[SIZE // 2 + i[: quarter - 1]] = -v[: quarter - 1]
    table[SIZE - i] = -v
    table[0] = 0.0
    table[SIZE // 2] = 0.0
    return table


def saw_table():
    return (1.0 - np.arange(SIZE) / 4096.0).astype(np.float32)


def round_half_away(v):
    return np.sign(v) * np.floor(np.abs(v) + 0.5)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--output", required=True)
    args = parser.parse_args()
    lines = []
    for shape, table in ((5, sine_table()), (13, saw_table())):
        for width, height in SIZES:
            b = float(height & ~1) * 0.5
            c = height // 2
            start = c - float(table[SIZE - 1]) * b
            end = c - float(table[0]) * b
            lines.append(f"picture {shape} {width} {height} {start!r} {end!r}")
            for x in range(width):
                k = int(round_half_away(x * SIZE / width)) % SIZE
                y = c - float(table[k]) * b
                r = int(round_half_away(y))
                lines.append(f"{x} {y!r} {r}")
    with open(args.output, "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()

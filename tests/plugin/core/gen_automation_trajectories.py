#!/usr/bin/env python3
"""Expected automation trajectories, computed independently of the plug-in.

A parameter moves along straight lines between its automation points; the
block is cut into sub-blocks at every point and at most every `size`
samples after the last cut, and the value a sub-block holds is the
piecewise-linear value at its end (the ramps advance over a sub-block
before it is processed), held after the last point.

Writes fixtures/automation_trajectories.txt, one scenario per line, fields
separated by tabs:

  <name> <block length> <size> <initial> <points> <sub-blocks>

  points:     "offset:value" pairs separated by commas ("end" for a point
              that the host gives without a position, reached at the end of
              the block)
  sub-blocks: "start:length:value" triples separated by commas, value with
              9 decimals

Run: python3 gen_automation_trajectories.py         (writes the fixture)
     python3 gen_automation_trajectories.py --check (exit 1 when the
                                                      committed fixture differs)
"""
import os
import sys

import numpy as np

# name, block length, sub-block size, initial value, points as given by the
# host in arrival order (offset or "end", value).
SCENARIOS = [
    ("TwoPoints", 512, 32, 0.0, [(100, 0.5), (300, 0.8)]),
    ("EndOfBlock", 512, 64, 0.2, [("end", 0.9)]),
    ("LaterPointOverridesTail", 512, 32, 0.0, [(300, 1.0), (200, 0.4)]),
    ("SamePositionReplaces", 256, 16, 0.1, [(100, 0.3), (200, 0.9), (100, 0.6)]),
    ("NoRampLargeSubBlocks", 256, 256, 0.25, [(64, 0.75)]),
]


def resolve(length, points):
    """The stored points after the host's arrivals (later values override the
    queued tail; a point at a queued position replaces it)."""
    stored = []
    for offset, value in points:
        position = length if offset == "end" else offset
        if offset == "end":
            stored = [p for p in stored if p[0] != "end"][:0] + [(position, value)]
            continue
        keep = [p for p in stored if p[0] < position]
        stored = keep + [(position, value)]
    return stored


def trajectory(length, size, initial, points):
    stored = resolve(length, points)
    xs = np.array([0.0] + [float(p[0]) for p in stored])
    ys = np.array([initial] + [p[1] for p in stored])
    boundaries = sorted({p[0] for p in stored if 0 < p[0] < length})
    cuts = []
    start = 0
    while start < length:
        nxt = min(start + size, length)
        for b in boundaries:
            if start < b < nxt:
                nxt = b
                break
        cuts.append((start, nxt - start))
        start = nxt
    result = []
    for start, n in cuts:
        value = float(np.interp(start + n, xs, ys))
        result.append((start, n, min(max(value, 0.0), 1.0)))
    return result


def render():
    lines = []
    for name, length, size, initial, points in SCENARIOS:
        pts = ",".join(f"{o}:{v}" for o, v in points)
        subs = ",".join(f"{s}:{n}:{v:.9f}" for s, n, v in trajectory(length, size, initial, points))
        lines.append(f"{name}\t{length}\t{size}\t{initial}\t{pts}\t{subs}")
    return "\n".join(lines) + "\n"


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "fixtures", "automation_trajectories.txt")
    text = render()
    if "--check" in sys.argv:
        with open(path, encoding="utf-8") as f:
            if f.read() != text:
                print("fixtures/automation_trajectories.txt differs from its generator", file=sys.stderr)
                return 1
        return 0
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())

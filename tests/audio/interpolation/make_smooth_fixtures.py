#!/usr/bin/env python3
"""Writes MSmoothFixtures.inc: edge-padded Gaussian smoothing of a spectrum.

For each width the kernel is 1 at the centre and exp(-(2k / width)^2) at
distance k = 1 .. e, e = ceil(width), divided by its sum 2S + 1. The input
(1024 pseudo-random values in 0..1 with a few narrow peaks) is padded with e
copies of its first value in front and e of its last behind; the plain
result is the padded convolution with the kernel, the peak-preserving one
(2S + 1) times the largest kernel-weighted neighbour. Worked in float64.

Run with the system Python (numpy installed):
    /usr/bin/python3 tests/audio/interpolation/make_smooth_fixtures.py
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from portable_numpy import np  # noqa: E402
from fixture_file import write_or_check  # noqa: E402

WIDTHS = [10.0, 60.0]
COUNT = 1024


def kernel(width):
    e = math.ceil(width)
    side = np.exp(-(2.0 * np.arange(1, e + 1) / width) ** 2)
    weights = np.concatenate([side[::-1], [1.0], side])
    total = weights.sum()
    return weights / total, total, e


def main():
    rng = np.random.default_rng(20261230)
    x = rng.uniform(0.0, 1.0, COUNT).astype(np.float32)
    for at in (3, 200, 611, 1020):
        x[at] = 8.0
    lines = ["// Written by make_smooth_fixtures.py; do not edit."]
    lines.append("static const float SmoothInput[%d] = {%s};" % (COUNT, ", ".join("%.9g" % v for v in x)))
    cases = []
    for n, width in enumerate(WIDTHS):
        k, total, e = kernel(width)
        padded = np.concatenate([np.full(e, float(x[0])), x.astype(np.float64), np.full(e, float(x[-1]))])
        plain = np.array([np.dot(padded[j:j + 2 * e + 1], k) for j in range(COUNT)])
        peak = np.array([total * np.max(padded[j:j + 2 * e + 1] * k) for j in range(COUNT)])
        lines.append("static const float SmoothPlain%d[%d] = {%s};" % (n, COUNT, ", ".join("%.9g" % v for v in plain)))
        lines.append("static const float SmoothPeak%d[%d] = {%s};" % (n, COUNT, ", ".join("%.9g" % v for v in peak)))
        cases.append("    {%r, SmoothPlain%d, SmoothPeak%d}," % (width, n, n))
    lines.append("// width, plain result, peak-preserving result")
    lines.append("static const SmoothFixture SmoothFixtures[] = {")
    lines += cases
    lines.append("};")
    here = os.path.dirname(os.path.abspath(__file__))
    return write_or_check(os.path.join(here, "MSmoothFixtures.inc"), "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

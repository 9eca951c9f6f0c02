#!/usr/bin/python3
"""Expected values of the limiter module, written from its rules alone, not
from the C++ code:

  curve:    the static curve of a threshold gain d is the identity up to d and
            flat at d above it; the stand-alone limiter adds the make-up gain
            1/d, so a steady level L (after the input gain g) leaves the
            engine at min(L, d) / d. The stand-alone threshold value v gives
            d = v^2. After the engine the output is clamped to [-1, 1] and
            scaled by the ceiling c = min(10^(C/20), 1). With knee 0 the
            curve has no rounding, whatever the interpolation mode.
  latency:  round(max(attack, peak hold) * look-ahead * rate) samples.
  offsets:  the multiband limiter's band threshold offsets for a slope S and
            the band edges (log10 Hz): R = -7.2 dB for six bands, B = R - S
            for S < 0 else R, and for each band u = P S + B with P the
            position of the band centre within 20 Hz .. 20 kHz (three
            decades); in the threshold compensation mode every band limits
            at 10^((T + u)/20) / sum over the bands of 10^((T_i + u_i)/20).

Writes fixtures/limiter_model.txt:

    steady v=<threshold value> gain=<dB> ceiling=<dB> level=<L> out=<y>
    latency attack=<s> hold=<s> ratio=<r> rate=<Hz> samples=<n>
    offsets slope=<dB> edges=<Hz,...> u=<dB,...> compensated=<gain,...>

Run from this folder: python3 make_limiter_fixtures.py [--check]
"""
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "support"))
from fixture_file import write_or_check  # noqa: E402

FIXTURE = os.path.join(HERE, "fixtures", "limiter_model.txt")

STEADY = [
    # v, input gain dB, ceiling dB, level
    (1.0, 0.0, 0.0, 0.5),
    (1.0, 0.0, 0.0, 2.0),
    (0.1, 0.0, 0.0, 0.005),
    (0.1, 0.0, 0.0, 0.5),
    (0.1, 0.0, -6.0, 0.5),
    (0.5, 6.0, 0.0, 0.1),
    (0.5, 6.0, 0.0, 0.4),
    (0.5, -6.0, -1.0, 1.0),
    (0.3, 12.0, -12.0, 0.02),
    (0.3, 12.0, -12.0, 0.8),
]

LATENCY = [
    (0.0, 0.0, 1.0, 48000.0),
    (0.0, 0.0, 4.0, 96000.0),
    (0.01, 0.05, 1.0, 48000.0),
    (0.01, 0.0, 1.0, 44100.0),
    (0.002, 0.001, 2.5, 44100.0),
    (0.1, 0.05, 4.0, 96000.0),
    (0.0001, 0.0, 0.5, 44100.0),
]

DEFAULT_EDGES = [100.0, 300.0, 1000.0, 3000.0, 8000.0]
OFFSETS = [
    (-3.0, DEFAULT_EDGES),
    (0.0, DEFAULT_EDGES),
    (6.0, DEFAULT_EDGES),
    (-12.0, [50.0, 150.0, 700.0, 4000.0, 12000.0]),
]


def steady(v, gain_db, ceiling_db, level):
    d = v * v
    g = 10.0 ** (gain_db / 20.0)
    y = min(level * g, d) / d
    y = float(np.clip(y, -1.0, 1.0))
    c = float(np.float32(min(10.0 ** (ceiling_db / 20.0), 1.0)))
    return y * c


def latency(attack, hold, ratio, rate):
    return int(np.floor(max(attack, hold) * ratio * rate + 0.5))


def offsets(slope, edges_hz):
    r = -7.2
    base = r - slope if slope < 0 else r
    edges = [np.log10(20.0)] + [np.log10(e) for e in edges_hz] + [np.log10(20000.0)]
    u = []
    for lo, hi in zip(edges[:-1], edges[1:]):
        position = ((lo + hi) / 2.0 - np.log10(20.0)) / 3.0
        u.append(position * slope + base)
    levels = [10.0 ** (x / 20.0) for x in u]
    f = 1.0 / sum(levels)
    return u, [x * f for x in levels]


def fmt(x):
    return "%.17g" % x


def main():
    lines = []
    for v, g, c, level in STEADY:
        lines.append("steady v=%s gain=%s ceiling=%s level=%s out=%s" %
                     (fmt(v), fmt(g), fmt(c), fmt(level), fmt(steady(v, g, c, level))))
    for a, h, r, rate in LATENCY:
        lines.append("latency attack=%s hold=%s ratio=%s rate=%s samples=%d" %
                     (fmt(a), fmt(h), fmt(r), fmt(rate), latency(a, h, r, rate)))
    for slope, edges in OFFSETS:
        u, compensated = offsets(slope, edges)
        lines.append("offsets slope=%s edges=%s u=%s compensated=%s" %
                     (fmt(slope), ",".join(fmt(e) for e in edges), ",".join(fmt(x) for x in u),
                      ",".join(fmt(x) for x in compensated)))
    return write_or_check(FIXTURE, "\n".join(lines) + "\n")


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/env python3
"""Writes MFilterFixtures.inc: reference biquad and one-pole sections.

Each second-order design is the bilinear transform (scipy.signal.bilinear)
of its analog prototype from the audio-EQ cookbook, with the analog corner
pre-warped so that it lands on the digital design frequency; the bilinear
one-pole low-pass and its complement the same way from 1/(s + 1) and
s/(s + 1). For every case the file holds the normalised coefficients and the
complex response (scipy.signal.freqz) at a few frequencies.

Run with the system Python (numpy and scipy installed):
    /usr/bin/python3 tests/audio/filters/make_filter_fixtures.py
"""
import math
import os

import numpy as np
from scipy import signal

# type, gain dB, frequency Hz, sample rate Hz, Q
CASES = [
    (0, 6.0, 1000.0, 48000.0, 0.7),
    (0, -12.0, 120.0, 44100.0, 4.0),
    (0, 18.0, 15000.0, 96000.0, 0.3),
    (0, 9.0, 9000.0, 22050.0, 1.5),
    (2, 6.0, 200.0, 48000.0, 0.7071),
    (2, -9.0, 3000.0, 192000.0, 1.2),
    (3, 4.0, 1501.5, 48000.0, 0.7072),
    (3, -6.0, 8000.0, 44100.0, 0.5),
    (4, 0.0, 1000.0, 48000.0, 0.7071067811865476),
    (4, 0.0, 18000.0, 44100.0, 2.0),
    (4, 0.0, 50.0, 384000.0, 0.5),
    (5, 0.0, 38.05, 48000.0, 0.5),
    (5, 0.0, 5000.0, 22050.0, 0.9),
    (8, 0.0, 2000.0, 48000.0, 3.0),
    (8, 0.0, 300.0, 96000.0, 0.4),
    (9, 0.0, 60.0, 48000.0, 10.0),
    (9, 0.0, 7000.0, 44100.0, 0.8),
    (10, 0.0, 800.0, 48000.0, 0.6),
    (10, 0.0, 12000.0, 192000.0, 2.5),
    (14, 0.0, 1000.0, 48000.0, 1.0),
    (14, 0.0, 9000.0, 22050.0, 1.0),
    (15, 0.0, 250.0, 44100.0, 1.0),
    (15, 0.0, 20000.0, 96000.0, 1.0),
]

# Response points as fractions of the sample rate.
POINTS = [0.0, 0.001, 0.01, 0.05, 0.12, 0.25, 0.4, 0.49]


def analog_prototype(kind, gain, q):
    """Numerator and denominator in s (highest power first), corner at 1 rad/s."""
    A = 10.0 ** (gain / 40.0)
    if kind == 0:
        return [1.0, A / q, 1.0], [1.0, 1.0 / (A * q), 1.0]
    if kind == 4:
        return [0.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == 5:
        return [1.0, 0.0, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == 8:
        return [0.0, 1.0 / q, 0.0], [1.0, 1.0 / q, 1.0]
    if kind == 9:
        return [1.0, 0.0, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == 10:
        return [1.0, -1.0 / q, 1.0], [1.0, 1.0 / q, 1.0]
    if kind == 14:
        return [0.0, 1.0], [1.0, 1.0]
    if kind == 15:
        return [1.0, 0.0], [1.0, 1.0]
    raise ValueError(kind)


def shelf_prototype(kind, gain, q):
    A = 10.0 ** (gain / 40.0)
    r = math.sqrt(A) / q
    if kind == 2:  # A (s^2 + r s + A) / (A s^2 + r s + 1)
        return [A, A * r, A * A], [A, r, 1.0]
    # high shelf: A (A s^2 + r s + 1) / (s^2 + r s + A)
    return [A * A, A * r, A], [1.0, r, A]


def design(kind, gain, freq, rate, q):
    if kind in (2, 3):
        b, a = shelf_prototype(kind, gain, q)
    else:
        b, a = analog_prototype(kind, gain, q)
    w0 = 2.0 * math.pi * freq / rate
    corner = 2.0 * rate * math.tan(w0 / 2.0)  # pre-warped analog corner
    order = len(a) - 1
    # Scale s -> s / corner: coefficient of s^k divided by corner^k.
    bs = [c / corner ** (order - i) for i, c in enumerate(b)]
    as_ = [c / corner ** (order - i) for i, c in enumerate(a)]
    bz, az = signal.bilinear(bs, as_, fs=rate)
    bz = np.concatenate([bz, np.zeros(3 - len(bz))])
    az = np.concatenate([az, np.zeros(3 - len(az))])
    return bz / az[0], az / az[0]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    lines = [
        "// Written by make_filter_fixtures.py; do not edit.",
        "// type, gain, frequency, sample rate, Q, b0, b1, b2, f1, f2,",
        "// then the response (real, imaginary) at fractions "
        + ", ".join(repr(p) for p in POINTS) + " of the sample rate.",
    ]
    lines.append("static const double ResponsePoints[%d] = {%s};" % (len(POINTS), ", ".join(repr(p) for p in POINTS)))
    lines.append("static const FilterFixture FilterFixtures[] = {")
    for kind, gain, freq, rate, q in CASES:
        bz, az = design(kind, gain, freq, rate, q)
        _, h = signal.freqz(bz, az, worN=[2.0 * math.pi * p for p in POINTS])
        coeff = [bz[0], bz[1], bz[2], -az[1], -az[2]]
        resp = []
        for v in h:
            resp += [v.real, v.imag]
        lines.append("    {%d, %r, %r, %r, %r, {%s}, {%s}}," % (
            kind, gain, freq, rate, q, ", ".join(repr(float(c)) for c in coeff),
            ", ".join(repr(float(c)) for c in resp)))
    lines.append("};")
    with open(os.path.join(here, "MFilterFixtures.inc"), "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
